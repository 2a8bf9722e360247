#pragma once
// Makes a light track's light flicker in warm colours, changing every one to four frames. Draws
// from the process's seedable random source.
#include "animation/QMBehavior.h"
#include "animation/behaviors/QMColourOption.h"

class QMBehaviorCandleLight : public QMBehavior, public QMColourOption {
public:
    QMBehaviorCandleLight() = default;

    QString className() const override { return QStringLiteral("QMBehaviorCandleLight"); }
    QString title() const override { return QStringLiteral("Candle Light"); }
    int behaviorType() const override { return QMBehaviorTypeLight; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // The colour option is the panel's; it is not stored and not used by the flicker.
};
