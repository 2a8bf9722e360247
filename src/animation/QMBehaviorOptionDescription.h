#pragma once
// What a behavior's option panel shows, as data: one entry per control, naming the file key it
// edits (and the part of a "{x,y,z}" text), its kind, the range and the conversion between the
// stored and the shown value. The inspector builds every built-in panel from these entries and
// reads and writes the options through the behavior's own dictionary form, so a control cannot
// drift from what is saved.
#include "foundation/Dictionary.h"

#include <QList>
#include <QString>

class QMBehavior;

struct QMBehaviorMenuItem {
    QString title;
    int tag = 0;
};

struct QMBehaviorOptionDescription {
    enum class Kind {
        Number, // slider and value field
        Check, // check box: 1 or 0
        Menu, // pop-up menu: the selected item's tag
        Colour, // colour well over three parts (red, green, blue 0 … 1)
        Text, // a text field (several lines when multiline), the key's whole string
    };
    enum class Conversion {
        None, // shown = stored
        Percent, // shown = stored × 100
        InversePercent, // shown = (1 − stored) × 100
        FocalLength, // shown = focal length of the stored field of view
    };
    enum class Storage {
        Real,
        Integer,
        Boolean,
        Text, // a "{a,b[,c]}" text; component picks the part
    };

    QString key;
    QString label;
    Kind kind = Kind::Number;
    Storage storage = Storage::Real;
    int component = 0; // part of a text value
    int components = 1; // parts in a text value: 2 or 3
    double minimum = 0;
    double maximum = 100;
    Conversion conversion = Conversion::None;
    QString format = QStringLiteral("0.00"); // display format of the value field
    QList<QMBehaviorMenuItem> menuItems;
    // A change completes the edit at once (menus of some panels): "QMBehaviorOptionsDidFinalChange".
    bool finalChange = false;
    bool multiline = false; // a Text option of several lines

    bool isInteger() const { return storage == Storage::Integer || storage == Storage::Boolean; }
};

using QMBehaviorOptionDescriptions = QList<QMBehaviorOptionDescription>;

namespace QMBehaviorOptionValues {

// The shown value of an option (for a colour: the part `component`), read from the behavior's
// dictionary; 0 when the key is missing.
double shownValue(const QMBehavior& behavior, const QMBehaviorOptionDescription& option);
// Converts the shown value to the stored one, clamps it to the option's range, and writes it
// through the behavior's dictionary form. False (and nothing changed) for a value that is not a
// number or a menu tag the option does not offer.
bool setShownValue(QMBehavior& behavior, const QMBehaviorOptionDescription& option, double shown);
// The text of a Text option, and its change through the dictionary form (false for another kind).
QString shownText(const QMBehavior& behavior, const QMBehaviorOptionDescription& option);
bool setShownText(QMBehavior& behavior, const QMBehaviorOptionDescription& option, const QString& text);

double storedFromShown(const QMBehaviorOptionDescription& option, double shown);
double shownFromStored(const QMBehaviorOptionDescription& option, double stored);

// Shorthands for the behavior classes' tables.
QMBehaviorOptionDescription number(const QString& key, const QString& label, double minimum, double maximum,
    const QString& format = QStringLiteral("0.00"));
QMBehaviorOptionDescription integer(const QString& key, const QString& label, double minimum, double maximum);
// One part of a "{x,y,z}" (components 3) or "{a,b}" (components 2) text.
QMBehaviorOptionDescription part(const QString& key, int component, int components, const QString& label,
    double minimum, double maximum, const QString& format = QStringLiteral("0.00"));
QMBehaviorOptionDescription check(const QString& key, const QString& label, bool storedAsInteger = false);
QMBehaviorOptionDescription menu(
    const QString& key, const QString& label, const QList<QMBehaviorMenuItem>& items);
QMBehaviorOptionDescription colour(const QString& key, const QString& label);
QMBehaviorOptionDescription text(const QString& key, const QString& label, bool multiline);
QMBehaviorOptionDescriptions vector3(const QString& key, const QString& label, double minimum, double maximum,
    const QString& format = QStringLiteral("0.00"));

} // namespace QMBehaviorOptionValues
