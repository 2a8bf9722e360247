/*
 * Paints a panel of fixed width with a darker line down its right edge, and stretches a content
 * widget over it on each resize.
 */
#include "ui/timeline/QMTLTailView.h"

#include "ui/timeline/QMTimeLineArtwork.h"

#include <QPainter>

QMTLTailView::QMTLTailView(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
    setObjectName(QStringLiteral("QMTLTailView"));
    setAccessibleName(QStringLiteral("Track options"));
    m_content->setAccessibleName(QStringLiteral("Track options"));
    // Only the width is fixed; the height is left to whoever places the panel.
    setFixedWidth(154);
}

void QMTLTailView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QMTimeLineArtwork::rgb(0.67, 0.69, 0.73));
    p.fillRect(QRectF(width() - 1, 0, 1, height()), QMTimeLineArtwork::rgb(0.53, 0.55, 0.58));
}

void QMTLTailView::resizeEvent(QResizeEvent*)
{
    m_content->setGeometry(rect());
}
