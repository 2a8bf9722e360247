/*
 * Moves held objects on circles around their start positions and lets the user edit the radius and
 * turns. A dictionary or the panel's fields set these two numbers, and animateObjects reads them
 * on each call. An edit goes from the fields through optionsEdited to the controller;
 * showBehaviorOptions carries the numbers the other way. Each position is computed from the start
 * buffer and the time alone, so nothing accumulates between calls.
 */
#include "QMSwirlPlugin.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QMetaType>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

QM_BEHAVIOR_PLUGIN(QMSwirlPlugin)

namespace {

const QString radiusKey = QStringLiteral("Radius");
const QString turnsKey = QStringLiteral("Turns");

// Numbers only: a value of another kind (a damaged file) keeps the option.
void readNumber(const QVariantMap& d, const QString& key, double& value)
{
    // A missing key gives an invalid QVariant, which falls to the default case, so the option
    // keeps its present value, as it does for NaN or infinity.
    const QVariant v = d.value(key);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (const double x = v.toDouble(); std::isfinite(x))
            value = x;
        break;
    default:
        break;
    }
}

// Share of the radius at a progress: up over the first tenth, down over the last.
float envelope(float progress)
{
    // At progress 0.05 the share is 0.05 × 10 = 0.5; at 0.5 the product 5 is clamped to 1, the
    // full radius.
    return std::clamp(std::min(progress, 1.0f - progress) * 10.0f, 0.0f, 1.0f);
}

} // namespace

QMSwirlPlugin::~QMSwirlPlugin()
{
    // The inspector may have deleted the panel with its own widgets already.
    delete m_panel.data();
}

void QMSwirlPlugin::initWithDictionary(const QVariantMap& d)
{
    readNumber(d, radiusKey, m_radius);
    readNumber(d, turnsKey, m_turns);
}

QVariantMap QMSwirlPlugin::encodedDictionary() const
{
    return { { radiusKey, m_radius }, { turnsKey, m_turns } };
}

void QMSwirlPlugin::animateObjects(const QMOpenGLObjectList& objects, int time)
{
    if (!m_controller)
        return;
    const int n = static_cast<int>(objects.size());
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    for (int i = 0; i < n; ++i) {
        float start[3];
        if (!m_controller->isHeldObjectAtIndex(i) || !m_controller->getBuffer(1, i, start))
            continue;
        const float p = std::clamp(m_controller->relativeTimeOfObject(i, time), 0.0f, 1.0f);
        // Objects start at different places on their circles, so they do not move in step.
        const float angle = twoPi
            * (static_cast<float>(m_turns) * m_controller->smoothedTime(p)
                + static_cast<float>(i) / static_cast<float>(n));
        // The radius is 0 at both ends, so the angle offset causes no jump: of four objects,
        // object 1 runs a quarter turn ahead of object 0 but still begins and ends at its start
        // position.
        const float r = static_cast<float>(m_radius) * envelope(p);
        const float position[3]
            = { start[0] + r * std::cos(angle), start[1] + r * std::sin(angle), start[2] };
        m_controller->setPosition(position, i, objects);
    }
}

QObject* QMSwirlPlugin::optionsView()
{
    if (!m_panel) {
        m_panel = new QWidget;
        m_panel->setAccessibleName(QStringLiteral("Swirl options"));
        auto* form = new QFormLayout(m_panel);
        m_radiusField = new QDoubleSpinBox(m_panel);
        m_radiusField->setRange(0, 100);
        m_radiusField->setSingleStep(0.1);
        m_radiusField->setAccessibleName(QStringLiteral("Radius"));
        m_turnsField = new QDoubleSpinBox(m_panel);
        m_turnsField->setRange(-100, 100);
        m_turnsField->setSingleStep(0.5);
        m_turnsField->setAccessibleName(QStringLiteral("Turns"));
        form->addRow(QStringLiteral("Radius"), m_radiusField);
        form->addRow(QStringLiteral("Turns"), m_turnsField);
        showBehaviorOptions();
        QObject::connect(m_radiusField, &QDoubleSpinBox::valueChanged, m_panel, [this] { optionsEdited(); });
        QObject::connect(m_turnsField, &QDoubleSpinBox::valueChanged, m_panel, [this] { optionsEdited(); });
    }
    return m_panel;
}

void QMSwirlPlugin::showBehaviorOptions()
{
    // The fields die with the panel and their pointers are not reset, so m_panel, which becomes
    // null by itself, must be tested before they are used.
    if (!m_panel)
        return;
    // optionsEdited reads both fields, so an unblocked change of the radius field would copy the
    // old turns field over m_turns before the new value is shown.
    const QSignalBlocker radiusBlocker(m_radiusField);
    const QSignalBlocker turnsBlocker(m_turnsField);
    m_radiusField->setValue(m_radius);
    m_turnsField->setValue(m_turns);
}

void QMSwirlPlugin::optionsEdited()
{
    m_radius = m_radiusField->value();
    m_turns = m_turnsField->value();
    if (m_controller)
        m_controller->pluginOptionsDidChange(nullptr);
}
