#pragma once
// Fades each held picture from its opacity when it joined to a target opacity.
#include "animation/QMBehavior.h"

class QMBehaviorTransparency : public QMBehavior {
public:
    QMBehaviorTransparency() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorTransparency"); }
    QString title() const override { return QStringLiteral("Transparency"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // Target opacity, 0 to 1 (the panel shows 1 - alpha in percent).
    float alpha() const { return m_alpha; }
    void setAlpha(float alpha) { m_alpha = alpha; }

private:
    float m_alpha = 0.5f;
};
