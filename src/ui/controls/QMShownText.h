#pragma once
// Labels whose text changes are read by screen readers as what they show: the text becomes the
// accessible name, and what the label is for stays as its description (and names it while empty).
#include <QString>

class QLabel;
class QAbstractButton;

// A label for changing text; role says what it is ("Version", "Track and layer").
void qmMakeShownTextLabel(QLabel& label, const QString& role);
// Shows text in a label made above and reads it out the same way.
void qmSetShownText(QLabel& label, const QString& text);
// A button whose title is a changing figure: named by its role followed by what it shows.
void qmSetShownTitle(QAbstractButton& button, const QString& role, const QString& title);
