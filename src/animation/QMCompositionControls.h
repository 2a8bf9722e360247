#pragma once
// The generated option panel of a behavior whose options are discovered at run time (the
// composition animation, which lives in a loadable module): the controls as data, how an edit
// reaches the behavior, and its debug information. The inspector finds it on the behavior.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// One generated control of the option panel; the inspector builds the widget from it.
struct QMCompositionControl {
    enum class Kind { ColorWell, Slider, CheckBox, PopUp, TextField };
    QString key; // attribute key; the control's tag is its index in attributeTags
    int tag = 0;
    QString label;
    Kind kind = Kind::TextField;
    double minimum = 0; // sliders and pop-ups
    double maximum = 1;
    QStringList items; // pop-ups: titles, with itemTags their tags
    QList<int> itemTags;
    QVariant value; // colour: QList<float> of four; number: double; check box: bool; pop-up: tag; text
    static constexpr const char* valueFormat = "#,##0.00;0.00;-#,##0.00"; // the slider's value field
};

class QMCompositionControls {
public:
    virtual ~QMCompositionControls();

    // The panel's title line.
    virtual QString optionsTitle() const = 0;
    virtual const std::vector<QMCompositionControl>& controls() const = 0;
    // A control changed: its value is stored (numbers limited to the control's range) and the
    // stored text returned. finalChange posts "QMBehaviorOptionsDidFinalChange" (an edit is
    // complete), otherwise "QMBehaviorOptionsDidChange" (a slider still being dragged).
    virtual QString setControlValue(int tag, const QVariant& value, bool finalChange = true) = 0;
    // The "Quartz Composition Debug Info" alert.
    virtual void showRendererDebugInfo() = 0;
};
