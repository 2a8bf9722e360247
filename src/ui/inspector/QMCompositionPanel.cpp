/*
 * Builds a grid of widgets from a list of control descriptions and carries values both ways
 * between them. The constructor makes one row per description and stores it in m_rows; a user's
 * edit goes through change(), which hands it to the edit runner and then shows the number that was
 * stored. showValues() goes the other way and fills the widgets from the controls. Both directions
 * block widget signals while writing, so that a shown value does not come back as an edit. A
 * control's tag serves as its index in m_rows, so tags must run from 0 in list order.
 */
#include "ui/inspector/QMCompositionPanel.h"

#include "ui/controls/QMColorWell.h"
#include "ui/inspector/QMValueTextField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace {

// Rounds instead of truncating: 0.29 * 100 is slightly below 29 in a double, and a plain cast
// would give position 28.
int sliderPosition(double value)
{
    return static_cast<int>(std::lround(value * QMCompositionPanel::sliderScale));
}

// A value that does not hold exactly four floats, such as an unset one, shows as white.
QColor colourOf(const QVariant& value)
{
    const QList<float> rgba = value.value<QList<float>>();
    if (rgba.size() != 4)
        return Qt::white;
    return QColor::fromRgbF(rgba[0], rgba[1], rgba[2], rgba[3]);
}

QFrame* separator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

QMCompositionPanel::QMCompositionPanel(QMCompositionControls& controls, EditRunner edit, QWidget* parent)
    : QWidget(parent)
    , m_controls(controls)
    , m_edit(std::move(edit))
{
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(3);
    QFont labelFont = font();
    labelFont.setPointSizeF(11);

    m_title = new QLabel(controls.optionsTitle());
    m_title->setAccessibleName(QStringLiteral("Composition"));
    QFont titleFont = labelFont;
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    int row = 0;
    grid->addWidget(m_title, row++, 0, 1, 3);

    using Kind = QMCompositionControl::Kind;
    for (const QMCompositionControl& c : controls.controls()) {
        grid->addWidget(separator(), row++, 0, 1, 3);
        auto* label = new QLabel(c.label + QLatin1Char(':'));
        label->setFont(labelFont);
        // Long input names take two lines rather than pushing the controls out of the pane.
        label->setWordWrap(true);
        label->setMaximumWidth(84);
        grid->addWidget(label, row, 0, Qt::AlignVCenter);
        // The handlers below capture this copy of the tag, not the description, whose reference
        // ends with the loop pass.
        const int tag = c.tag;
        Row widgets;
        switch (c.kind) {
        case Kind::ColorWell: {
            auto* well = new QMColorWell;
            well->setColor(colourOf(c.value));
            connect(well, &QMColorWell::colorChanged, this, [this, tag](const QColor& colour, bool final) {
                const QList<float> rgba { float(colour.redF()), float(colour.greenF()), float(colour.blueF()),
                    float(colour.alphaF()) };
                change(tag, QVariant::fromValue(rgba), final);
            });
            grid->addWidget(well, row, 1, 1, 2, Qt::AlignLeft);
            widgets.control = well;
            break;
        }
        case Kind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal);
            // The limits may come in either order; QSlider would turn a range of 5 to 1 into 5 to
            // 5.
            const double low = std::min(c.minimum, c.maximum);
            const double high = std::max(c.minimum, c.maximum);
            slider->setRange(sliderPosition(low), sliderPosition(high));
            slider->setValue(sliderPosition(c.value.toDouble()));
            slider->setMinimumWidth(70);
            auto* field = new QMValueTextField;
            field->setFormat(QString::fromLatin1(QMCompositionControl::valueFormat));
            field->setRange(low, high);
            field->setValue(c.value.toDouble());
            field->setFixedWidth(58);
            field->setAccessibleName(c.label + QStringLiteral(" value"));
            // While the handle is held the edits are not final; a change by key or wheel is final
            // at once.
            connect(slider, &QSlider::valueChanged, this, [this, tag, slider, field](int position) {
                const double value = position / sliderScale;
                const QSignalBlocker block(field);
                field->setValue(value);
                change(tag, value, !slider->isSliderDown());
            });
            // Releasing the handle does not change the value, so it is sent once more as the final
            // one to end the drag's edit.
            connect(slider, &QSlider::sliderReleased, this,
                [this, tag, slider] { change(tag, slider->value() / sliderScale, true); });
            // The slider only follows, rounded to its nearest position; the field's own value is
            // what is handed on.
            connect(field, &QMValueTextField::valueAction, this,
                [this, tag, slider](QMValueTextField* f, bool completes) {
                    {
                        const QSignalBlocker block(slider);
                        slider->setValue(sliderPosition(f->value()));
                    }
                    change(tag, f->value(), completes);
                });
            grid->addWidget(slider, row, 1);
            grid->addWidget(field, row, 2);
            widgets = { slider, field };
            break;
        }
        case Kind::CheckBox: {
            auto* box = new QCheckBox;
            box->setChecked(c.value.toBool());
            connect(box, &QCheckBox::clicked, this, [this, tag](bool on) { change(tag, on, true); });
            grid->addWidget(box, row, 1, 1, 2);
            widgets.control = box;
            break;
        }
        case Kind::PopUp: {
            auto* popup = new QComboBox;
            // An entry without a tag of its own takes its position as tag: with itemTags { 5 },
            // three entries get 5, 1 and 2.
            for (int i = 0; i < c.items.size(); ++i)
                popup->addItem(c.items[i], c.itemTags.value(i, i));
            // findData gives -1 for a tag that is not in the list; the first entry is shown then.
            popup->setCurrentIndex(std::max(0, popup->findData(c.value.toInt())));
            connect(popup, &QComboBox::activated, this,
                [this, tag, popup](int index) { change(tag, popup->itemData(index).toInt(), true); });
            grid->addWidget(popup, row, 1, 1, 2);
            widgets.control = popup;
            break;
        }
        case Kind::TextField: {
            auto* field = new QLineEdit(c.value.toString());
            // editingFinished comes on Return and again when the field loses focus. Clearing the
            // modified flag keeps the second from sending the same text again.
            connect(field, &QLineEdit::editingFinished, this, [this, tag, field] {
                if (field->isModified())
                    change(tag, field->text(), true);
                field->setModified(false);
            });
            grid->addWidget(field, row, 1, 1, 2);
            widgets.control = field;
            break;
        }
        }
        widgets.control->setAccessibleName(c.label);
        widgets.control->setToolTip(c.label);
        m_rows.push_back(widgets);
        ++row;
    }
    grid->addWidget(separator(), row++, 0, 1, 3);
    m_debugButton = new QPushButton(QStringLiteral("Debug Info…"));
    m_debugButton->setAccessibleName(QStringLiteral("Composition debug information"));
    connect(m_debugButton, &QPushButton::clicked, this, [this] { m_controls.showRendererDebugInfo(); });
    grid->addWidget(m_debugButton, row, 0, 1, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
}

// Gives null for a negative tag or one past the last row.
QWidget* QMCompositionPanel::control(int tag) const
{
    return tag >= 0 && tag < int(m_rows.size()) ? m_rows[size_t(tag)].control : nullptr;
}

// Null also for a row that exists but has no slider.
QMValueTextField* QMCompositionPanel::valueField(int tag) const
{
    return tag >= 0 && tag < int(m_rows.size()) ? m_rows[size_t(tag)].field : nullptr;
}

// The casts below trust that each row still has the kind it was built with, so the controls must
// keep their order and kinds while the panel exists.
void QMCompositionPanel::showValues()
{
    using Kind = QMCompositionControl::Kind;
    const std::vector<QMCompositionControl>& controls = m_controls.controls();
    for (size_t i = 0; i < controls.size() && i < m_rows.size(); ++i) {
        const QMCompositionControl& c = controls[i];
        const Row& row = m_rows[i];
        const QSignalBlocker block(row.control);
        switch (c.kind) {
        case Kind::ColorWell:
            static_cast<QMColorWell*>(row.control)->setColor(colourOf(c.value));
            break;
        case Kind::Slider: {
            auto* slider = static_cast<QSlider*>(row.control);
            // The break leaves the switch, so neither half of the pair is touched: setting the
            // slider would pull the handle from under the pointer, and setting the field would
            // replace half-typed digits.
            if (slider->isSliderDown() || row.field->hasFocus())
                break;
            slider->setValue(sliderPosition(c.value.toDouble()));
            const QSignalBlocker blockField(row.field);
            row.field->setValue(c.value.toDouble());
            break;
        }
        case Kind::CheckBox:
            static_cast<QCheckBox*>(row.control)->setChecked(c.value.toBool());
            break;
        case Kind::PopUp: {
            auto* popup = static_cast<QComboBox*>(row.control);
            popup->setCurrentIndex(std::max(0, popup->findData(c.value.toInt())));
            break;
        }
        case Kind::TextField: {
            auto* field = static_cast<QLineEdit*>(row.control);
            if (!field->hasFocus())
                field->setText(c.value.toString());
            break;
        }
        }
    }
}

// Sends one edit, then brings a slider row into line with the stored number. The tag is not
// checked here, so it must be that of an existing row.
void QMCompositionPanel::change(int tag, const QVariant& value, bool finalChange)
{
    QString stored;
    // The runner has to call the lambda before it returns, because stored is a local captured by
    // reference. If the runner drops the edit, stored stays empty and the widgets are left as they
    // are.
    m_edit(finalChange, [&] { stored = m_controls.setControlValue(tag, value, finalChange); });
    // A number outside its range comes back limited: both controls show what was stored.
    const Row& row = m_rows[size_t(tag)];
    if (!row.field || stored.isEmpty())
        return;
    // A stored 1.25 puts the field at 1.25 and the slider at position 125.
    const double number = stored.toDouble();
    const QSignalBlocker blockField(row.field);
    row.field->setValue(number);
    auto* slider = static_cast<QSlider*>(row.control);
    const QSignalBlocker blockSlider(slider);
    slider->setValue(sliderPosition(number));
}
