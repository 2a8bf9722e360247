#pragma once
// The container behavior: it marks a shape layer, and its seize curve decides how many of the
// remaining pictures the container holds. It changes no object itself.
#include "animation/QMBehavior.h"

class QMBehaviorLayer : public QMBehavior {
public:
    QMBehaviorLayer() = default;

    QString className() const override;
    QString title() const override;
    int behaviorType() const override { return QMBehaviorTypeContainer; }
    bool supportsSeizePoints() const override { return true; }
};
