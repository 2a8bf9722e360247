/*
 * Puts an interned text and an interned style on the pictures an item holds, and takes them off
 * again. Options arrive through the setters or a dictionary, and each such route ends in intern(),
 * which turns them into two shared pointers. The per-frame method then copies those pointers into
 * the picture's title or caption slot and later recognises its own work by comparing them. Code
 * that changes the text, source or style must therefore call intern() before the next frame is
 * built. The caption is the same behavior with other defaults and the other slot.
 */
#include "animation/behaviors/QMBehaviorTitle.h"

#include "animation/QMInternedString.h"
#include "animation/behaviors/QMLookCameraSupport.h"

#include <algorithm>

using namespace QMLookCamera;

namespace {

const QString textKey = QStringLiteral("Text");
const QString sourceKey = QStringLiteral("Source");
const QString fontKey = QStringLiteral("FontFamily");
const QString sizeKey = QStringLiteral("FontSize");
const QString colourKey = QStringLiteral("TextColour");
const QString outlineKey = QStringLiteral("Outline");
const QString outlineColourKey = QStringLiteral("OutlineColour");
const QString shadowKey = QStringLiteral("Shadow");
const QString alignmentKey = QStringLiteral("Alignment");
const QString placeKey = QStringLiteral("VerticalPlace");
const QString backgroundKey = QStringLiteral("Background");
const QString backgroundColourKey = QStringLiteral("BackgroundColour");
const QString placementKey = QStringLiteral("Placement");
const QString keepKey = QStringLiteral("KeepAfterEnd");

QString colourText(const QMTitleColour& c)
{
    return QMStringFrom3Float(c.red, c.green, c.blue);
}

// The present colour is the starting value for the read, and each channel is then limited to 0 to
// 1, so a stored 1.4 becomes 1.
void readColour(const Dictionary& d, const QString& key, QMTitleColour& c)
{
    QMVector v { c.red, c.green, c.blue };
    readVector(d, key, v);
    c.red = std::clamp(v.x, 0.0f, 1.0f);
    c.green = std::clamp(v.y, 0.0f, 1.0f);
    c.blue = std::clamp(v.z, 0.0f, 1.0f);
}

// Takes a number only if it names an entry from 0 to last; with last 3, a stored 7 leaves the
// field as it was. Reading into a copy keeps a bad value from ever reaching the field.
void readChoice(const Dictionary& d, const QString& key, int& field, int last)
{
    int v = field;
    readInt(d, key, v);
    if (v >= 0 && v <= last)
        field = v;
}

} // namespace

// Without this call the two pointers would stay null, and an item whose options are never touched
// would not show its default text.
QMBehaviorTitle::QMBehaviorTitle()
{
    intern();
}

void QMBehaviorTitle::setText(const QString& text)
{
    m_text = text;
    intern();
}

// A number outside the enum is ignored and the earlier source stays.
void QMBehaviorTitle::setSource(int source)
{
    if (source >= OwnText && source <= Description)
        m_source = source;
    intern();
}

void QMBehaviorTitle::setStyle(const QMTitleStyle& style)
{
    m_style = style;
    intern();
}

// For the three picture-dependent sources the shared string is a marker from QMTitleSource, not
// the final words, so one pointer serves every held picture. Empty own text becomes a null
// pointer, the same value a cleared slot has.
void QMBehaviorTitle::intern()
{
    // Interned once per change of the options, so no frame allocates.
    switch (m_source) {
    case FileName:
        m_shownText = qmInternedString(QMTitleSource::fileName);
        break;
    case Date:
        m_shownText = qmInternedString(QMTitleSource::date);
        break;
    case Description:
        m_shownText = qmInternedString(QMTitleSource::description);
        break;
    default:
        m_shownText = m_text.isEmpty() ? nullptr : qmInternedString(m_text);
        break;
    }
    // The style travels as its encoded string, so a picture needs just one pointer for the font,
    // colours and placement together.
    m_shownStyle = qmInternedString(m_style.encoded());
}

// Fields are written directly instead of through the setters, so that the pointers are renewed
// once, at the end, when text and style are both complete.
void QMBehaviorTitle::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    if (const std::optional<QString> text = dict::string(d, textKey))
        m_text = *text;
    readChoice(d, sourceKey, m_source, Description);
    // A family of nothing but spaces counts as absent and the present font stays.
    if (const std::optional<QString> family = dict::string(d, fontKey);
        family && !family->trimmed().isEmpty())
        m_style.fontFamily = *family;
    float size = m_style.fontSize;
    readFloat(d, sizeKey, size);
    // Sizes are fractions here: a stored 2.5 becomes 1, and 0 becomes 0.01, so the text never has
    // zero height.
    m_style.fontSize = std::clamp(size, 0.01f, 1.0f);
    readColour(d, colourKey, m_style.colour);
    float outline = m_style.outline;
    readFloat(d, outlineKey, outline);
    m_style.outline = std::clamp(outline, 0.0f, 0.3f);
    readColour(d, outlineColourKey, m_style.outlineColour);
    readBool(d, shadowKey, m_style.shadow);
    readChoice(d, alignmentKey, m_style.alignment, QMTitleStyle::Right);
    readChoice(d, placeKey, m_style.verticalPlace, QMTitleStyle::Bottom);
    readChoice(d, backgroundKey, m_style.background, QMTitleStyle::FrameBackground);
    readColour(d, backgroundColourKey, m_style.backgroundColour);
    readChoice(d, placementKey, m_style.placement, QMTitleStyle::BelowPicture);
    readBool(d, keepKey, m_keepAfterEnd);
    intern();
}

// Writes the same keys that initWithDictionary reads. Enum values go out as 64-bit integers and
// sizes as doubles, while a colour becomes one string of three floats. The interned pointers are
// left out because intern() derives them again after loading.
Dictionary QMBehaviorTitle::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(textKey, m_text);
    d.insert(sourceKey, static_cast<qint64>(m_source));
    d.insert(fontKey, m_style.fontFamily);
    d.insert(sizeKey, static_cast<double>(m_style.fontSize));
    d.insert(colourKey, colourText(m_style.colour));
    d.insert(outlineKey, static_cast<double>(m_style.outline));
    d.insert(outlineColourKey, colourText(m_style.outlineColour));
    d.insert(shadowKey, m_style.shadow);
    d.insert(alignmentKey, static_cast<qint64>(m_style.alignment));
    d.insert(placeKey, static_cast<qint64>(m_style.verticalPlace));
    d.insert(backgroundKey, static_cast<qint64>(m_style.background));
    d.insert(backgroundColourKey, colourText(m_style.backgroundColour));
    d.insert(placementKey, static_cast<qint64>(m_style.placement));
    d.insert(keepKey, m_keepAfterEnd);
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorTitle::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    // The panel works in percent while the field is a fraction, so its 1 to 50 corresponds to 0.01
    // to 0.5. A dictionary may hold sizes up to 1, beyond what the panel offers.
    auto size = number(sizeKey, QStringLiteral("Size"), 1, 50, QStringLiteral("0"));
    size.conversion = QMBehaviorOptionDescription::Conversion::Percent;
    // A colour is chosen in one go in its dialogue: one change, one undo step.
    const auto well = [](const QString& key, const QString& label) {
        auto c = colour(key, label);
        c.finalChange = true;
        return c;
    };
    auto outline = number(outlineKey, QStringLiteral("Outline"), 0, 30, QStringLiteral("0"));
    outline.conversion = QMBehaviorOptionDescription::Conversion::Percent;
    // The two text entries name their namespace in full because plain text would find the member
    // function text() first, in spite of the using directive.
    return {
        menu(sourceKey, QStringLiteral("Shows"),
            { { QStringLiteral("The text below"), OwnText }, { QStringLiteral("The file name"), FileName },
                { QStringLiteral("The date taken"), Date },
                { QStringLiteral("The description"), Description } }),
        QMBehaviorOptionValues::text(textKey, QStringLiteral("Text"), true),
        QMBehaviorOptionValues::text(fontKey, QStringLiteral("Font"), false),
        size,
        well(colourKey, QStringLiteral("Colour")),
        outline,
        well(outlineColourKey, QStringLiteral("Line colour")),
        check(shadowKey, QStringLiteral("Shadow")),
        menu(alignmentKey, QStringLiteral("Alignment"),
            { { QStringLiteral("Left"), QMTitleStyle::Left },
                { QStringLiteral("Centre"), QMTitleStyle::Centre },
                { QStringLiteral("Right"), QMTitleStyle::Right } }),
        menu(placeKey, QStringLiteral("Height"),
            { { QStringLiteral("Top"), QMTitleStyle::Top },
                { QStringLiteral("Middle"), QMTitleStyle::Middle },
                { QStringLiteral("Bottom"), QMTitleStyle::Bottom } }),
        menu(backgroundKey, QStringLiteral("Background"),
            { { QStringLiteral("None"), QMTitleStyle::NoBackground },
                { QStringLiteral("Colour"), QMTitleStyle::ColourBackground },
                { QStringLiteral("Photo card"), QMTitleStyle::FrameBackground } }),
        well(backgroundColourKey, QStringLiteral("Box colour")),
        menu(placementKey, QStringLiteral("Place"),
            { { QStringLiteral("On the picture"), QMTitleStyle::OnPicture },
                { QStringLiteral("Below the picture"), QMTitleStyle::BelowPicture } }),
        check(keepKey, QStringLiteral("Stays after the item")),
    };
}

// Each frame either writes the pointers, clears them or leaves the slot alone, depending on
// whether the picture is held and whose text it bears. With a duration of 50, frame 49 clears; an
// item of a single frame skips the clearing, as its text would otherwise never be seen.
void QMBehaviorTitle::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    // The item's last frame takes the text away again, unless it is to stay: the engine does not
    // ask an item after its end.
    const bool ending = !m_keepAfterEnd && time >= m_duration - 1 && m_duration > 1;
    // The range is cut to the objects that exist; for an empty list last is -1 and the loop does
    // not run.
    const int first = std::max(fromObject, 0);
    const int last = std::min(toObject, static_cast<int>(objects.size()) - 1);
    for (int i = first; i <= last; ++i) {
        QMOpenGLObjectDataType& d = objectAt(objects, i).objectData();
        // These are references to the slot's pointers, so the assignments below change the object
        // itself. Title and caption have separate slots, which lets one picture carry both.
        const QString*& text = m_captionSlot ? d.captionText : d.titleText;
        const QString*& style = m_captionSlot ? d.captionStyle : d.titleStyle;
        const bool held = isSeizedObjectAtIndex(i, objects, fromObject, toObject, time);
        if (held && !ending) {
            text = m_shownText;
            style = m_shownStyle;
        } else if (text == m_shownText && style == m_shownStyle) {
            // Reached when the picture is not held or the item is ending, and only if both
            // pointers are the ones this item writes. A slot filled with something else is left as
            // it is.
            text = nullptr;
            style = nullptr;
        }
    }
}

// The base constructor has already interned the title's defaults, so intern() must run again once
// the caption's own values are set. Own text is emptied, so switching the source to it shows
// nothing until words are entered.
QMBehaviorCaption::QMBehaviorCaption()
{
    m_captionSlot = true;
    m_source = FileName;
    m_style.fontSize = 0.08f;
    m_style.verticalPlace = QMTitleStyle::Top;
    m_style.placement = QMTitleStyle::BelowPicture;
    m_style.shadow = false;
    // Turns off the clearing on the last frame, so captions outlast the item.
    m_keepAfterEnd = true;
    m_text = QString();
    intern();
}
