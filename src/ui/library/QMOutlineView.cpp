/*
 * Turns presses, moves and key presses on a tree of library rows into selection signals and drags.
 * A press on a row without "Children" arms a drag; a move past the start distance spends that
 * arming and calls beginDragging, which asks the installed writer for the payload and paints the
 * image that follows the pointer. The dictionary stored on each row under itemRole decides both
 * whether the row is a group and how its drag image looks.
 */
#include "ui/library/QMOutlineView.h"

#include "ui/timeline/QMTimeLineArtwork.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

QFont dragImageFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(9);
    return font;
}

} // namespace

QMOutlineView::QMOutlineView(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Drags start here, not in the item view's own handling.
    setDragEnabled(false);
}

Dictionary QMOutlineView::itemDictionary(const QTreeWidgetItem* item)
{
    return item ? item->data(0, itemRole).toMap() : Dictionary();
}

void QMOutlineView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    m_pressPosition = event->position().toPoint();
    // Reset before the early returns below, so a press on empty space or on a group cannot inherit
    // an armed drag.
    m_mayDrag = false;
    if (!item) {
        clearSelection();
        return;
    }
    if (itemDictionary(item).contains(QStringLiteral("Children"))) {
        // A group: selected, then folded or unfolded as usual.
        QTreeWidget::mousePressEvent(event);
        setCurrentItem(item);
        emit selectionDidChange();
        return;
    }
    {
        // The selection model stays silent while these steps run, so listeners do not see the
        // cleared state in between; the one signal emitted at the end stands for the whole change.
        const QSignalBlocker block(selectionModel());
        clearSelection();
        setCurrentItem(item);
        item->setSelected(true);
    }
    // With the model's signals blocked the view is not told which rows changed, so it is repainted
    // by hand.
    viewport()->update();
    m_mayDrag = true;
    emit selectionDidChange();
}

void QMOutlineView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QTreeWidget::mouseMoveEvent(event);
    if (!m_mayDrag
        || (event->position().toPoint() - m_pressPosition).manhattanLength()
            < QApplication::startDragDistance())
        return;
    // Disarmed first, because the drag runs its own event loop and later moves of the same press
    // must not start a second one.
    m_mayDrag = false;
    beginDragging();
}

void QMOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    m_mayDrag = false;
    QTreeWidget::mouseReleaseEvent(event);
}

void QMOutlineView::keyPressEvent(QKeyEvent* event)
{
    QTreeWidget::keyPressEvent(event);
    emit selectionDidChange();
}

bool QMOutlineView::beginDragging()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty() || !m_writeItems)
        return false;
    // The payload is requested before the QDrag exists, so a refusal leaves nothing to undo.
    QMimeData* data = m_writeItems({ selected.front() });
    if (!data)
        return false;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QImage image = dragImageForItem(itemDictionary(selected.front()));
    drag->setPixmap(QPixmap::fromImage(image));
    // Centred on the pointer.
    drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // True means that a drag ran, even if no target accepted the drop.
    return true;
}

QString QMOutlineView::dragImageTitle(const QString& title)
{
    const QFontMetricsF metrics(dragImageFont());
    QString text = title;
    // Drops one character at a time: a title measuring 140 is cut until it measures 125 or less,
    // and the empty check ends the loop.
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > dragTitleWidth)
        text.chop(1);
    return text;
}

QImage QMOutlineView::dragImageForItem(const Dictionary& item)
{
    const bool container = item.value(QStringLiteral("Type")).toString() == QLatin1String("Layer");
    const QSize size = container ? containerDragImageSize : entryDragImageSize;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The bar's rows below the top line, at half strength.
    const std::vector<QColor>& rows
        = QMTimeLineArtwork::gradient(container ? QMBarGradient::TLLN : QMBarGradient::TLSS);
    // Row y takes colour y - 1: in the 33-pixel bar y runs from 1 to 31 and uses colours 0 to 30.
    // A shorter gradient leaves the remaining rows transparent.
    for (int y = 1; y < size.height() - 1 && size_t(y - 1) < rows.size(); ++y) {
        QColor colour = rows[size_t(y - 1)];
        colour.setAlphaF(0.5f);
        painter.fillRect(QRect(0, y, size.width(), 1), colour);
    }
    const QColor edge = QColor::fromRgbF(0.3f, 0.34f, 0.43f);
    painter.fillRect(QRect(0, 0, size.width(), 1), edge);
    painter.fillRect(QRect(0, size.height() - 1, size.width(), 1), edge);
    const QColor side = QColor::fromRgbF(0.4f, 0.4f, 0.4f);
    painter.fillRect(QRect(0, 0, 1, size.height()), side);
    painter.fillRect(QRect(size.width() - 1, 0, 1, size.height()), side);

    painter.setFont(dragImageFont());
    painter.setPen(Qt::black);
    const QString title = dragImageTitle(item.value(QStringLiteral("Title")).toString());
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(title);
    // 62.5 is the middle of the 125-pixel entry bar, so a title 80 wide starts at 22.5; a
    // container's title starts at a fixed 26.
    const double x = container ? 26.0 : 62.5 - width / 2;
    // Centres the text's height: with height 33, ascent 9 and descent 3 the baseline is 19.5, so
    // the text spans 10.5 to 22.5.
    const double baseline = (size.height() + metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x, baseline), title);
    return image;
}
