#pragma once
// Moves every held picture by the same displacement over the item.
#include "animation/QMBehavior.h"

class QMBehaviorMoveOneByOne : public QMBehavior {
public:
    QMBehaviorMoveOneByOne() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorMoveOneByOne"); }
    QString title() const override { return QStringLiteral("Move By Distance"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // The displacement chosen in the panel's 3-D selector; posts "QMBehaviorOptionsDidChange".
    void selector3DDidChange(const QMVector& displacement);

    QMVector moveTo() const { return m_moveTo; } // a displacement
    void setMoveTo(const QMVector& displacement) { m_moveTo = displacement; }

private:
    QMVector m_moveTo { 1, 1, 1 };
};
