#include "document/QMDemoProject.h"

#include "animation/QMBehaviorRegistry.h"
#include "document/QMDocument.h"
#include "geometry/QMCommonMethods.h"

#include <initializer_list>

namespace {

struct SeizeCurve {
    std::initializer_list<QMSeizePoint> points;
};

Dictionary track(int layers, uint32_t shapeLayers, const QStringList& titles)
{
    return Dictionary { { QStringLiteral("NumberOfLayers"), qint64(layers) },
        { QStringLiteral("LayerTypes"), qint64(shapeLayers) },
        { QStringLiteral("LayerActive"), qint64((1u << layers) - 1) },
        { QStringLiteral("LayerTitles"), QVariant(titles).toList() } };
}

QString vector(float x, float y, float z)
{
    return QMStringFrom3Float(x, y, z);
}

class Builder {
public:
    explicit Builder(QMTimeLineController& timeline)
        : m_timeline(timeline)
    {
    }

    void media(int trackIndex, std::shared_ptr<QMAnimationGroup> item)
    {
        item->setTrack(trackIndex);
        item->setLayer(0);
        add(std::move(item));
    }

    // A behavior item; its options are keys of the behavior's file form.
    void behavior(int trackIndex, int layer, int x, int width, const QString& className,
        const Dictionary& options, SeizeCurve curve = {})
    {
        std::unique_ptr<QMBehavior> behavior = QMBehaviorRegistry().create(className);
        if (!behavior) {
            m_ok = false;
            return;
        }
        behavior->initWithDictionary(options);
        // Seize times are relative to a duration; it is set first so adding keeps them.
        behavior->setDuration(width);
        int index = 0;
        for (const QMSeizePoint& point : curve.points)
            behavior->insertSeizePoint(point, index++);
        auto item = std::make_shared<QMAnimationGroup>(QRectF(x, 0, width, 31));
        if (behavior->behaviorType() == QMBehaviorTypeContainer)
            item->setLayerBehavior(std::move(behavior));
        else
            item->setBehavior(std::move(behavior));
        item->setTrack(trackIndex);
        item->setLayer(layer);
        add(std::move(item));
    }

    bool ok() const { return m_ok; }

private:
    void add(std::shared_ptr<QMAnimationGroup> item)
    {
        if (!m_timeline.addAnimation(std::move(item)))
            m_ok = false;
    }

    QMTimeLineController& m_timeline;
    bool m_ok = true;
};

} // namespace

bool QMDemoProject::build(QMDocument& document)
{
    QMTimeLineController& timeline = document.timeLineController();
    if (!timeline.items().empty())
        return false;

    // Photos: container 1 (layer 1) with two animation layers, container 2 (layer 4) with two.
    const QString animation = QStringLiteral("Animation Layer");
    timeline.leftTimeLineView()->setTrackInfo(
        { track(7, (1u << 1) | (1u << 4),
              { QStringLiteral("Demo Photos"), QStringLiteral("Row"), animation, animation,
                  QStringLiteral("Ring"), animation, animation }),
            track(2, 0, { QStringLiteral("Camera"), animation }),
            track(2, 0, { QStringLiteral("Light 1"), animation }) });
    timeline.updateTimeLineHeight();

    Builder b(timeline);
    auto photos = std::make_shared<QMAnimationGroup>(QRectF(0, 0, duration, 23));
    photos->setMediaDemos(numberOfDemoPhotos);
    b.media(0, photos);
    auto camera = std::make_shared<QMAnimationGroup>(QRectF(0, 0, duration, 23));
    camera->setCamera();
    b.media(1, camera);
    auto light = std::make_shared<QMAnimationGroup>(QRectF(0, 0, duration, 23));
    light->setLightNumber(1);
    b.media(2, light);

    const int d = duration;
    // The row holds half the pictures throughout; the ring takes the rest as they arrive.
    b.behavior(0, 1, 0, d, QStringLiteral("QMBehaviorLayer"), {}, { { { 0, 0.5f }, { float(d), 0.5f } } });
    b.behavior(0, 2, 0, 50, QStringLiteral("QMBehaviorLineup"), { { QStringLiteral("Distance"), 2.2 } });
    b.behavior(0, 2, 60, 90, QStringLiteral("QMBehaviorRotate"),
        { { QStringLiteral("Rotate"), vector(0, 360, 0) } });
    b.behavior(
        0, 3, 20, 60, QStringLiteral("QMBehaviorAngle"), { { QStringLiteral("Angle"), vector(360, 0, 0) } });
    b.behavior(0, 3, 90, 50, QStringLiteral("QMBehaviorMoveOneByOne"),
        { { QStringLiteral("Move"), vector(0, 3, -4) } });

    b.behavior(
        0, 4, 0, d, QStringLiteral("QMBehaviorLayer"), {}, { { { 0, 0 }, { 60, 1 }, { float(d), 1 } } });
    b.behavior(0, 5, 0, 70, QStringLiteral("QMBehaviorCylinder"), { { QStringLiteral("Axis"), qint64(1) } });
    b.behavior(0, 5, 100, 50, QStringLiteral("QMBehaviorExplosion"),
        { { QStringLiteral("Centre"), vector(0, -2, 0) } });
    b.behavior(
        0, 6, 30, 60, QStringLiteral("QMBehaviorMoveTo"), { { QStringLiteral("Move"), vector(0, -3, -2) } });
    b.behavior(0, 6, 110, 40, QStringLiteral("QMBehaviorTransparency"), { { QStringLiteral("Alpha"), 0.4 } });

    b.behavior(1, 1, 0, d, QStringLiteral("QMBehaviorCameraPosition"),
        { { QStringLiteral("Position"), vector(1, -1.5f, -7) } });
    // A light starts black; it warms up first so the photos are lit from the first second.
    b.behavior(2, 1, 0, 30, QStringLiteral("QMBehaviorLightColor"),
        { { QStringLiteral("Light"), vector(1, 0.9f, 0.75f) } });
    b.behavior(2, 1, 30, d - 30, QStringLiteral("QMBehaviorLightPosition"),
        { { QStringLiteral("Position"), vector(-8, 6, 18) } });

    timeline.setPlayhead(0);
    document.undoManager().removeAllActions();
    return b.ok();
}
