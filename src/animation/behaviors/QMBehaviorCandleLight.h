#pragma once
// Makes a light track's light flicker in warm colours, changing every one to four frames. Draws
// from the process's seedable random source.
#include "animation/QMBehavior.h"

class QMBehaviorCandleLight : public QMBehavior {
public:
    QMBehaviorCandleLight() = default;

    QString className() const override { return QStringLiteral("QMBehaviorCandleLight"); }
    QString title() const override { return QStringLiteral("Candle Light"); }
    int behaviorType() const override { return QMBehaviorTypeLight; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // The panel's colour; not stored and not used by the flicker.
    float red() const { return m_red; }
    void setRed(float red) { m_red = red; }
    float green() const { return m_green; }
    void setGreen(float green) { m_green = green; }
    float blue() const { return m_blue; }
    void setBlue(float blue) { m_blue = blue; }

private:
    float m_red = 1;
    float m_green = 1;
    float m_blue = 1;
};
