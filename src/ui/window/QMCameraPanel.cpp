/*
 * Lays out the position picker, two angle sliders, a switch and a reset button, and passes user
 * changes on as signals. Values come in through showValues, which raises m_showing while it writes
 * the sliders and the switch, so their handlers stay silent. The picker needs no such check,
 * because set3DSelection does not emit its change signal.
 */
#include "ui/window/QMCameraPanel.h"

#include "ui/window/QM3DSelectorView.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

QMCameraPanel::QMCameraPanel(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Camera"));
    setAccessibleName(QStringLiteral("Camera"));
    auto* layout = new QVBoxLayout(this);
    m_cameraPanelPosition3DView = new QM3DSelectorView(this);
    m_cameraPanelPosition3DView->setAccessibleName(QStringLiteral("Camera position"));
    layout->addWidget(m_cameraPanelPosition3DView);

    auto* form = new QFormLayout;
    auto makeSlider = [this](const QString& name) {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(-180, 180);
        slider->setAccessibleName(name);
        slider->setToolTip(name);
        return slider;
    };
    m_cameraPanelAngleXSlider = makeSlider(QStringLiteral("Angle X"));
    m_cameraPanelAngleYSlider = makeSlider(QStringLiteral("Angle Y"));
    form->addRow(QStringLiteral("Angle X"), m_cameraPanelAngleXSlider);
    form->addRow(QStringLiteral("Angle Y"), m_cameraPanelAngleYSlider);
    layout->addLayout(form);

    auto* row = new QHBoxLayout;
    m_cameraPanelShowCoordSwitch = new QCheckBox(QStringLiteral("Show coordinate system"), this);
    m_cameraPanelShowCoordSwitch->setAccessibleName(QStringLiteral("Show coordinate system"));
    m_resetButton = new QPushButton(QStringLiteral("Reset"), this);
    m_resetButton->setAccessibleName(QStringLiteral("Reset camera"));
    // Push buttons in a dialog are auto-default, so Enter typed in a number field could otherwise
    // press Reset.
    m_resetButton->setAutoDefault(false);
    row->addWidget(m_cameraPanelShowCoordSwitch);
    row->addStretch();
    row->addWidget(m_resetButton);
    layout->addLayout(row);

    // Without the check, showing an angle of 12.4 would set 12 and report it back as a user's
    // change.
    connect(m_cameraPanelAngleXSlider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_showing)
            emit takeCameraValueFrom(QMCameraPanelModel::AngleXSlider, float(v));
    });
    connect(m_cameraPanelAngleYSlider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_showing)
            emit takeCameraValueFrom(QMCameraPanelModel::AngleYSlider, float(v));
    });
    connect(m_cameraPanelShowCoordSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            emit takeCameraValueFrom(QMCameraPanelModel::CoordinateSwitch, on ? 1.0f : 0.0f);
    });
    // The reset tag makes no use of the value, so 0 is passed.
    connect(m_resetButton, &QPushButton::clicked, this,
        [this] { emit takeCameraValueFrom(QMCameraPanelModel::Reset, 0); });
    connect(m_cameraPanelPosition3DView, &QM3DSelectorView::selector3DDidChange, this, [this] {
        const auto p = m_cameraPanelPosition3DView->get3DSelection();
        emit selector3DDidChange(p[0], p[1], p[2]);
    });
}

void QMCameraPanel::showValues(const QMCameraPanelModel::Values& v)
{
    m_showing = true;
    m_cameraPanelPosition3DView->set3DSelection(v.x, v.y, v.z);
    // Rounded to a whole number and held to -180..180 by the slider; the caller's angle is not
    // changed.
    m_cameraPanelAngleXSlider->setValue(int(std::lround(v.angleXSlider)));
    m_cameraPanelAngleYSlider->setValue(int(std::lround(v.angleYSlider)));
    m_cameraPanelShowCoordSwitch->setChecked(v.showCoordinates);
    m_showing = false;
}

void QMCameraPanel::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

void QMCameraPanel::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Closing a visible dialog hides it too, so sending the signal here covers both ways without
    // announcing a close twice.
    emit panelClosed();
}
