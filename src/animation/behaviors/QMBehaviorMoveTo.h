/*
 * Declares an animation with a single point as its option. The point is inherited state: loading,
 * encoding, the accessors and the frame step all work on the same m_point, and the class adds no
 * field of its own.
 */
#pragma once
// Gathers the held pictures at one point of the shape, slightly staggered in depth.
#include "animation/behaviors/QMPointOptionBehavior.h"

class QMBehaviorMoveTo : public QMPointOptionBehavior {
public:
    QMBehaviorMoveTo() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorMoveTo"); }
    QString title() const override { return QStringLiteral("Move To Point"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    QMVector moveTo() const { return m_point; }
    // Only stores the point; it posts no options change itself.
    void setMoveTo(const QMVector& point) { m_point = point; }
};
