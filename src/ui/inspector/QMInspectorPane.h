#pragma once
// The Inspector tab: the title line over a scroll view holding the panel for the timeline's
// selection. A behavior's panel is generated from its option descriptions, followed by the shared
// timing and face panels; the media panel offers the picture frames. The decisions are the
// inspector model's; this widget mirrors its state and hands it every control change.
#include "document/QMInspectorController.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QGridLayout;
class QMFramingEditor;
class NotificationCenter;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QSlider;
class QMCompositionPanel;
class QMDisclosureBox;
class QMSessionDocument;
class QMTimeLineController;
class QMValueTextField;

class QMInspectorPane : public QWidget {
    Q_OBJECT
public:
    QMFramingEditor* framingEditor() const { return m_framingEditor; }
    // The window's pane: the document's timeline and center, the frames of QMBorder's folders.
    explicit QMInspectorPane(QMSessionDocument& document, QWidget* parent = nullptr);
    QMInspectorPane(QMTimeLineController& timeline, NotificationCenter& center,
        const QStringList& borderFolders, QWidget* parent = nullptr);
    ~QMInspectorPane() override;

    QMInspectorController& controller() { return *m_controller; }
    // Rebuilds the pane for the timeline's selection (connect the timeline's inspector update).
    void updateInspector();

    QLabel* titleLabel() const { return m_title; }
    QLabel* trackInfoLabel() const { return m_trackInfo; }
    QComboBox* borderPopup() const { return m_borderPopup; }
    QComboBox* smoothPopup() const { return m_smoothPopup; }
    QSlider* speedSlider() const { return m_speedSlider; }
    QMValueTextField* speedField() const { return m_speedField; }
    QCheckBox* equalSpeedSwitch() const { return m_equalSpeedSwitch; }
    QComboBox* facePopup() const { return m_facePopup; }
    QSlider* faceFadeinSlider() const { return m_faceFadeinSlider; }
    QWidget* behaviorPanel() const { return m_behaviorPanel; }
    // The generated panel of a composition animation, or none.
    QMCompositionPanel* compositionPanel() const { return m_compositionPanel; }
    // The control of the behavior's option at index (slider, check box, pop-up or colour button)
    // and its value field for numbers.
    QWidget* optionControl(int index) const;
    QMValueTextField* optionField(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildTimingPanel();
    QWidget* buildFacePanel();
    void buildBehaviorPanel();
    void showState();
    void layoutPanels();
    void fitTextPanel(QWidget& panel, int viewportWidth);
    // Hands a plug-in's panel back to its plug-in (hidden, without parent).
    void releasePluginPanel();
    // Runs an action as a completed edit (a release, a key press, a menu choice).
    template <class Action> void completing(bool completes, Action action);

    std::unique_ptr<QMInspectorController> m_controller;
    bool m_completing = false;
    bool m_showing = false;

    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_document = nullptr;
    QWidget* m_emptyPanel = nullptr;
    QWidget* m_trackPanel = nullptr;
    QLabel* m_trackInfo = nullptr;
    QWidget* m_mediaPanel = nullptr;
    QLabel* m_mediaInfo = nullptr;
    QComboBox* m_borderPopup = nullptr;
    QPointer<QWidget> m_behaviorPanel;
    QPointer<QWidget> m_pluginPanel; // a plug-in's panel while shown here
    QMCompositionPanel* m_compositionPanel = nullptr;
    QMDisclosureBox* m_timingBox = nullptr;
    QComboBox* m_smoothPopup = nullptr;
    QSlider* m_speedSlider = nullptr;
    QMValueTextField* m_speedField = nullptr;
    QCheckBox* m_equalSpeedSwitch = nullptr;
    QMValueTextField* m_fadeinField = nullptr;
    QMValueTextField* m_fadeoutField = nullptr;
    QMDisclosureBox* m_faceBox = nullptr;
    QComboBox* m_facePopup = nullptr;
    QSlider* m_faceFadeinSlider = nullptr;
    QMValueTextField* m_faceFadeinField = nullptr;

    struct OptionWidgets {
        QWidget* control = nullptr;
        QMValueTextField* field = nullptr;
    };
    std::vector<OptionWidgets> m_optionWidgets;
    QMFramingEditor* m_framingEditor = nullptr; // on a pan and zoom's panel
    void addFramingEditor(QGridLayout& grid, int row);
    void showFramings();
};
