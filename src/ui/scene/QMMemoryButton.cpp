/*
 * Paints a tool button whose title keeps a readable contrast with the palette's background. The
 * requested colour is stored unchanged and adjusted at each paint, so a palette change takes
 * effect without a new title being set.
 */
#include "ui/scene/QMMemoryButton.h"

#include "ui/controls/QMShownText.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

// Lightness apart (0 to 255) that small text needs to be read comfortably.
constexpr int kContrast = 110;

} // namespace

QMMemoryButton::QMMemoryButton(QWidget* parent)
    : QToolButton(parent)
    , m_colour(palette().color(QPalette::ButtonText))
{
    setAccessibleName(QStringLiteral("Graphics memory"));
    setToolTip(QStringLiteral("Graphics memory in use; click for details"));
    setAutoRaise(true);
    // Qt then leaves the old pixels in place, so paintEvent() must fill the whole rectangle before
    // drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont small = font();
    small.setPointSizeF(9);
    setFont(small);
    setMinimumWidth(64);
}

QColor QMMemoryButton::readableOn(const QColor& colour, const QColor& background)
{
    const bool darkBackground = background.lightness() < 128;
    QColor c = colour.toHsl();
    // On a background of 240, a colour of lightness 200 goes through 176 and 152 to 128, which is
    // 112 apart. Moving away from the background's half leaves at least 127 levels of room, and
    // twelve steps of 24 span the full range, so the contrast is reached before the limit. Hue and
    // saturation stay.
    for (int step = 0; step < 12 && std::abs(c.lightness() - background.lightness()) < kContrast; ++step) {
        const int l = std::clamp(c.lightness() + (darkBackground ? 24 : -24), 0, 255);
        c = QColor::fromHsl(c.hslHue(), c.hslSaturation(), l);
    }
    return c.toRgb();
}

QColor QMMemoryButton::drawnTitleColour() const
{
    return readableOn(m_colour, palette().color(backgroundRole()));
}

QSize QMMemoryButton::sizeHint() const
{
    // Room for the widest title the formatter gives ("1023.9MB"), so the width stays put.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, QStringLiteral("8888.8MB"));
    return QSize(std::max(minimumWidth(), text.width() + 12), text.height() + 8);
}

void QMMemoryButton::setMemoryTitle(const QString& title, const QColor& colour)
{
    // Spares a repaint when nothing visible would change.
    if (title == text() && colour == m_colour)
        return;
    m_colour = colour;
    qmSetShownTitle(*this, QStringLiteral("Graphics memory"), title);
    update();
}

void QMMemoryButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    // The style's raised panel while hovered or pressed, without its own text.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style would otherwise draw the title itself, underneath the one painted below in the
    // readable colour.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    painter.setPen(drawnTitleColour());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
