#pragma once
// Turns a whole container group about its centre over the item, by reporting rotation changes
// of the group's shape; optionally keeps the pictures' own orientation while the shape turns.
#include "animation/QMBehavior.h"

class QMBehaviorRotate : public QMBehavior {
public:
    QMBehaviorRotate() = default;

    void initWithDictionary(const Dictionary& dictionary) override;
    Dictionary encodedDictionary() const override;
    QMBehaviorOptionDescriptions optionDescriptions() const override;
    QString className() const override { return QStringLiteral("QMBehaviorRotate"); }
    QString title() const override { return QStringLiteral("Rotate Container"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }

    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;

    // Degrees about x, y and z over the whole item.
    QMVector rotate() const { return m_rotate; }
    void setRotate(const QMVector& rotation) { m_rotate = rotation; }
    bool fixCentre() const { return m_fixCentre; }
    void setFixCentre(bool fix) { m_fixCentre = fix; }
    bool constantFace() const { return m_constantFace; }
    void setConstantFace(bool constant) { m_constantFace = constant; }

protected:
    // The fraction of the rotation due after frame time; the whole group turns together.
    virtual float rotationProgress(int time) const;

private:
    QMVector m_rotate { 0, 360, 0 };
    bool m_fixCentre = false;
    bool m_constantFace = false;
};
