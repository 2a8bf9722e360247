/*
 * Keeps an accessory view lined up with a scroll position by moving it inside a clip widget, next
 * to an optional fixed view. The setters for offset and clip length store their value and, like a
 * resize, end in layoutChildren(), which works out the geometry from the members afresh, so they
 * may be called in either order.
 */
#include "ui/timeline/QMRulerView.h"

#include <QPalette>

#include <algorithm>

QMRulerView::QMRulerView(Qt::Orientation orientation, QWidget* accessory, QWidget* fixedView, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_clip(new QWidget(this))
    , m_accessory(accessory)
    , m_fixed(fixedView)
{
    setObjectName(
        orientation == Qt::Horizontal ? QStringLiteral("HorizontalRuler") : QStringLiteral("VerticalRuler"));
    setAccessibleName(orientation == Qt::Horizontal ? QStringLiteral("Horizontal ruler")
                                                    : QStringLiteral("Vertical ruler"));
    m_clip->setAccessibleName(accessibleName());
    // As a child of the clip, the accessory is cut off at the clip's edges and is deleted along
    // with it.
    m_accessory->setParent(m_clip);
    if (m_fixed)
        m_fixed->setParent(this);
}

void QMRulerView::setOffset(int offset)
{
    m_offset = offset;
    layoutChildren();
}

void QMRulerView::setClipLength(int length)
{
    m_clipLength = std::max(length, 0);
    layoutChildren();
}

void QMRulerView::setBackground(const QColor& colour)
{
    QPalette palette = m_clip->palette();
    palette.setColor(QPalette::Window, colour);
    m_clip->setPalette(palette);
    m_clip->setAutoFillBackground(true);
}

void QMRulerView::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void QMRulerView::layoutChildren()
{
    if (m_orientation == Qt::Horizontal) {
        // The head sits at the origin; the clip takes the rest.
        const int head = m_fixed ? m_fixed->width() : 0;
        if (m_fixed)
            m_fixed->setGeometry(0, 0, head, height());
        m_clip->setGeometry(head, 0, std::max(width() - head, 0), height());
        m_accessory->move(-m_offset, 0);
    } else {
        // The clip mirrors the visible part; the tail fills what lies below it.
        const int clip = std::min(m_clipLength, height());
        // With a clip length of 300, a height of 315 leaves 15 for the tail, while a height of 250
        // shortens the clip to 250 and leaves 0.
        m_clip->setGeometry(0, 0, width(), clip);
        if (m_fixed)
            m_fixed->setGeometry(0, clip, width(), std::max(height() - clip, 0));
        m_accessory->move(0, -m_offset);
    }
}
