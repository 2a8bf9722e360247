#pragma once
// The sample behavior plug-in "Swirl": every held object circles its start position, in the
// plane of x and y, with the options radius and turns. The circle's radius grows from 0 over
// the first tenth of an object's run and shrinks back over the last tenth, so objects leave
// their places and come back to them without a jump.
#include "animation/behaviors/QMBehaviorPluginInterface.h"

#include <QPointer>
#include <QWidget>

class QDoubleSpinBox;

class QMSwirlPlugin : public QMBehaviorPluginInterface {
public:
    QMSwirlPlugin() = default;
    ~QMSwirlPlugin() override;

    void setPluginController(QMBehaviorPluginController* controller) override { m_controller = controller; }
    void initWithDictionary(const QVariantMap& dictionary) override; // "Radius", "Turns"
    QVariantMap encodedDictionary() const override;
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    QString title() const override { return QStringLiteral("Swirl"); }
    QObject* optionsView() override;
    void showBehaviorOptions() override;
    void animateObjects(const QMOpenGLObjectList& objects, int time) override;

private:
    void optionsEdited();

    QMBehaviorPluginController* m_controller = nullptr;
    double m_radius = 1.0;
    double m_turns = 1.0;
    QPointer<QWidget> m_panel; // made on first request, owned here
    QDoubleSpinBox* m_radiusField = nullptr;
    QDoubleSpinBox* m_turnsField = nullptr;
};
