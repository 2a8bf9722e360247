#pragma once
// Takes the held pictures to a point, keeps them there for the pause in the middle of their
// time, and brings them back to where they started.
#include "animation/QMBehavior.h"

class QMBehaviorMoveToBack : public QMBehavior {
public:
    QMBehaviorMoveToBack() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorMoveToBack"); }
    QString title() const override { return QStringLiteral("Move To Point And Back"); }
    int behaviorType() const override { return 201; }
    bool supportsSeizePoints() const override { return true; }
    bool selectedItemIndicator(QMSelectedItemIdicatorType& indicator) override;

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // The point chosen in the panel's 3-D selector; posts "QMBehaviorOptionsDidChange".
    void selector3DDidChange(const QMVector& point);

    QMVector moveTo() const { return m_moveTo; }
    void setMoveTo(const QMVector& point) { m_moveTo = point; }
    float pause() const { return m_pause; } // fraction of the object's time spent at the point
    void setPause(float pause) { m_pause = pause; }

private:
    QMVector m_moveTo { 1, 1, 1 };
    float m_pause = 0.5f;
};
