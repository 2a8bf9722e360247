#pragma once
// Turns a container group like Rotate Container, but in equal steps with rests between them.
#include "animation/behaviors/QMBehaviorRotate.h"

class QMBehaviorRotateStep : public QMBehaviorRotate {
public:
    QMBehaviorRotateStep() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorRotateStep"); }
    QString title() const override { return QStringLiteral("Rotate Container in Steps"); }

    // Below 2 there is no rest to place: the item is one continuous turn.
    int steps() const { return m_steps; }
    void setSteps(int steps) { m_steps = steps; }
    // The fraction of the item taken by all rests together (shown in percent).
    float pause() const { return m_pause; }
    void setPause(float pause) { m_pause = pause; }

    // The fraction of the rotation reached after a fraction x of the item.
    float steppedProgress(float x) const;

protected:
    float rotationProgress(int time) const override;

private:
    int m_steps = 2;
    float m_pause = 0.25f;
};
