#pragma once
// Gathers the held pictures at one point of the shape, slightly staggered in depth.
#include "animation/QMBehavior.h"

class QMBehaviorMoveTo : public QMBehavior {
public:
    QMBehaviorMoveTo() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorMoveTo"); }
    QString title() const override { return QStringLiteral("Move To Point"); }
    int behaviorType() const override { return 201; }
    bool supportsSeizePoints() const override { return true; }
    bool selectedItemIndicator(QMSelectedItemIdicatorType& indicator) override;

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // The point chosen in the panel's 3-D selector; posts "QMBehaviorOptionsDidChange".
    void selector3DDidChange(const QMVector& point);

    QMVector moveTo() const { return m_moveTo; }
    void setMoveTo(const QMVector& point) { m_moveTo = point; }

private:
    QMVector m_moveTo { 1, 1, 1 };
};
