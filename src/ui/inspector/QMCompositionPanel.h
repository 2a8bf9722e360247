#pragma once
// The composition animation's option panel, generated from its controls: one row per input
// (label, then a colour well, a slider with its value field, a check box, a pop-up or a text
// field), separated by lines, and a button for the composition's debug information. Every edit
// is handed to the behavior at once; an edit is final on a release, a menu choice, a click, OK
// in the colour panel, or Return / leaving a field.
#include "animation/QMCompositionControls.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QMValueTextField;

class QMCompositionPanel : public QWidget {
    Q_OBJECT
public:
    // Slider positions per unit: as fine as the value field's two decimals.
    static constexpr double sliderScale = 100;

    // edit runs the behavior's change; the pane wraps it so that a final change closes the edit.
    using EditRunner = std::function<void(bool finalChange, const std::function<void()>& change)>;
    QMCompositionPanel(QMCompositionControls& controls, EditRunner edit, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    // The control of the row with this tag (QMColorWell, QSlider, QCheckBox, QComboBox or
    // QLineEdit) and a slider's value field.
    QWidget* control(int tag) const;
    QMValueTextField* valueField(int tag) const;
    QPushButton* debugButton() const { return m_debugButton; }
    // Shows the behavior's current values (after an undo, say), leaving a slider being dragged
    // and a field being typed in alone.
    void showValues();

private:
    struct Row {
        QWidget* control = nullptr;
        QMValueTextField* field = nullptr;
    };
    void change(int tag, const QVariant& value, bool finalChange);

    QMCompositionControls& m_controls;
    EditRunner m_edit;
    QLabel* m_title = nullptr;
    QPushButton* m_debugButton = nullptr;
    std::vector<Row> m_rows;
};
