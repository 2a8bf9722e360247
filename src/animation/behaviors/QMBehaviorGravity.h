#pragma once
// Lets the held pictures fall under gravity and bounce on a floor, keeping the given fraction of
// their speed at each bounce.
#include "animation/QMBehavior.h"

class QMBehaviorGravity : public QMBehavior {
public:
    QMBehaviorGravity() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorGravity"); }
    QString title() const override { return QStringLiteral("Gravity"); }
    int behaviorType() const override { return QMBehaviorTypeBasic; }
    bool supportsSeizePoints() const override { return true; }
    // Marks the floor: (0, ground, 0).
    bool selectedItemIndicator(QMSelectedItemIdicatorType& indicator) override;

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    float gravity() const { return m_gravity; } // thousandths of a unit per frame, per frame
    void setGravity(float gravity) { m_gravity = gravity; }
    float ground() const { return m_ground; } // height of the floor
    void setGround(float ground) { m_ground = ground; }
    float bounce() const { return m_bounce; } // fraction of the speed kept at a bounce
    void setBounce(float bounce) { m_bounce = bounce; }

private:
    float m_gravity = 25;
    float m_ground = -4.5f;
    float m_bounce = 1;
};
