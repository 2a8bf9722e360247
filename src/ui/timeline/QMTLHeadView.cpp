/*
 * Paints a flat panel of fixed size with a darker line along its bottom and right edges, and keeps
 * a content widget stretched over it.
 */
#include "ui/timeline/QMTLHeadView.h"

#include "ui/timeline/QMTimeLineArtwork.h"

#include <QPainter>

QMTLHeadView::QMTLHeadView(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
    setObjectName(QStringLiteral("QMTLHeadView"));
    setAccessibleName(QStringLiteral("Track header options"));
    m_content->setAccessibleName(QStringLiteral("Track header options"));
    setFixedSize(154, 13);
}

void QMTLHeadView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QMTimeLineArtwork::rgb(0.67, 0.69, 0.73));
    const QColor line = QMTimeLineArtwork::rgb(0.53, 0.55, 0.58);
    p.fillRect(QRectF(0, height() - 1, width(), 1), line);
    p.fillRect(QRectF(width() - 1, 0, 1, height()), line);
}

void QMTLHeadView::resizeEvent(QResizeEvent*)
{
    // The content has no layout to size it, so it follows the panel here.
    m_content->setGeometry(rect());
}
