/*
 * Lays out a scrolling grid by arithmetic alone, with no widget or stored rectangle per cell. The
 * delegate gives the item count in reloadData(), to which the selection and scroll range are then
 * fitted, and the pictures during painting. Hit testing and cell rectangles are two directions of
 * the same calculation from pitch, left margin and scroll value, so they must change together.
 * Mouse and keyboard both select through setSelectedIndex(), which emits its signal when the
 * selection really changes.
 */
#include "ui/browser/QMMediaTable.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
// A pitch is a cell plus the gap after it: 72 down and 73 across. The grid is 3 * 70 + 2 * 3 = 216
// wide, with no gap after the last column.
constexpr int kRowPitch = QMMediaTable::cellSize + QMMediaTable::verticalSpacing;
constexpr int kColumnPitch = QMMediaTable::cellSize + QMMediaTable::horizontalSpacing;
constexpr int kGridWidth = QMMediaTable::columns * QMMediaTable::cellSize
    + (QMMediaTable::columns - 1) * QMMediaTable::horizontalSpacing;
} // namespace

QMMediaTable::QMMediaTable(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kRowPitch / 3);
}

void QMMediaTable::setDelegate(QMMediaTableDelegate* delegate)
{
    m_delegate = delegate;
    reloadData();
}

void QMMediaTable::reloadData()
{
    m_count = m_delegate ? std::max(0, m_delegate->numberOfItemsInMediaTable(*this)) : 0;
    // The selection is kept by index, not by item, and is dropped when that index no longer
    // exists.
    if (m_selected >= m_count) {
        m_selected = -1;
        emit selectionChanged(m_selected);
    }
    updateScrollRange();
    viewport()->update();
}

int QMMediaTable::contentHeight() const
{
    const int rows = numberOfRows();
    // The last row has no gap below it: 7 items make 3 rows, so 3 * 72 - 2 = 214.
    return rows == 0 ? 0 : rows * kRowPitch - verticalSpacing;
}

void QMMediaTable::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

int QMMediaTable::leftMargin() const
{
    return std::max(0, (viewport()->width() - kGridWidth) / 2);
}

QRect QMMediaTable::cellRect(int index) const
{
    const int row = index / columns;
    const int column = index % columns;
    return QRect(leftMargin() + column * kColumnPitch, row * kRowPitch - verticalScrollBar()->value(),
        cellSize, cellSize);
}

int QMMediaTable::indexAt(const QPoint& point) const
{
    const int x = point.x() - leftMargin();
    const int y = point.y() + verticalScrollBar()->value();
    // Negative values must be refused before dividing: integer division rounds toward zero, so x =
    // -5 would count as column 0.
    if (x < 0 || y < 0 || x >= kGridWidth)
        return -1;
    const int column = x / kColumnPitch;
    const int row = y / kRowPitch;
    // The gaps between cells belong to no item.
    if (x % kColumnPitch >= cellSize || y % kRowPitch >= cellSize)
        return -1;
    const int index = row * columns + column;
    // The last row may be partly empty, so a well-placed point can still lie past the last item.
    return index < m_count ? index : -1;
}

std::pair<int, int> QMMediaTable::visibleRange() const
{
    if (m_count == 0)
        return { 0, -1 };
    const int top = verticalScrollBar()->value();
    const int firstRow = top / kRowPitch;
    // The last visible pixel decides the row, not the one after it. With top 100 and height 200,
    // rows 100 / 72 = 1 to 299 / 72 = 4 give items 3 to 14, before clamping to the count.
    const int lastRow = (top + std::max(0, viewport()->height() - 1)) / kRowPitch;
    return { std::min(m_count - 1, firstRow * columns),
        std::min(m_count - 1, lastRow * columns + columns - 1) };
}

void QMMediaTable::setSelectedIndex(int index)
{
    const int selected = index >= 0 && index < m_count ? index : -1;
    if (selected == m_selected)
        return;
    m_selected = selected;
    viewport()->update();
    emit selectionChanged(m_selected);
}

void QMMediaTable::scrollToIndex(int index)
{
    if (index < 0 || index >= m_count)
        return;
    const QRect cell = cellRect(index);
    QScrollBar* bar = verticalScrollBar();
    // Scrolls by the least amount. For item 6 at scroll 0 in a viewport 200 high, the cell's
    // bottom is 213, so the bar moves 213 - 200 + 1 = 14 and the cell ends on the last visible
    // pixel.
    if (cell.top() < 0)
        bar->setValue(bar->value() + cell.top());
    else if (cell.bottom() >= viewport()->height())
        bar->setValue(bar->value() + cell.bottom() - viewport()->height() + 1);
}

QSize QMMediaTable::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return QSize(kGridWidth + frame + verticalScrollBar()->sizeHint().width(), 3 * kRowPitch + frame);
}

void QMMediaTable::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // The viewport does not fill its own background, so this erases the old contents.
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    if (!m_delegate || m_count == 0)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto [first, last] = visibleRange();
    const QColor selection = palette().color(QPalette::Active, QPalette::Highlight);
    for (int index = first; index <= last; ++index) {
        const QRect cell = cellRect(index);
        if (!cell.intersects(event->rect()))
            continue;
        if (index == m_selected)
            painter.fillRect(cell, selection);
        const QImage image = m_delegate->mediaTableImageAtIndex(*this, index);
        if (image.isNull()) {
            // A faint outline where a picture is still coming (or could not be read).
            painter.setPen(palette().color(QPalette::Midlight));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            continue;
        }
        // A 1400 x 700 picture becomes 70 x 35 and sits 17 down in its cell; small pictures are
        // enlarged the same way.
        const QSize fitted = image.size().scaled(cell.size(), Qt::KeepAspectRatio);
        const QRect target(cell.x() + (cell.width() - fitted.width()) / 2,
            cell.y() + (cell.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter.drawImage(target, image);
    }
    // The page below the screen comes next when scrolling on.
    const int page = last - first + 1;
    if (last + 1 < m_count)
        m_delegate->mediaTablePrefetch(*this, last + 1, std::min(m_count - 1, last + page));
}

void QMMediaTable::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void QMMediaTable::scrollContentsBy(int, int)
{
    viewport()->update();
}

void QMMediaTable::mousePressEvent(QMouseEvent* event)
{
    // A click in a gap or past the last item gives -1 and clears the selection.
    if (event->button() == Qt::LeftButton)
        setSelectedIndex(indexAt(event->position().toPoint()));
    QAbstractScrollArea::mousePressEvent(event);
}

void QMMediaTable::keyPressEvent(QKeyEvent* event)
{
    int next = m_selected;
    switch (event->key()) {
    case Qt::Key_Left:
        next = m_selected < 0 ? 0 : m_selected - 1;
        break;
    case Qt::Key_Right:
        next = m_selected + 1;
        break;
    case Qt::Key_Up:
        next = m_selected < 0 ? 0 : m_selected - columns;
        break;
    case Qt::Key_Down:
        next = m_selected < 0 ? 0 : m_selected + columns;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = m_count - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // A step off the grid is ignored, not clamped: with 8 items, Down from 6 gives 9 and the
    // selection stays. In an empty table no key passes this test.
    if (next >= 0 && next < m_count) {
        setSelectedIndex(next);
        scrollToIndex(next);
    }
    event->accept();
}
