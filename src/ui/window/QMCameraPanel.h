#pragma once
// The floating camera panel of a document window: the position picker, the x and y angle sliders,
// the coordinate-system switch and the reset button. It only shows values and reports the user's
// changes; the window decides what they do to the camera (QMCameraPanelModel).
#include "ui/window/QMCameraPanelModel.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSlider;
class QM3DSelectorView;

class QMCameraPanel : public QDialog {
    Q_OBJECT
public:
    explicit QMCameraPanel(QWidget* parent = nullptr);

    void showValues(const QMCameraPanelModel::Values& values);
    QM3DSelectorView* position3DView() const { return m_cameraPanelPosition3DView; }
    QSlider* angleXSlider() const { return m_cameraPanelAngleXSlider; }
    QSlider* angleYSlider() const { return m_cameraPanelAngleYSlider; }
    QCheckBox* showCoordSwitch() const { return m_cameraPanelShowCoordSwitch; }
    QPushButton* resetButton() const { return m_resetButton; }

signals:
    // A control of the panel changed (by its tag); value is the slider's or the switch's state.
    void takeCameraValueFrom(int tag, float value);
    void selector3DDidChange(float x, float y, float z);
    void panelClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QM3DSelectorView* m_cameraPanelPosition3DView;
    QSlider* m_cameraPanelAngleXSlider;
    QSlider* m_cameraPanelAngleYSlider;
    QCheckBox* m_cameraPanelShowCoordSwitch;
    QPushButton* m_resetButton;
    bool m_showing = false;
};
