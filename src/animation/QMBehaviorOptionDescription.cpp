/*
 * Reads and edits a behavior's options as the values a panel shows, using the behavior's
 * dictionary form as the only path in and out. Reading encodes the behavior, picks the value under
 * the option's key and converts it to shown units. Writing runs the other way: the value is
 * checked and limited in shown units, converted, and handed back as a dictionary with just that
 * key. The remaining functions build the descriptions that steer both directions. No state is kept
 * here, so each call works from the behavior's current values.
 */
#include "animation/QMBehaviorOptionDescription.h"

#include "animation/QMBehavior.h"
#include "animation/behaviors/QMCameraFocalLength.h"
#include "geometry/QMCommonMethods.h"

#include <algorithm>
#include <cmath>

namespace QMBehaviorOptionValues {

namespace {

using Option = QMBehaviorOptionDescription;

// False when the key yields no string or the text does not parse. A component count other than 2
// is parsed as three parts.
bool readParts(const Dictionary& d, const Option& option, float (&parts)[3])
{
    const std::optional<QString> text = dict::string(d, option.key);
    if (!text)
        return false;
    if (option.components == 2)
        return QM2FloatFromString(*text, &parts[0], &parts[1]) == QMStatusOK;
    return QM3FloatFromString(*text, &parts[0], &parts[1], &parts[2]) == QMStatusOK;
}

// Chooses the form by the same test as readParts, so a text is written back with as many parts as
// were read.
QString partsText(const Option& option, const float (&parts)[3])
{
    return option.components == 2 ? QMStringFrom2Float(parts[0], parts[1])
                                  : QMStringFrom3Float(parts[0], parts[1], parts[2]);
}

} // namespace

// Must stay the exact inverse of storedFromShown, or a value would shift each time it is shown and
// saved. With InversePercent a stored 0.25 shows as 75, and 75 is stored as 0.25 again.
double shownFromStored(const Option& option, double stored)
{
    switch (option.conversion) {
    case Option::Conversion::Percent:
        return stored * 100;
    case Option::Conversion::InversePercent:
        return (1 - stored) * 100;
    case Option::Conversion::FocalLength:
        return qmCameraFocalLengthForFovy(static_cast<float>(stored));
    case Option::Conversion::None:
        break;
    }
    return stored;
}

double storedFromShown(const Option& option, double shown)
{
    switch (option.conversion) {
    case Option::Conversion::Percent:
        return shown / 100;
    case Option::Conversion::InversePercent:
        return 1 - shown / 100;
    case Option::Conversion::FocalLength:
        return qmCameraFovyForFocalLength(static_cast<float>(shown));
    case Option::Conversion::None:
        break;
    }
    return shown;
}

double shownValue(const QMBehavior& behavior, const Option& option)
{
    if (option.kind == Option::Kind::Text)
        return 0;
    const Dictionary d = behavior.encodedDictionary();
    double stored = 0;
    switch (option.storage) {
    case Option::Storage::Real:
        stored = dict::real(d, option.key).value_or(0);
        break;
    case Option::Storage::Integer:
    case Option::Storage::Boolean:
        stored = static_cast<double>(dict::integer(d, option.key).value_or(0));
        break;
    case Option::Storage::Text: {
        float parts[3] = { 0, 0, 0 };
        // The component is clamped to 0 to 2 so that it cannot index outside the array. If the
        // parts cannot be read, stored stays 0 and is still converted, so InversePercent would
        // show 100.
        if (readParts(d, option, parts))
            stored = parts[std::clamp(option.component, 0, 2)];
        break;
    }
    }
    return shownFromStored(option, stored);
}

bool setShownValue(QMBehavior& behavior, const Option& option, double shown)
{
    // NaN has to be stopped here: std::clamp would pass it through, and converting it to an
    // integer is undefined.
    if (!std::isfinite(shown) || option.kind == Option::Kind::Text)
        return false; // a text goes through setShownText
    // Tags must match exactly, so 1.5 is refused, and a menu without items refuses every value.
    if (option.kind == Option::Kind::Menu) {
        const bool offered = std::any_of(option.menuItems.begin(), option.menuItems.end(),
            [&](const QMBehaviorMenuItem& item) { return item.tag == shown; });
        if (!offered)
            return false;
    }
    // The range is in shown units, so limiting comes before conversion. With Percent and a range
    // of 0 to 100, an entry of 150 becomes 100 and is stored as 1.
    if (option.kind == Option::Kind::Check)
        shown = shown != 0 ? 1 : 0;
    else if (option.kind == Option::Kind::Number)
        shown = std::clamp(shown, option.minimum, option.maximum);
    else if (option.kind == Option::Kind::Colour)
        shown = std::clamp(shown, 0.0, 1.0);
    double stored = storedFromShown(option, shown);
    // Rounds to nearest first, because the cast below truncates: 2.6 is stored as 3, not 2.
    if (option.isInteger())
        stored = std::round(stored);

    Dictionary change;
    switch (option.storage) {
    case Option::Storage::Real:
        change.insert(option.key, stored);
        break;
    case Option::Storage::Integer:
        change.insert(option.key, static_cast<qint64>(stored));
        break;
    case Option::Storage::Boolean:
        change.insert(option.key, stored != 0);
        break;
    // The parts share one string, so the others are read first and written back with the edited
    // one. Setting component 1 of {1,2,3} to 5 gives {1,5,3}; with the key absent, the others
    // become 0.
    case Option::Storage::Text: {
        float parts[3] = { 0, 0, 0 };
        readParts(behavior.encodedDictionary(), option, parts);
        parts[std::clamp(option.component, 0, 2)] = static_cast<float>(stored);
        change.insert(option.key, partsText(option, parts));
        break;
    }
    }
    // Keys absent from the dictionary leave their fields alone, so this single entry changes no
    // other option.
    behavior.initWithDictionary(change);
    return true;
}

Option number(const QString& key, const QString& label, double minimum, double maximum, const QString& format)
{
    Option o;
    o.key = key;
    o.label = label;
    o.minimum = minimum;
    o.maximum = maximum;
    o.format = format;
    return o;
}

// The kind stays Number, so an edit is limited to the range and then rounded.
Option integer(const QString& key, const QString& label, double minimum, double maximum)
{
    Option o = number(key, label, minimum, maximum, QStringLiteral("0"));
    o.storage = Option::Storage::Integer;
    return o;
}

Option part(const QString& key, int component, int components, const QString& label, double minimum,
    double maximum, const QString& format)
{
    Option o = number(key, label, minimum, maximum, format);
    o.storage = Option::Storage::Text;
    o.component = component;
    o.components = components;
    return o;
}

Option check(const QString& key, const QString& label, bool storedAsInteger)
{
    Option o;
    o.key = key;
    o.label = label;
    o.kind = Option::Kind::Check;
    o.storage = storedAsInteger ? Option::Storage::Integer : Option::Storage::Boolean;
    o.minimum = 0;
    o.maximum = 1;
    o.format.clear();
    return o;
}

// The range keeps its defaults but is not applied to menus, so a tag above 100 works.
Option menu(const QString& key, const QString& label, const QList<QMBehaviorMenuItem>& items)
{
    Option o;
    o.key = key;
    o.label = label;
    o.kind = Option::Kind::Menu;
    o.storage = Option::Storage::Integer;
    o.menuItems = items;
    o.format.clear();
    return o;
}

// Describes component 0 only. Values are read and set one part at a time, so the other two need a
// description with component 1 or 2.
Option colour(const QString& key, const QString& label)
{
    Option o = part(key, 0, 3, label, 0, 1);
    o.kind = Option::Kind::Colour;
    return o;
}

QMBehaviorOptionDescriptions vector3(
    const QString& key, const QString& label, double minimum, double maximum, const QString& format)
{
    static const char* const axes[] = { "X", "Y", "Z" };
    QMBehaviorOptionDescriptions list;
    // Both arguments go into one arg call, so a label that itself contains %2 is not substituted
    // again.
    for (int c = 0; c < 3; ++c)
        list.append(part(
            key, c, 3, QStringLiteral("%1 %2").arg(label, QLatin1String(axes[c])), minimum, maximum, format));
    return list;
}

// Storage Text here means the whole string, not parts; the numeric functions turn this kind away
// before they look at storage.
Option text(const QString& key, const QString& label, bool multiline)
{
    Option o;
    o.key = key;
    o.label = label;
    o.kind = Option::Kind::Text;
    o.storage = Option::Storage::Text;
    o.multiline = multiline;
    return o;
}

QString shownText(const QMBehavior& behavior, const Option& option)
{
    if (option.kind != Option::Kind::Text)
        return {};
    return dict::string(behavior.encodedDictionary(), option.key).value_or(QString());
}

bool setShownText(QMBehavior& behavior, const Option& option, const QString& text)
{
    if (option.kind != Option::Kind::Text)
        return false;
    // A one-line field keeps one line, whatever was pasted into it.
    QString value = text;
    if (!option.multiline)
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    behavior.initWithDictionary(Dictionary { { option.key, value } });
    return true;
}

} // namespace QMBehaviorOptionValues
