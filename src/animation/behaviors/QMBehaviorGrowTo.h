#pragma once
// Scales each held picture by width, height and depth factors over the item, relative to its
// size when it joined.
#include "animation/QMBehavior.h"

class QMBehaviorGrowTo : public QMBehavior {
public:
    QMBehaviorGrowTo() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorGrowTo"); }
    QString title() const override { return QStringLiteral("Size"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // Factors for width (x), height (y) and depth (z).
    QMVector growTo() const { return m_growTo; }
    void setGrowTo(const QMVector& factors) { m_growTo = factors; }

private:
    QMVector m_growTo { 2, 1, 1 };
};
