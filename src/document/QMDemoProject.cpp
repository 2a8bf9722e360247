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

    // Photos: one container holding every picture, with four animation layers below it.
    timeline.leftTimeLineView()->setTrackInfo(
        { track(6, 1u << 1,
              { QStringLiteral("Demo Photos"), QStringLiteral("Gallery"), QStringLiteral("Arrangement"),
                  QStringLiteral("Rotation"), QStringLiteral("Shape"), QStringLiteral("Motion") }),
            track(2, 0, { QStringLiteral("Camera"), QStringLiteral("Camera Move") }),
            track(
                3, 0, { QStringLiteral("Light 1"), QStringLiteral("Colour"), QStringLiteral("Position") }) });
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
    const QString wallDistance = QStringLiteral("{2.3, 1.9}");
    // The gallery holds every picture throughout.
    b.behavior(0, 1, 0, d, QStringLiteral("QMBehaviorLayer"), {}, { { { 0, 1 }, { float(d), 1 } } });
    // Arrangement: the stack opens into a wall, the wall bends into a ring, the ring settles back
    // into the wall.
    b.behavior(0, 2, 0, 30, QStringLiteral("QMBehaviorWall"),
        { { QStringLiteral("Columns"), qint64(5) }, { QStringLiteral("Distance"), wallDistance } });
    b.behavior(0, 2, 70, 45, QStringLiteral("QMBehaviorCylinder"),
        { { QStringLiteral("Axis"), qint64(1) }, { QStringLiteral("Radius"), 4.0 },
            { QStringLiteral("ObjectsPerRing"), qint64(10) }, { QStringLiteral("FaceType"), qint64(2) } });
    b.behavior(0, 2, 205, 35, QStringLiteral("QMBehaviorWall"),
        { { QStringLiteral("Columns"), qint64(5) }, { QStringLiteral("Distance"), wallDistance } });
    // Rotation: the ring turns once round, then every picture turns to face the front again.
    b.behavior(0, 3, 110, 95, QStringLiteral("QMBehaviorRotate"),
        { { QStringLiteral("Rotate"), vector(0, 360, 0) } });
    b.behavior(
        0, 3, 205, 35, QStringLiteral("QMBehaviorFace"), { { QStringLiteral("Face"), vector(0, 0, 1) } });
    // Shape change: the pictures become cubes while the ring turns, and squares again.
    b.behavior(
        0, 4, 130, 25, QStringLiteral("QMBehaviorSwitchType"), { { QStringLiteral("Type"), qint64(3) } });
    b.behavior(
        0, 4, 175, 25, QStringLiteral("QMBehaviorSwitchType"), { { QStringLiteral("Type"), qint64(1) } });
    // Motion: a wave runs through the wall, each picture stepping forward and back in turn.
    b.behavior(0, 5, 35, 17, QStringLiteral("QMBehaviorMoveOneByOne"),
        { { QStringLiteral("Move"), vector(0, 0, 1.5f) } });
    b.behavior(0, 5, 52, 17, QStringLiteral("QMBehaviorMoveOneByOne"),
        { { QStringLiteral("Move"), vector(0, 0, -1.5f) } });

    // The camera starts close to the pictures, draws back as they open into the wall, swings up over the ring
    // to look down on it while it turns, and comes back. Its angles turn the scene about the centre.
    b.behavior(1, 1, 0, 1, QStringLiteral("QMBehaviorCameraPosition"),
        { { QStringLiteral("Position"), vector(0, 0, -11) } });
    b.behavior(1, 1, 1, 29, QStringLiteral("QMBehaviorCameraPosition"),
        { { QStringLiteral("Position"), vector(0, 0, 4) } });
    b.behavior(1, 1, 70, 50, QStringLiteral("QMBehaviorCameraPosition"),
        { { QStringLiteral("Position"), vector(0, 0, 2) }, { QStringLiteral("Rotate"), vector(18, 0, 0) } });
    b.behavior(1, 1, 200, 40, QStringLiteral("QMBehaviorCameraPosition"),
        { { QStringLiteral("Position"), vector(0, 0, -2) },
            { QStringLiteral("Rotate"), vector(-18, 0, 0) } });
    // A light starts dark: it takes its colour in the first frame, then moves across the scene.
    b.behavior(2, 1, 0, 1, QStringLiteral("QMBehaviorLightColor"),
        { { QStringLiteral("Light"), vector(1, 0.95f, 0.85f) } });
    b.behavior(2, 2, 0, d, QStringLiteral("QMBehaviorLightPosition"),
        { { QStringLiteral("Position"), vector(-6, 5, 14) } });

    timeline.setPlayhead(0);
    document.undoManager().removeAllActions();
    return b.ok();
}
