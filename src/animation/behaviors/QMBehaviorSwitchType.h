#pragma once
// Changes each held picture's shape (square, sphere, cube) by switching, shrinking and growing,
// or blending, and optionally morphs its size factors to suit the new shape.
#include "animation/QMBehavior.h"

class QMBehaviorSwitchType : public QMBehavior {
public:
    QMBehaviorSwitchType() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorSwitchType"); }
    QString title() const override { return QStringLiteral("Texture Type"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    bool supportsSeizePoints() const override { return true; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    enum Transformation { Switch = 0, ShrinkAndGrow = 1, Blend = 2 };

    // 1 square, 2 sphere, 3 cube.
    int newType() const { return m_newType; }
    void setNewType(int type) { m_newType = type; }
    int transformation() const { return m_transformation; }
    void setTransformation(int transformation) { m_transformation = transformation; }
    // 1 adjusts the size factors to the new shape, 0 keeps them.
    int sizeAdjustment() const { return m_sizeAdjustment; }
    void setSizeAdjustment(int adjustment) { m_sizeAdjustment = adjustment; }

private:
    void adjustSize(QMOpenGLObject& object, int index, float progress);
    void changeShape(QMOpenGLObject& object, int index, int time, float progress);

    int m_newType = 3;
    int m_transformation = Blend;
    int m_sizeAdjustment = 1;
};
