#pragma once
// The Library tab: the catalogue's outline, fully expanded; selecting an entry starts its live
// preview, dragging an entry out carries it to the timeline.
#include "foundation/Dictionary.h"

#include <QTreeWidget>
#include <QWidget>

class QLabel;
class QMBehaviorPreview;

class QMBehaviorOutlineView : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
};

class QMBehaviorLibraryPane : public QWidget {
    Q_OBJECT
public:
    // animationsDict: the document's outline (QMDocument::animationsDict); preview: the document's
    // preview, or none.
    QMBehaviorLibraryPane(
        const Dictionary& animationsDict, QMBehaviorPreview* preview, QWidget* parent = nullptr);

    QTreeWidget* outline() const { return m_outline; }
    QLabel* previewStatus() const { return m_status; }
    // The entry's dictionary held by an outline item.
    static Dictionary itemDictionary(const QTreeWidgetItem* item);
    void showPreviewFrame();

private:
    void selectionDidChange();

    QMBehaviorOutlineView* m_outline;
    QLabel* m_status;
    QMBehaviorPreview* m_preview;
    QString m_entryTitle;
};
