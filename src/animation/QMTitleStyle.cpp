/*
 * Turns a title style into one line of key=value pairs joined by semicolons, and reads such a line
 * back. Decoding starts from a default style and hands each value to a small reader that
 * overwrites its field only when the value parses. Damaged or unknown pieces therefore leave the
 * rest of the style intact. The keys written and the keys compared must stay the same on both
 * sides.
 */
#include "animation/QMTitleStyle.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Nine digits give every float back exactly.
QString number(float v)
{
    return QString::number(static_cast<double>(v), 'g', 9);
}

QString colourText(const QMTitleColour& c)
{
    return QStringLiteral("%1,%2,%3,%4").arg(number(c.red), number(c.green), number(c.blue), number(c.alpha));
}

void readColour(const QString& text, QMTitleColour& c)
{
    // Four finite numbers are needed or the colour stays whole as it was; parsing into v first
    // prevents a half-changed colour. "2,0.5,-1,1" gives 1, 0.5, 0, 1, while "1,0,0" is ignored.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return;
    float v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toFloat(&ok);
        if (!ok || !std::isfinite(v[i]))
            return;
        v[i] = std::clamp(v[i], 0.0f, 1.0f);
    }
    c = { v[0], v[1], v[2], v[3] };
}

void readNumber(const QString& text, float& field, float low, float high)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    // The finite test matters because toFloat accepts "nan", which clamp would pass through
    // unchanged.
    if (ok && std::isfinite(v))
        field = std::clamp(v, low, high);
}

void readChoice(const QString& text, int& field, int last)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // An unknown choice is dropped rather than clamped: "align=3" keeps the default.
    if (ok && v >= 0 && v <= last)
        field = v;
}

} // namespace

// Values are written without range checks, so a style holding out-of-range values comes back from
// decode() changed. Percent-encoding turns ";" and "=" in the family into %3B and %3D, which keeps
// them from splitting the pairs.
QString QMTitleStyle::encoded() const
{
    // Joined piece by piece: the encoded family may hold "%" sequences that arg() would take up.
    const QString family = QString::fromLatin1(QUrl::toPercentEncoding(fontFamily));
    return QStringLiteral("font=") + family + QStringLiteral(";size=") + number(fontSize)
        + QStringLiteral(";colour=") + colourText(colour) + QStringLiteral(";outline=") + number(outline)
        + QStringLiteral(";outlineColour=") + colourText(outlineColour) + QStringLiteral(";shadow=")
        + QString::number(shadow ? 1 : 0) + QStringLiteral(";align=") + QString::number(alignment)
        + QStringLiteral(";place=") + QString::number(verticalPlace) + QStringLiteral(";background=")
        + QString::number(background) + QStringLiteral(";backgroundColour=") + colourText(backgroundColour)
        + QStringLiteral(";placement=") + QString::number(placement);
}

QMTitleStyle QMTitleStyle::decode(const QString& text)
{
    QMTitleStyle s;
    for (const QString& pair : text.split(QLatin1Char(';'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // Skips pieces without "=" or with nothing before it, including the single empty piece
        // that an empty text gives.
        if (eq <= 0)
            continue;
        const QString key = pair.left(eq);
        const QString value = pair.mid(eq + 1);
        if (key == QLatin1String("font")) {
            const QString family = QUrl::fromPercentEncoding(value.toLatin1());
            // An empty family keeps the default font.
            if (!family.isEmpty())
                s.fontFamily = family;
        } else if (key == QLatin1String("size")) {
            readNumber(value, s.fontSize, 0.01f, 1.0f);
        } else if (key == QLatin1String("colour")) {
            readColour(value, s.colour);
        } else if (key == QLatin1String("outline")) {
            readNumber(value, s.outline, 0, 0.3f);
        } else if (key == QLatin1String("outlineColour")) {
            readColour(value, s.outlineColour);
        } else if (key == QLatin1String("shadow")) {
            // Any value other than "1" turns the shadow off; only a missing key keeps the default.
            s.shadow = value == QLatin1String("1");
        } else if (key == QLatin1String("align")) {
            readChoice(value, s.alignment, Right);
        } else if (key == QLatin1String("place")) {
            readChoice(value, s.verticalPlace, Bottom);
        } else if (key == QLatin1String("background")) {
            readChoice(value, s.background, FrameBackground);
        } else if (key == QLatin1String("backgroundColour")) {
            readColour(value, s.backgroundColour);
        } else if (key == QLatin1String("placement")) {
            readChoice(value, s.placement, BelowPicture);
        }
    }
    return s;
}
