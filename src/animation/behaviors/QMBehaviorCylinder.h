#pragma once
// Arranges the held pictures in rings around one axis through the group's centre, ring after
// ring along the axis, optionally turning them to face inwards or outwards.
#include "animation/behaviors/QMArrangementBehavior.h"

#include <vector>

class QMBehaviorCylinder : public QMArrangementBehavior {
public:
    QMBehaviorCylinder() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorCylinder"); }
    QString title() const override { return QStringLiteral("Cylinder"); }
    bool behaviorSupportsFadeinAndFadeOut() const override { return true; }
    // faceType 1 is inwards, 2 outwards, 0 leaves the facing alone.
    QStringList faceTypeOptions() const override
    {
        return { QStringLiteral("Inwards"), QStringLiteral("Outwards") };
    }

    // The place of object index among count objects, relative to the group's centre. Fewer than
    // one object per ring arranges as one.
    QMVector targetForObject(int index, int count) const override;

    int axis() const { return m_axis; } // 0 x, 1 y, 2 z
    void setAxis(int axis) { m_axis = axis; }
    int objectsPerRing() const { return m_objectsPerRing; }
    void setObjectsPerRing(int count) { m_objectsPerRing = count; }
    float radius() const { return m_radius; }
    void setRadius(float radius) { m_radius = radius; }
    float distance() const { return m_distance; } // between rings
    void setDistance(float distance) { m_distance = distance; }
    QMVector actualCentre() const { return m_actualCentre; }
    void setActualCentre(const QMVector& centre) { m_actualCentre = centre; }

protected:
    // Turns the picture along the ring plane when a face type is chosen.
    void didPlaceObject(int index, const QMOpenGLObjectList& objects, const QMVector& position,
        QMObjectChange& change) override;

private:
    // cos and sin of an index's angle round its ring: a function of the index and the objects
    // per ring only, so they are kept per index instead of computed for every object every frame.
    struct RingTurn {
        double cosine;
        double sine;
    };
    const RingTurn& ringTurn(int index, int perRing) const;
    mutable std::vector<RingTurn> m_ringTurns;
    mutable int m_ringTurnsPerRing = 0;
    mutable RingTurn m_uncachedTurn {};

    int m_axis = 2;
    int m_objectsPerRing = 8;
    float m_radius = 4;
    float m_distance = 3;
    QMVector m_actualCentre { 0, 0, 0 }; // kept with the options; nothing reads it
};
