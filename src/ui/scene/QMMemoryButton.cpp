#include "ui/scene/QMMemoryButton.h"

#include "ui/controls/QMShownText.h"

QMMemoryButton::QMMemoryButton(QWidget* parent)
    : QToolButton(parent)
{
    setAccessibleName(QStringLiteral("Graphics memory"));
    setToolTip(QStringLiteral("Graphics memory in use; click for details"));
    setAutoRaise(true);
    // The title changes in place; without its own background the old digits showed through.
    setAutoFillBackground(true);
    QFont small = font();
    small.setPointSizeF(9);
    setFont(small);
    setMinimumWidth(64);
}

void QMMemoryButton::setMemoryTitle(const QString& title, const QColor& colour)
{
    if (title == text() && colour == m_colour)
        return;
    m_colour = colour;
    qmSetShownTitle(*this, QStringLiteral("Graphics memory"), title);
    setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(colour.name()));
    repaint();
}
