#pragma once
// The behavior library's outline: a press on an entry selects it and tells the library at once
// (so pressing the selected entry again restarts its preview); a press on a group selects it and
// folds or unfolds it as usual; every key press is reported after its ordinary handling. A drag
// carries the selected row's item, as its data source writes it, with a bar-shaped drag image.
#include "foundation/Dictionary.h"

#include <QImage>
#include <QPoint>
#include <QTreeWidget>

#include <functional>

class QMimeData;

class QMOutlineView : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int itemRole = Qt::UserRole + 1; // the item's dictionary
    static constexpr QSize containerDragImageSize { 375, 25 };
    static constexpr QSize entryDragImageSize { 125, 33 };
    static constexpr int dragTitleWidth = 125;

    explicit QMOutlineView(QWidget* parent = nullptr);

    // The data source's writeItems: the drag payload for the items, or none to refuse the drag.
    void setWriteItems(std::function<QMimeData*(const QList<QTreeWidgetItem*>&)> writeItems)
    {
        m_writeItems = std::move(writeItems);
    }
    static Dictionary itemDictionary(const QTreeWidgetItem* item);

    // The drag image of an item ("Type" "Layer": a container bar, else a behavior bar) and the
    // offset of its corner from the pointer.
    static QImage dragImageForItem(const Dictionary& item);
    static QPoint dragImageOffset(const QImage& image) { return { -image.width() / 2, image.height() / 2 }; }
    // The title cut at its end until it fits the drag image's width at the image's font.
    static QString dragImageTitle(const QString& title);

    // Starts the drag of the selected row (also for drags that begin in the preview view).
    // False when nothing is selected or the data source refuses.
    bool beginDragging();

signals:
    // The library's tableViewSelectionDidChange.
    void selectionDidChange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<QMimeData*(const QList<QTreeWidgetItem*>&)> m_writeItems;
    QPoint m_pressPosition;
    bool m_mayDrag = false;
};
