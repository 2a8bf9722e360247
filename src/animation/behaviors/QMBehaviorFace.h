#pragma once
// Turns each held picture's facing in even steps towards one direction over the item.
#include "animation/QMBehavior.h"

class QMBehaviorFace : public QMBehavior {
public:
    QMBehaviorFace() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorFace"); }
    QString title() const override { return QStringLiteral("Face"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // The direction chosen in the panel's 3-D selector; posts "QMBehaviorOptionsDidChange".
    void selector3DDidChange(const QMVector& direction);

    QMVector face() const { return m_face; }
    void setFace(const QMVector& direction) { m_face = direction; }

private:
    QMVector m_face { 0, 0, 1 };
};
