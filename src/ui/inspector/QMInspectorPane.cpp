/*
 * Shows the options of the current selection and sends the user's edits to a
 * QMInspectorController. build() makes the fixed panels once, while buildBehaviorPanel() makes the
 * behavior's panel anew when another item is selected. Edits from the pane's own widgets run
 * through completing(), which sets the flag the controller reads through its completion test; the
 * controller's change handler is showState(), which writes the values back into the widgets and
 * then calls layoutPanels(). While showState() runs, m_showing makes completing() drop edits, so
 * writing a value cannot start one. A plug-in's panel is only borrowed and must be detached before
 * its parent is deleted.
 */
#include "ui/inspector/QMInspectorPane.h"

#include "animation/behaviors/QMBehaviorPanZoom.h"
#include "media/QMImageDecoder.h"
#include "ui/inspector/QMFramingEditor.h"

#include "animation/QMBehavior.h"
#include "document/QMSession.h"
#include "rendering/QMBorder.h"
#include "ui/controls/QMFlippedView.h"
#include "ui/controls/QMPlugin3DSelectorView.h"
#include "ui/controls/QMShownText.h"
#include "ui/inspector/QMCommitTextEdit.h"
#include "ui/inspector/QMCompositionPanel.h"
#include "ui/inspector/QMDisclosureBox.h"
#include "ui/inspector/QMValueTextField.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int panelWidth = 244; // the tab view is 270 wide, with room for a scroll bar
constexpr int fieldWidth = 60;

// Slider positions per unit of an option: as fine as the field's format steps.
double sliderScale(const QString& format)
{
    // With a step of 0.01 there are 100 positions per unit. The range, the written position and
    // the reading back must all use this one scale, or slider and field drift apart.
    return 1.0 / QMValueTextField::stepForFormat(format, !format.isEmpty());
}

// The range is in positions, not in units: 0 to 2.5 at a scale of 100 becomes 0 to 250. Whoever
// reads the slider divides by the same scale.
QSlider* makeSlider(double minimum, double maximum, double scale, const QString& name)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(
        static_cast<int>(std::lround(minimum * scale)), static_cast<int>(std::lround(maximum * scale)));
    slider->setAccessibleName(name);
    // Narrow enough to leave the longest label its whole width in the fixed panel.
    slider->setMinimumWidth(40);
    return slider;
}

QMValueTextField* makeField(double minimum, double maximum, const QString& format, const QString& name)
{
    auto* field = new QMValueTextField;
    field->setRange(minimum, maximum);
    field->setFormat(format);
    field->setAccessibleName(name);
    field->setFixedWidth(fieldWidth);
    return field;
}

// A control's name before it: the panel's fixed width is taken from the slider, never from the
// name, which stays whole.
QLabel* makeControlLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    return label;
}

QLabel* makeHeader(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(22, 2, 0, 2);
    return label;
}

// Moves the slider without valueChanged, whose handlers would otherwise send the shown value on as
// an edit. At scale 100 a value of 0.375 goes to position 38.
void setSliderQuietly(QSlider* slider, double value, double scale)
{
    const QSignalBlocker block(slider);
    slider->setValue(static_cast<int>(std::lround(value * scale)));
}

void setFieldQuietly(QMValueTextField* field, double value)
{
    const QSignalBlocker block(field);
    field->setValue(value);
}

} // namespace

QMInspectorPane::QMInspectorPane(QMSessionDocument& document, QWidget* parent)
    : QMInspectorPane(
        document.timeLineController(), document.notificationCenter(), QMBorder::borderFolders(), parent)
{
}

// The order matters: showState() uses widgets that build() makes without testing for them, so the
// first update of the controller has to come last.
QMInspectorPane::QMInspectorPane(QMTimeLineController& timeline, NotificationCenter& center,
    const QStringList& borderFolders, QWidget* parent)
    : QWidget(parent)
    , m_controller(std::make_unique<QMInspectorController>(timeline, center, borderFolders))
{
    setAccessibleName(QStringLiteral("Inspector"));
    m_controller->setEditCompletionTest([this] { return m_completing; });
    m_controller->setChangeHandler([this] { showState(); });
    build();
    updateInspector();
}

QMInspectorPane::~QMInspectorPane()
{
    // The plug-in keeps its panel; as a child of m_document it would be deleted along with the
    // pane.
    releasePluginPanel();
}

// Runs an edit with m_completing set to whether it ends the stretch of editing. A slider drag
// makes a series of calls with false and one with true on release. The old flag is put back
// afterwards, so a nested call does not change the state for the rest of the outer one.
template <class Action> void QMInspectorPane::completing(bool completes, Action action)
{
    // A widget that is only being filled by showState() must not edit the document.
    if (m_showing)
        return;
    const bool was = m_completing;
    m_completing = completes;
    action();
    m_completing = was;
}

void QMInspectorPane::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    m_title = new QLabel;
    m_title->setAlignment(Qt::AlignCenter);
    qmMakeShownTextLabel(*m_title, QStringLiteral("Inspector title"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);

    m_scroll = new QScrollArea;
    m_scroll->setAccessibleName(QStringLiteral("Inspector panels"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panels are children of this view without a layout; layoutPanels() sets their geometry
    // and the view's size.
    m_document = new QMFlippedView;
    m_scroll->setWidget(m_document);
    // The scroll area must not resize the view itself, or it would override the size that
    // layoutPanels() computes.
    m_scroll->setWidgetResizable(false);
    // eventFilter() lays the panels out again when the viewport changes its size, for instance as
    // a vertical scroll bar appears.
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);

    m_emptyPanel = new QWidget(m_document);
    m_emptyPanel->setFixedSize(panelWidth, 40);

    m_trackPanel = new QWidget(m_document);
    auto* trackLayout = new QVBoxLayout(m_trackPanel);
    m_trackInfo = new QLabel;
    qmMakeShownTextLabel(*m_trackInfo, QStringLiteral("Track and layer"));
    m_trackInfo->setAlignment(Qt::AlignCenter);
    m_trackInfo->setWordWrap(true);
    trackLayout->addWidget(m_trackInfo);

    m_mediaPanel = new QWidget(m_document);
    auto* mediaLayout = new QFormLayout(m_mediaPanel);
    m_borderPopup = new QComboBox;
    m_borderPopup->setAccessibleName(QStringLiteral("Picture frame"));
    mediaLayout->addRow(QStringLiteral("Frame:"), m_borderPopup);
    m_mediaInfo = new QLabel;
    m_mediaInfo->setAccessibleName(QStringLiteral("Media information"));
    mediaLayout->addRow(m_mediaInfo);
    // activated comes only from the user, not from setCurrentIndex(). The entry's index is sent,
    // so the pop-up has to keep the order of borderMenuTitles().
    connect(m_borderPopup, &QComboBox::activated, this, [this](int index) {
        completing(true, [&] {
            m_controller->inspectorMediaOptionDidChange(QMInspectorController::BorderMenuTag, index);
        });
    });

    m_timingBox = new QMDisclosureBox(makeHeader(QStringLiteral("Timing")), buildTimingPanel(), m_document);
    // Folding changes the box's height, and what lies below it has to move.
    m_timingBox->setDelegate([this](QMDisclosureBox*) { layoutPanels(); });
    m_faceBox = new QMDisclosureBox(makeHeader(QStringLiteral("Facing")), buildFacePanel(), m_document);
    m_faceBox->setDelegate([this](QMDisclosureBox*) { layoutPanels(); });
}

QWidget* QMInspectorPane::buildTimingPanel()
{
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    m_smoothPopup = new QComboBox;
    m_smoothPopup->setAccessibleName(QStringLiteral("Smoothing"));
    for (const QMBehaviorMenuItem& item : QMInspectorController::smoothMenuItems())
        m_smoothPopup->addItem(item.title, item.tag);
    grid->addWidget(makeControlLabel(QStringLiteral("Smooth:")), 0, 0);
    grid->addWidget(m_smoothPopup, 0, 1, 1, 2);
    connect(m_smoothPopup, &QComboBox::activated, this, [this](int index) {
        completing(true, [&] {
            m_controller->inspectorShapeOptionDidChange(
                QMInspectorController::SmoothMenuTag, m_smoothPopup->itemData(index).toInt());
        });
    });

    m_speedSlider = makeSlider(1, 100, 1, QStringLiteral("Speed"));
    m_speedField = makeField(1, 100, QStringLiteral("0"), QStringLiteral("Speed value"));
    grid->addWidget(makeControlLabel(QStringLiteral("Speed:")), 1, 0);
    grid->addWidget(m_speedSlider, 1, 1);
    grid->addWidget(m_speedField, 1, 2);
    // While the handle is held the edit stays open. Keys and the wheel change the value with the
    // handle up and so complete it at once.
    connect(m_speedSlider, &QSlider::valueChanged, this, [this](int value) {
        setFieldQuietly(m_speedField, value);
        completing(!m_speedSlider->isSliderDown(), [&] {
            m_controller->inspectorShapeOptionDidChange(QMInspectorController::SpeedSliderTag, value);
        });
    });
    // The last valueChanged of a drag arrived with the handle down. The same value is sent again
    // here to complete the edit.
    connect(m_speedSlider, &QSlider::sliderReleased, this, [this] {
        completing(true, [&] {
            m_controller->inspectorShapeOptionDidChange(
                QMInspectorController::SpeedSliderTag, m_speedSlider->value());
        });
    });
    // The slider follows in whole steps while the field's own value is sent, under the field's
    // tag.
    connect(
        m_speedField, &QMValueTextField::valueAction, this, [this](QMValueTextField* field, bool completes) {
            setSliderQuietly(m_speedSlider, field->value(), 1);
            completing(completes, [&] {
                m_controller->inspectorShapeOptionDidChange(
                    QMInspectorController::SpeedFieldTag, field->value());
            });
        });

    m_equalSpeedSwitch = new QCheckBox(QStringLiteral("Individual durations"));
    m_equalSpeedSwitch->setAccessibleName(QStringLiteral("Individual durations"));
    // Under the names and the controls both: beside the names alone it would narrow them.
    grid->addWidget(m_equalSpeedSwitch, 2, 0, 1, 3);
    connect(m_equalSpeedSwitch, &QCheckBox::clicked, this, [this](bool on) {
        completing(true, [&] {
            m_controller->inspectorShapeOptionDidChange(
                QMInspectorController::EqualSpeedSwitchTag, on ? 1 : 0);
        });
    });

    // Fades are shown; they are edited on the timeline.
    m_fadeinField = makeField(0, 1e6, QStringLiteral("0"), QStringLiteral("Fade in"));
    m_fadeoutField = makeField(0, 1e6, QStringLiteral("0"), QStringLiteral("Fade out"));
    m_fadeinField->setReadOnly(true);
    m_fadeoutField->setReadOnly(true);
    grid->addWidget(makeControlLabel(QStringLiteral("Fade in / out:")), 3, 0);
    auto* fades = new QHBoxLayout;
    fades->addWidget(m_fadeinField);
    fades->addWidget(m_fadeoutField);
    fades->addStretch();
    grid->addLayout(fades, 3, 1, 1, 2);
    panel->setFixedWidth(panelWidth);
    return panel;
}

QWidget* QMInspectorPane::buildFacePanel()
{
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    m_facePopup = new QComboBox;
    m_facePopup->setAccessibleName(QStringLiteral("Facing"));
    grid->addWidget(makeControlLabel(QStringLiteral("Face:")), 0, 0);
    grid->addWidget(m_facePopup, 0, 1, 1, 2);
    // Here the index itself is the value, in step with the titles that showState() fills in; no
    // tags are kept.
    connect(m_facePopup, &QComboBox::activated, this, [this](int index) {
        completing(true,
            [&] { m_controller->inspectorFaceOptionDidChange(QMInspectorController::FaceMenuTag, index); });
    });
    m_faceFadeinSlider = makeSlider(0, 100, 1, QStringLiteral("Facing fade-in"));
    m_faceFadeinField = makeField(0, 100, QStringLiteral("0"), QStringLiteral("Facing fade-in value"));
    grid->addWidget(makeControlLabel(QStringLiteral("Fade in:")), 1, 0);
    grid->addWidget(m_faceFadeinSlider, 1, 1);
    grid->addWidget(m_faceFadeinField, 1, 2);
    connect(m_faceFadeinSlider, &QSlider::valueChanged, this, [this](int value) {
        setFieldQuietly(m_faceFadeinField, value);
        completing(!m_faceFadeinSlider->isSliderDown(), [&] {
            m_controller->inspectorFaceOptionDidChange(QMInspectorController::FaceFadeinSliderTag, value);
        });
    });
    connect(m_faceFadeinSlider, &QSlider::sliderReleased, this, [this] {
        completing(true, [&] {
            m_controller->inspectorFaceOptionDidChange(
                QMInspectorController::FaceFadeinSliderTag, m_faceFadeinSlider->value());
        });
    });
    connect(m_faceFadeinField, &QMValueTextField::valueAction, this,
        [this](QMValueTextField* field, bool completes) {
            setSliderQuietly(m_faceFadeinSlider, field->value(), 1);
            completing(completes, [&] {
                m_controller->inspectorFaceOptionDidChange(
                    QMInspectorController::FaceFadeinFieldTag, field->value());
            });
        });
    panel->setFixedWidth(panelWidth);
    return panel;
}

// Replaces the behavior's panel by one of three kinds: the plug-in's own widget, a panel made for
// a composition's controls, or a grid made from the option descriptions. For any other selection
// it only clears the old one.
void QMInspectorPane::buildBehaviorPanel()
{
    // This comes before the delete: it detaches a borrowed panel and clears m_behaviorPanel, so
    // the delete below reaches only panels made here.
    releasePluginPanel();
    delete m_behaviorPanel;
    m_behaviorPanel = nullptr;
    // These pointers led to the panel just deleted or to its children.
    m_compositionPanel = nullptr;
    m_optionWidgets.clear();
    m_framingEditor = nullptr;
    if (m_controller->panel() != QMInspectorPanel::Behavior)
        return;
    // A plug-in's own panel, which the plug-in keeps.
    if (auto* panel = qobject_cast<QWidget*>(m_controller->behavior()->optionsView())) {
        m_pluginPanel = panel;
        // Changing the parent hides a widget; layoutPanels() shows it again.
        panel->setParent(m_document);
        QMPlugin3DSelectorView::attachToPanel(panel);
        // The plug-in reports its edits itself; a release or a key press completes them.
        for (QWidget* w : panel->findChildren<QWidget*>())
            w->installEventFilter(this);
        panel->adjustSize();
        m_behaviorPanel = panel;
        return;
    }
    // The panel keeps a reference to these controls, so it must not outlive the behavior.
    if (auto* generated = dynamic_cast<QMCompositionControls*>(m_controller->behavior())) {
        m_compositionPanel = new QMCompositionPanel(
            *generated,
            [this](
                bool finalChange, const std::function<void()>& change) { completing(finalChange, change); },
            m_document);
        m_behaviorPanel = m_compositionPanel;
        m_behaviorPanel->setAccessibleName(m_controller->title() + QStringLiteral(" options"));
        m_behaviorPanel->setFixedWidth(panelWidth);
        return;
    }
    m_behaviorPanel = new QWidget(m_document);
    m_behaviorPanel->setAccessibleName(m_controller->title() + QStringLiteral(" options"));
    auto* grid = new QGridLayout(m_behaviorPanel);
    const QMBehaviorOptionDescriptions& options = m_controller->options();
    using Kind = QMBehaviorOptionDescription::Kind;
    // The loop index is at once the grid row, the index into m_optionWidgets and the number under
    // which the controller takes the option's edits. The handlers capture it rather than the
    // option, whose reference ends with the loop pass.
    for (int i = 0; i < options.size(); ++i) {
        const QMBehaviorOptionDescription& option = options[i];
        OptionWidgets widgets;
        if (option.kind != Kind::Check)
            grid->addWidget(makeControlLabel(option.label + QLatin1Char(':')), i, 0);
        switch (option.kind) {
        case Kind::Number: {
            // The handlers capture this scale, so a position of 37 at scale 100 reads back as
            // 0.37.
            const double scale = sliderScale(option.format);
            QSlider* slider = makeSlider(option.minimum, option.maximum, scale, option.label);
            QMValueTextField* field = makeField(
                option.minimum, option.maximum, option.format, option.label + QStringLiteral(" value"));
            grid->addWidget(slider, i, 1);
            grid->addWidget(field, i, 2);
            connect(slider, &QSlider::valueChanged, this, [this, i, slider, field, scale](int position) {
                const double value = position / scale;
                setFieldQuietly(field, value);
                completing(!slider->isSliderDown(), [&] { m_controller->behaviorOptionDidChange(i, value); });
            });
            connect(slider, &QSlider::sliderReleased, this, [this, i, slider, scale] {
                completing(true, [&] { m_controller->behaviorOptionDidChange(i, slider->value() / scale); });
            });
            // With a scale of 10, a field value of 0.25 puts the slider at 3, yet 0.25 is what is
            // sent.
            connect(field, &QMValueTextField::valueAction, this,
                [this, i, slider, scale](QMValueTextField* f, bool completes) {
                    setSliderQuietly(slider, f->value(), scale);
                    completing(completes, [&] { m_controller->behaviorOptionDidChange(i, f->value()); });
                });
            widgets = { slider, field };
            break;
        }
        case Kind::Check: {
            auto* box = new QCheckBox(option.label);
            box->setAccessibleName(option.label);
            grid->addWidget(box, i, 1, 1, 2);
            connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
                completing(true, [&] { m_controller->behaviorOptionDidChange(i, on ? 1 : 0); });
            });
            widgets = { box, nullptr };
            break;
        }
        case Kind::Menu: {
            auto* popup = new QComboBox;
            // Its entries may be longer than the panel leaves beside the name: they are shortened.
            popup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            popup->setMinimumContentsLength(8);
            popup->setAccessibleName(option.label);
            for (const QMBehaviorMenuItem& item : option.menuItems)
                popup->addItem(item.title, item.tag);
            grid->addWidget(popup, i, 1, 1, 2);
            // The tag stored with the entry is sent, not its index; showState() finds the entry by
            // the same tag.
            connect(popup, &QComboBox::activated, this, [this, i, popup](int index) {
                completing(
                    true, [&] { m_controller->behaviorOptionDidChange(i, popup->itemData(index).toInt()); });
            });
            widgets = { popup, nullptr };
            break;
        }
        case Kind::Colour: {
            auto* well = new QPushButton;
            well->setAccessibleName(option.label);
            well->setFixedSize(48, 22);
            grid->addWidget(well, i, 1, 1, 2, Qt::AlignLeft);
            // The current colour is read when the button is clicked, so the dialog opens with the
            // value of that moment. Only red, green and blue are passed on.
            connect(well, &QPushButton::clicked, this, [this, i] {
                const QColor current
                    = QColor::fromRgbF(static_cast<float>(m_controller->behaviorColourPart(i, 0)),
                        static_cast<float>(m_controller->behaviorColourPart(i, 1)),
                        static_cast<float>(m_controller->behaviorColourPart(i, 2)));
                const QColor chosen = QColorDialog::getColor(current, this, QStringLiteral("Light Colour"));
                // Cancelling the dialog gives an invalid colour, and no edit is made.
                if (!chosen.isValid())
                    return;
                completing(true, [&] {
                    m_controller->behaviorColourDidChange(i, chosen.redF(), chosen.greenF(), chosen.blueF());
                });
                showState();
            });
            widgets = { well, nullptr };
            break;
        }
        case Kind::Text: {
            // The text goes in as one change when the field is left (or Return pressed), as a
            // user finishes typing it.
            if (option.multiline) {
                auto* edit = new QMCommitTextEdit;
                edit->setAccessibleName(option.label);
                // Tab leaves the field, and so commits changed text, instead of going into it.
                edit->setTabChangesFocus(true);
                // Four lines high plus 12 pixels; with a line spacing of 16 that is 76.
                edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
                grid->addWidget(edit, i, 1, 1, 2);
                connect(edit, &QMCommitTextEdit::committed, this, [this, i, edit] {
                    completing(true, [&] { m_controller->behaviorTextDidChange(i, edit->toPlainText()); });
                });
                widgets = { edit, nullptr };
            } else {
                auto* field = new QLineEdit;
                field->setAccessibleName(option.label);
                grid->addWidget(field, i, 1, 1, 2);
                connect(field, &QLineEdit::editingFinished, this, [this, i, field] {
                    completing(true, [&] { m_controller->behaviorTextDidChange(i, field->text()); });
                });
                widgets = { field, nullptr };
            }
            break;
        }
        }
        m_optionWidgets.push_back(widgets);
    }
    if (dynamic_cast<QMBehaviorPanZoom*>(m_controller->behavior()))
        addFramingEditor(*grid, int(options.size()));
    if (options.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No options"));
        none->setEnabled(false);
        grid->addWidget(none, 0, 0);
    }
    m_behaviorPanel->setFixedWidth(panelWidth);
}

// Serves two purposes: following the viewport's size, and finding out when an edit in a plug-in's
// panel is complete, since that panel's widgets are not connected to completing().
bool QMInspectorPane::eventFilter(QObject* watched, QEvent* event)
{
    // The text panels follow the pane's width: laid out again whenever it changes.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        layoutPanels();
        return QWidget::eventFilter(watched, event);
    }
    // A left release ends a drag or click; a key press counts as complete each time. The cast is
    // made only after the type test.
    const bool completes = (event->type() == QEvent::MouseButtonRelease
                               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        || event->type() == QEvent::KeyPress;
    // An event that arrives while another is being passed on goes its normal way, as does one from
    // outside the plug-in's panel.
    if (!completes || m_completing || !m_pluginPanel || !watched->isWidgetType()
        || !m_pluginPanel->isAncestorOf(static_cast<QWidget*>(watched)))
        return QWidget::eventFilter(watched, event);
    // Handled here, so the change the plug-in posts meanwhile counts as complete.
    m_completing = true;
    // Calling event() directly does not run event filters, so this function is not entered again
    // for the same call. The result is true because the event has now been delivered; false would
    // deliver it a second time.
    watched->event(event);
    m_completing = false;
    return true;
}

// Undoes what buildBehaviorPanel() did to a borrowed panel: filters off, hidden, without a parent.
// After that neither the pane nor m_document deletes it. Does nothing when no panel is held.
void QMInspectorPane::releasePluginPanel()
{
    if (!m_pluginPanel)
        return;
    for (QWidget* w : m_pluginPanel->findChildren<QWidget*>())
        w->removeEventFilter(this);
    m_pluginPanel->hide();
    m_pluginPanel->setParent(nullptr);
    // Otherwise buildBehaviorPanel() would go on to delete the plug-in's widget.
    if (m_behaviorPanel == m_pluginPanel)
        m_behaviorPanel = nullptr;
    m_pluginPanel = nullptr;
}

// Null for an index out of range, and for every index while a plug-in's or a composition's panel
// is shown, as those leave m_optionWidgets empty.
QWidget* QMInspectorPane::optionControl(int index) const
{
    return index >= 0 && index < static_cast<int>(m_optionWidgets.size())
        ? m_optionWidgets[size_t(index)].control
        : nullptr;
}

// Null also for an option that is not a number, as only those have a field.
QMValueTextField* QMInspectorPane::optionField(int index) const
{
    return index >= 0 && index < static_cast<int>(m_optionWidgets.size())
        ? m_optionWidgets[size_t(index)].field
        : nullptr;
}

void QMInspectorPane::updateInspector()
{
    m_controller->update();
}

// Brings the pane into line with the controller. The layout comes last, since new text or a new
// panel changes the sizes it works from. The timing and facing widgets are filled even when their
// boxes are to stay hidden.
void QMInspectorPane::showState()
{
    m_showing = true;
    const QMInspectorController& c = *m_controller;
    qmSetShownText(*m_title, c.title());
    qmSetShownText(*m_trackInfo, c.trackInfo());
    if (c.panel() == QMInspectorPanel::Media) {
        const QSignalBlocker block(m_borderPopup);
        const QStringList titles = c.borderMenuTitles();
        if (m_borderPopup->count() != titles.size()) {
            m_borderPopup->clear();
            m_borderPopup->addItems(titles);
        }
        m_borderPopup->setCurrentIndex(c.selectedBorderIndex());
        m_mediaInfo->clear();
    }
    // A new selection rebuilds the behavior's panel; a changed value only refreshes it.
    if (!m_behaviorPanel || m_behaviorPanel->property("item").value<void*>() != c.selectedItem()
        || c.panel() != QMInspectorPanel::Behavior) {
        // The panel carries a pointer to the item it was made for in its "item" property. For the
        // same item the widgets stay, and with them focus, caret and a drag in progress; a
        // different pointer, or a selection without a behavior, leads here.
        buildBehaviorPanel();
        if (m_behaviorPanel)
            m_behaviorPanel->setProperty("item", QVariant::fromValue<void*>(c.selectedItem()));
    }
    if (m_compositionPanel)
        m_compositionPanel->showValues();
    using Kind = QMBehaviorOptionDescription::Kind;
    for (int i = 0; i < static_cast<int>(m_optionWidgets.size()); ++i) {
        const QMBehaviorOptionDescription& option = c.options()[i];
        const OptionWidgets& w = m_optionWidgets[size_t(i)];
        const QSignalBlocker block(w.control);
        switch (option.kind) {
        case Kind::Number:
            setSliderQuietly(
                static_cast<QSlider*>(w.control), c.behaviorOptionValue(i), sliderScale(option.format));
            setFieldQuietly(w.field, c.behaviorOptionValue(i));
            break;
        case Kind::Check:
            static_cast<QCheckBox*>(w.control)->setChecked(c.behaviorOptionValue(i) != 0);
            break;
        case Kind::Menu: {
            auto* popup = static_cast<QComboBox*>(w.control);
            // An unknown tag gives -1, which leaves the pop-up with no entry chosen.
            popup->setCurrentIndex(popup->findData(static_cast<int>(c.behaviorOptionValue(i))));
            break;
        }
        case Kind::Colour: {
            const QColor colour = QColor::fromRgbF(static_cast<float>(c.behaviorColourPart(i, 0)),
                static_cast<float>(c.behaviorColourPart(i, 1)),
                static_cast<float>(c.behaviorColourPart(i, 2)));
            // The button's background serves as the swatch: parts 1, 0.5 and 0 give #ff8000.
            w.control->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
            break;
        }
        case Kind::Text: {
            const QString value = c.behaviorOptionText(i);
            // Setting equal text again would move the caret and clear the undo history, so only
            // different text is written.
            if (auto* edit = qobject_cast<QPlainTextEdit*>(w.control)) {
                if (edit->toPlainText() != value)
                    edit->setPlainText(value);
            } else if (auto* field = qobject_cast<QLineEdit*>(w.control)) {
                if (field->text() != value)
                    field->setText(value);
            }
            break;
        }
        }
    }
    showFramings();
    const QMInspectorTiming& t = c.timing();
    {
        const QSignalBlocker b1(m_smoothPopup);
        m_smoothPopup->setCurrentIndex(m_smoothPopup->findData(t.smoothType));
        setSliderQuietly(m_speedSlider, t.speed, 1);
        setFieldQuietly(m_speedField, t.speed);
        // Slider and field are two views of one value, so both are switched on and off together.
        m_speedSlider->setEnabled(t.speedEnabled);
        m_speedField->setEnabled(t.speedEnabled);
        const QSignalBlocker b2(m_equalSpeedSwitch);
        m_equalSpeedSwitch->setChecked(t.equalSpeed);
        m_equalSpeedSwitch->setEnabled(t.equalSpeedEnabled);
        setFieldQuietly(m_fadeinField, t.fadein);
        setFieldQuietly(m_fadeoutField, t.fadeout);
    }
    const QMInspectorFace& f = c.face();
    {
        const QSignalBlocker block(m_facePopup);
        if (m_facePopup->count() != f.menuTitles.size()) {
            m_facePopup->clear();
            m_facePopup->addItems(f.menuTitles);
        }
        m_facePopup->setCurrentIndex(f.selectedIndex);
        setSliderQuietly(m_faceFadeinSlider, f.fadein, 1);
        setFieldQuietly(m_faceFadeinField, f.fadein);
    }
    layoutPanels();
    m_showing = false;
}

// Settles the width first and then the height that wrapped text needs at that width. With a
// viewport of 260, a panel whose natural width is 300 gets 260 and wraps, while one of 150 stays
// at 150 unless its minimum is larger.
void QMInspectorPane::fitTextPanel(QWidget& panel, int viewportWidth)
{
    // As wide as its text unwrapped, at most the pane; lines wrap in what is left.
    int natural = panel.sizeHint().width();
    if (&panel == m_trackPanel) {
        // A word-wrapped label's size hint already assumes wrapped lines and can be too narrow, so
        // the width is taken from the text itself, with its margins and 2 pixels to spare.
        const QMargins margins = panel.layout()->contentsMargins();
        const int textWidth
            = m_trackInfo->fontMetrics().boundingRect(QRect(), 0, m_trackInfo->text()).width();
        natural = textWidth + margins.left() + margins.right() + 2 * m_trackInfo->margin() + 2;
    }
    // The viewport's width wins over the minimum, and 1 is the floor for a viewport without any
    // width.
    const int w = std::max(1, std::min(std::max(natural, panel.minimumSizeHint().width()), viewportWidth));
    QLayout* l = panel.layout();
    const int h = l && l->hasHeightForWidth() ? l->totalHeightForWidth(w) : panel.sizeHint().height();
    panel.resize(w, h);
}

// Shows the panel for the current selection, with the boxes the controller places, and sizes the
// scrolled view to hold them. It runs at the end of showState(), on folding a box and when the
// viewport is resized, so it works from the present state alone and may be repeated freely.
void QMInspectorPane::layoutPanels()
{
    const QMInspectorController& c = *m_controller;
    QWidget* panel = nullptr;
    switch (c.panel()) {
    case QMInspectorPanel::Empty:
        panel = m_emptyPanel;
        break;
    case QMInspectorPanel::Track:
        panel = m_trackPanel;
        break;
    case QMInspectorPanel::Media:
        panel = m_mediaPanel;
        break;
    case QMInspectorPanel::Behavior:
        panel = m_behaviorPanel;
        break;
    case QMInspectorPanel::None:
        break;
    }
    // All start hidden, so a box that gets no place below stays hidden.
    for (QWidget* w : { m_emptyPanel, m_trackPanel, m_mediaPanel, static_cast<QWidget*>(m_timingBox),
             static_cast<QWidget*>(m_faceBox) })
        w->setVisible(false);
    if (m_behaviorPanel)
        m_behaviorPanel->setVisible(panel == m_behaviorPanel);
    // A viewport 200 wide gives a text panel a view of 200, but a behavior's panel one of 252,
    // which is 244 and 8 more.
    const int viewportWidth = m_scroll->viewport()->width();
    const bool textPanel = panel == m_emptyPanel || panel == m_trackPanel || panel == m_mediaPanel;
    // A behavior's panel keeps its width (the pane scrolls); a text panel fits the pane.
    const int width = textPanel ? viewportWidth : std::max(viewportWidth, panelWidth + 8);
    if (!panel) {
        m_document->resize(width, 0);
        return;
    }
    panel->adjustSize();
    if (textPanel)
        fitTextPanel(*panel, viewportWidth);
    // The placement is worked out from these sizes, so each box must have its present height,
    // folded or open, beforehand.
    for (QMDisclosureBox* box : { m_timingBox, m_faceBox })
        box->resize(panelWidth, box->sizeHint().height());
    // For a behavior's panel the larger of hint and size counts in each direction: 230 by 120 and
    // 244 by 110 give 244 by 120.
    const QSize panelSize = textPanel ? panel->size() : panel->sizeHint().expandedTo(panel->size());
    const QMInspectorPlacement placement
        = c.positionSubviewsAndResizeToFit(width, panelSize, m_timingBox->size(), m_faceBox->size());
    panel->setGeometry(placement.panel.toRect());
    panel->setVisible(true);
    if (placement.timing) {
        m_timingBox->setGeometry(placement.timing->toRect());
        m_timingBox->setVisible(true);
    }
    if (placement.face) {
        m_faceBox->setGeometry(placement.face->toRect());
        m_faceBox->setVisible(true);
    }
    // The scroll area takes its scrolling range from this size.
    m_document->resize(width, static_cast<int>(placement.height));
}

// The pan and zoom's two framings on a thumbnail of its track's first picture: a drag is the
// same edit as the centre and zoom fields, one undo step when the drag ends.
void QMInspectorPane::addFramingEditor(QGridLayout& grid, int row)
{
    m_framingEditor = new QMFramingEditor;
    grid.addWidget(m_framingEditor, row, 0, 1, 3);
    // An empty path or a failed decode leaves the picture null, and the editor draws its neutral
    // field.
    const QString picture = m_controller->firstPictureOfSelectedTrack();
    if (!picture.isEmpty()) {
        // The callback gets a width and height and returns the size wanted, at most that of the
        // editor's size hint: 6000 by 4000 becomes 220 by 146.
        const std::optional<QMImage> image = QMImageDecoder::decodeFile(picture, [](int w, int h) {
            const QSize whole(w, h);
            return whole.scaled(QSize(220, 150), Qt::KeepAspectRatio);
        });
        // QImage only wraps the pixels, which belong to the local image, so copy() is needed for
        // the picture to live on after this block. The row length is given because QImage
        // otherwise expects rows padded to 4 bytes: at 219 pixels of RGB888 a row is 657 bytes,
        // not 660.
        if (image && image->isValid())
            m_framingEditor->setPicture(QImage(image->pixels.data(), image->width, image->height,
                image->width * image->bytesPerPixel(),
                image->hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                                            .copy());
    }
    connect(m_framingEditor, &QMFramingEditor::framingChanged, this,
        [this](bool end, const QMBehaviorPanZoom::Framing& framing, bool final) {
            // The editor speaks in framings and the controller in single options, so the options
            // are found by key; for the centre, component 0 takes the horizontal part and any
            // other the vertical one.
            const QMBehaviorOptionDescriptions& options = m_controller->options();
            const QString centre = end ? QStringLiteral("EndCentre") : QStringLiteral("StartCentre");
            const QString zoom = end ? QStringLiteral("EndZoom") : QStringLiteral("StartZoom");
            // The three values are one stretch of editing, completed (one undo step) by the last
            // when the drag has ended.
            std::vector<std::pair<int, double>> changes;
            for (int i = 0; i < options.size(); ++i) {
                if (options[i].key == centre)
                    changes.emplace_back(i, options[i].component == 0 ? framing.centreX : framing.centreY);
                else if (options[i].key == zoom)
                    changes.emplace_back(i, framing.zoom);
            }
            // With three entries at the end of a drag the flags are false, false, true; during the
            // drag all are false. The list is gathered first so that its last entry is known.
            for (std::size_t k = 0; k < changes.size(); ++k)
                completing(final && k + 1 == changes.size(),
                    [&] { m_controller->behaviorOptionDidChange(changes[k].first, changes[k].second); });
            // Puts the new numbers into the option fields and hands the stored framings back to
            // the editor. A drag goes on undisturbed, as setFramings() does not touch the editor's
            // drag state.
            showState();
        });
}

void QMInspectorPane::showFramings()
{
    const auto* pan = dynamic_cast<const QMBehaviorPanZoom*>(m_controller->behavior());
    // Both must hold: the editor exists only in a pan and zoom's panel, and the cast gives null
    // for any other behavior or none.
    if (!m_framingEditor || !pan)
        return;
    m_framingEditor->setFramings(pan->startFraming(), pan->endFraming());
    // Random framings give every picture its own: the fixed ones are not used then.
    m_framingEditor->setEnabled(!pan->randomFraming());
    m_framingEditor->setToolTip(pan->randomFraming()
            ? QStringLiteral("Turn off Random framing to choose the start and end windows")
            : QStringLiteral("Drag the green (start) or orange (end) window; the wheel over one zooms it"));
}
