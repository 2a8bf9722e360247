#pragma once
// "Texture Order": listed with its title and type, with no options and no effect on the scene.
#include "animation/QMBehavior.h"

class QMBehaviorOrder : public QMBehavior {
public:
    QMBehaviorOrder() = default;

    QString className() const override { return QStringLiteral("QMBehaviorOrder"); }
    QString title() const override { return QStringLiteral("Texture Order"); }
    int behaviorType() const override { return QMBehaviorTypeOrder; }

    // Changes nothing in any frame.
    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override;
    void animateObjects(const QMOpenGLObjectList& objects, int time) override;
};
