/*
 * Shows the timeline at its own size from the top left, paints a striped background on the
 * viewport and reports viewport resizes. The scroll bar values serve directly as document
 * coordinates in visibleRect(), which relies on the top-left alignment.
 */
#include "ui/timeline/QMScrollView.h"

#include "ui/timeline/QMTimeLineArtwork.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

QMScrollView::QMScrollView(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("QMScrollView"));
    setAccessibleName(QStringLiteral("Timeline scroll view"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setAccessibleName(QStringLiteral("Timeline horizontal scroll bar"));
    verticalScrollBar()->setAccessibleName(QStringLiteral("Timeline vertical scroll bar"));
    viewport()->setAccessibleName(QStringLiteral("Timeline clip view"));
    viewport()->setAutoFillBackground(false);
}

QRect QMScrollView::visibleRect() const
{
    return { horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
        viewport()->height() };
}

void QMScrollView::paintEvent(QPaintEvent*)
{
    // 40 stripes from grey 0.761, each 1/255 darker.
    QPainter p(viewport());
    const int w = viewport()->width();
    const int h = viewport()->height();
    for (int i = 0; i < 40; ++i) {
        // Each stripe ends where the next begins, so rounding leaves no gaps: at a width of 100
        // the first runs from 0 to 2 and the second from 2 to 5.
        const int x0 = w * i / 40;
        const int x1 = w * (i + 1) / 40;
        p.fillRect(QRect(x0, 0, x1 - x0, h), QMTimeLineArtwork::grey(0.761 - i / 255.0));
    }
}

bool QMScrollView::viewportEvent(QEvent* event)
{
    // The base class handles the resize first, so listeners to the signal find the scroll bars
    // already adjusted.
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        emit viewportResized();
    return handled;
}
