// Timeline items: kinds, frames, the file form, and the item queries of the timeline.
#include "TrackTestFakes.h"

#include "animation/QMBehaviorRegistry.h"
#include "foundation/NotificationCenter.h"
#include "show/QMItemQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A behavior class of the tests' own, made by name through the registry.
class NamedTestBehavior : public QMBehavior {
public:
    // Must equal the name registered below: the file form stores this string, and loading looks
    // the class up by it.
    QString className() const override { return QStringLiteral("QMTestBehaviorForGroups"); }
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
};

void registerTestBehavior()
{
    // The result is ignored, since more than one test calls this in the same process and the name
    // may already be registered.
    QMBehaviorRegistry().registerClass(
        QStringLiteral("QMTestBehaviorForGroups"), [] { return std::make_unique<NamedTestBehavior>(); });
}

// The row comes from track and layer alone; y stays 0 for all items made here.
std::shared_ptr<QMAnimationGroup> item(int track, int layer, double x, double width)
{
    auto group = std::make_shared<QMAnimationGroup>(QRectF(x, 0, width, 31));
    group->setTrack(track);
    group->setLayer(layer);
    return group;
}

// Each case gives an item a behavior, sets a frame with a height that fits no row, and checks
// which height and duration come out.
TEST(AnimationGroup, SetFrameFixesHeightAndDuration)
{
    struct Case {
        const char* name;
        int layer;
        bool container;
        double width;
        double height;
        int duration; // -1: left alone
    };
    // The duration drops the fraction, so a width of 99.9 gives 99 and not 100. A container has
    // the low height of layer 0, yet its duration follows the width as for other behaviors. On
    // layer 0 the duration is not touched.
    const Case cases[] = {
        { "behavior on layer 2", 2, false, 99.9, 31, 99 },
        { "container", 1, true, 40, 23, 40 },
        { "layer 0", 0, false, 99.9, 23, -1 },
    };
    for (const Case& c : cases) {
        QMAnimationGroup group(QRectF(5, 6, 7, 8));
        // The constructor takes the rectangle as given; only setFrame corrects the height.
        EXPECT_EQ(group.frame(), QRectF(5, 6, 7, 8)) << c.name;
        group.setLayer(c.layer);
        auto behavior = std::make_unique<QMBehavior>();
        // A marker value that none of the widths would produce, so a duration left alone can be
        // told from one that was written.
        behavior->setDuration(12);
        if (c.container)
            group.setLayerBehavior(std::move(behavior));
        else
            group.setBehavior(std::move(behavior));
        group.setFrame(QRectF(10, 100, c.width, 77));
        EXPECT_EQ(group.frame(), QRectF(10, 100, c.width, c.height)) << c.name;
        EXPECT_EQ(group.behavior()->duration(), c.duration < 0 ? 12 : c.duration) << c.name;
    }
}

TEST(AnimationGroup, KindSetters)
{
    QMAnimationGroup group;
    EXPECT_EQ(group.animationType(), 0);
    group.setTypeLayer();
    EXPECT_EQ(group.animationType(), 101);
    EXPECT_EQ(group.behavior(), nullptr);
    group.setMediaDemos(12);
    EXPECT_EQ(group.animationType(), 503);
    EXPECT_EQ(group.numberOfDemoPhotos(), 12);
    // Only 1 to 4 are lights. A refused number must leave the item as it was, here still a demo
    // item with type 503 and light number 0.
    for (int rejected : { 0, 5, -1 })
        EXPECT_FALSE(group.setLightNumber(rejected));
    EXPECT_EQ(group.animationType(), 503);
    EXPECT_EQ(group.lightNumber(), 0);
    // The type encodes the light: numbers 1 to 4 give types 601 to 604.
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(group.setLightNumber(n));
        EXPECT_EQ(group.animationType(), 600 + n);
        EXPECT_EQ(group.lightNumber(), n);
    }
    group.addConflictRange(10, 5);
    group.addConflictRange(40, 2);
    EXPECT_EQ(group.conflictRanges(), (QStringList { "{10, 5}", "{40, 2}" }));
    group.clearConflictRanges();
    EXPECT_TRUE(group.conflictRanges().isEmpty());
}

TEST(AnimationGroup, RectangleText)
{
    EXPECT_EQ(QMStringFromRect(QRectF(120, 0, 50, 31)), "{{120, 0}, {50, 31}}");
    EXPECT_EQ(QMStringFromRect(QRectF(1.5, -2, 99.9, 23)), "{{1.5, -2}, {99.9, 23}}");
    EXPECT_EQ(QMRectFromString("{{1.5, -2}, {99.9, 23}}"), QRectF(1.5, -2, 99.9, 23));
    // Numbers that are missing read as 0: two numbers fill the origin and leave the size empty.
    // Text without numbers gives an empty rectangle.
    EXPECT_EQ(QMRectFromString("{{4, 5}"), QRectF(4, 5, 0, 0));
    EXPECT_EQ(QMRectFromString("nonsense"), QRectF());
}

TEST(AnimationGroup, MediaItemDictionaryRoundTrip)
{
    QMAnimationGroup original(QRectF(0, 24, 800, 23));
    original.setTrack(2);
    original.setMediaFilenames({ "/p/a.jpg", "/p/b.mov" });
    original.setBorderTitle("Oak");
    original.setLocked(true);
    const Dictionary d = original.encodedDictionary();
    EXPECT_EQ(d.value("Type").toInt(), 502);
    EXPECT_EQ(d.value("Frame").toString(), "{{0, 24}, {800, 23}}");
    // Keys that do not apply to the item are left out altogether, not written with empty values.
    EXPECT_FALSE(d.contains("Behavior"));
    EXPECT_FALSE(d.contains("MediaAlbumName"));
    EXPECT_FALSE(d.contains("MediaLightNumber"));
    EXPECT_FALSE(d.contains("MediaDemoPhotos"));

    QMAnimationGroup copy;
    ASSERT_TRUE(copy.initWithDictionary(d, false));
    // Comparing the two dictionaries covers all encoded keys at once; the getters after it check
    // that the values also reached the item.
    EXPECT_EQ(copy.encodedDictionary(), d);
    EXPECT_EQ(copy.mediaFilenames(), original.mediaFilenames());
    EXPECT_TRUE(copy.isLocked());

    // The border title reads as none when its key is missing; absent other keys leave fields.
    Dictionary partial = d;
    // copy still holds "Oak" and track 2 from the first load. That is what makes the difference
    // visible: the title is cleared and the track stays 2.
    partial.remove("BorderTitle");
    partial.remove("Track");
    ASSERT_TRUE(copy.initWithDictionary(partial, false));
    EXPECT_TRUE(copy.borderTitle().isNull());
    EXPECT_EQ(copy.track(), 2);
}

TEST(AnimationGroup, BehaviorItemsAreMadeByClassName)
{
    registerTestBehavior();
    QMAnimationGroup original(QRectF(30, 80, 60, 31));
    original.setLayer(1);
    auto behavior = std::make_unique<NamedTestBehavior>();
    behavior->setSmoothType(1);
    original.setBehavior(std::move(behavior));
    Dictionary d = original.encodedDictionary();
    // Media keys must have no effect on an item that has a behavior, so this name may not turn up
    // in the copy.
    d.insert("MediaAlbumName", "ignored");

    QMAnimationGroup copy;
    ASSERT_TRUE(copy.initWithDictionary(d, false));
    ASSERT_NE(copy.behavior(), nullptr);
    EXPECT_EQ(copy.behavior()->className(), "QMTestBehaviorForGroups");
    EXPECT_EQ(copy.behavior()->smoothType(), 1);
    // The duration matches the width of the frame, 60, as it does after setFrame.
    EXPECT_EQ(copy.behavior()->duration(), 60);
    EXPECT_TRUE(copy.iPhotoAlbumName().isNull());

    // A living item keeps its behavior and lets it re-read its keys.
    QMBehavior* kept = copy.behavior();
    Dictionary changed = d;
    Dictionary behaviorKeys = d.value("Behavior").toMap();
    behaviorKeys.insert("SmoothType", 2);
    // A name that cannot be made shows that the class is not looked up when the item already has a
    // behavior; otherwise this load would fail like those in the next test.
    behaviorKeys.insert("Class", "QMNoSuchBehavior");
    changed.insert("Behavior", behaviorKeys);
    changed.insert("Frame", "{{30, 80}, {90, 31}}");
    ASSERT_TRUE(copy.initWithDictionary(changed, false));
    // Compares addresses: the same object must survive, since others may hold a pointer to it.
    EXPECT_EQ(copy.behavior(), kept);
    EXPECT_EQ(kept->smoothType(), 2);
    EXPECT_EQ(kept->duration(), 90);
}

TEST(AnimationGroup, ItemsWhoseBehaviorCannotBeMadeAreRefusedUntouched)
{
    registerTestBehavior();
    // With this name registered, the third case cannot fail merely because the class is unknown.
    // The result is kept so that the test later unregisters only what it added itself.
    const bool registered = QMBehaviorRegistry().registerClass(
        "QMBehaviorComposition", [] { return std::make_unique<NamedTestBehavior>(); });
    // No class name, an unknown one, and one that is registered but accepted only when the second
    // argument is true.
    const Dictionary behaviors[] = {
        Dictionary { { "SmoothType", 1 } },
        Dictionary { { "Class", "QMNoSuchBehavior" } },
        Dictionary { { "Class", "QMBehaviorComposition" } },
    };
    for (const Dictionary& b : behaviors) {
        QMAnimationGroup group(QRectF(1, 2, 3, 4));
        EXPECT_FALSE(group.initWithDictionary({ { "Type", 201 }, { "Track", 4 }, { "Behavior", b } }, false));
        // Type 201 and track 4 were readable, yet neither may be taken over. The behavior has to
        // be settled before any field of the item is changed.
        EXPECT_EQ(group.animationType(), 0);
        EXPECT_EQ(group.track(), 0);
        EXPECT_EQ(group.behavior(), nullptr);
    }
    QMAnimationGroup group;
    // The same composition dictionary is accepted once the second argument is true.
    EXPECT_TRUE(group.initWithDictionary({ { "Type", 201 }, { "Behavior", behaviors[2] } }, true));
    EXPECT_NE(group.behavior(), nullptr);
    if (registered)
        QMBehaviorRegistry().unregisterClass("QMBehaviorComposition");
}

TEST(ItemQueries, IsEmptyAtTime)
{
    struct Case {
        double x;
        double width; // the item covers x .. x + width - 1
        bool empty;
    };
    // The query asks for frames 100 to 149. An item on 50 to 99 or from 150 on leaves them free;
    // one from 149 shares the last frame, and one on 90 to 100 shares the first.
    const Case cases[]
        = { { 50, 50, true }, { 150, 50, true }, { 149, 12, false }, { 90, 11, false }, { 100, 1, false } };
    for (const Case& c : cases) {
        // The second and third items fill exactly the queried frames, but on another layer and
        // another track. If the query ignored either number, no case would come out empty.
        QMAnimationGroupList items { item(0, 2, c.x, c.width), item(0, 3, 100, 50), item(1, 2, 100, 50) };
        EXPECT_EQ(QMItemQueries::isEmptyAtTime(items, 100, 50, 0, 2), c.empty) << c.x;
    }
}

TEST(ItemQueries, FindingItemsByRowAndKind)
{
    auto media = item(1, 0, 0, 900);
    media->setMediaDemos(3);
    auto camera = item(2, 0, 0, 900);
    camera->setCamera();
    auto light = item(3, 0, 0, 900);
    light->setLightNumber(4);
    auto a = item(1, 2, 10, 20);
    auto b = item(1, 2, 40, 20);
    // The two animations stand apart in the list, with the media item between them, because the
    // results are expected in list order.
    QMAnimationGroupList items { a, media, camera, light, b };

    EXPECT_EQ(
        QMItemQueries::itemsOfTrack(items, 1), (QMAnimationGroupPointers { a.get(), media.get(), b.get() }));
    EXPECT_EQ(QMItemQueries::itemsInLayer(items, 2, 1), (QMAnimationGroupPointers { a.get(), b.get() }));
    EXPECT_EQ(QMItemQueries::itemForTrackMedia(items, 1), media.get());
    EXPECT_EQ(QMItemQueries::itemForTrackMedia(items, 0), nullptr);
    EXPECT_EQ(QMItemQueries::itemForCamera(items), camera.get());
    EXPECT_EQ(QMItemQueries::itemForLight(items, 4), light.get());
    EXPECT_EQ(QMItemQueries::itemForLight(items, 1), nullptr);
    // Both ends of an item count.
    EXPECT_EQ(QMItemQueries::itemInLayer(items, 2, 1, 30), a.get());
    // Frame 35 lies in the gap: the first item ends at 30 and the second starts at 40.
    EXPECT_EQ(QMItemQueries::itemInLayer(items, 2, 1, 35), nullptr);
    EXPECT_EQ(QMItemQueries::itemInLayer(items, 2, 1, 40), b.get());

    EXPECT_FALSE(QMItemQueries::itemIntersectsWithOtherItem(items, *a));
    // The first item spans 10 to 30, so a start at 29 overlaps it by one.
    b->setFrame(QRectF(29, 0, 20, 31));
    EXPECT_TRUE(QMItemQueries::itemIntersectsWithOtherItem(items, *a));
    b->setFrame(QRectF(30, 0, 20, 31)); // touching is no overlap
    EXPECT_FALSE(QMItemQueries::itemIntersectsWithOtherItem(items, *a));
}

TEST(ItemQueries, AnimatedFramesAndContainerContents)
{
    NotificationCenter center;
    QMLeftTimeLineView tracks(center);
    // [row, shape, parameter, parameter, shape, parameter]
    tracks.setTrackInfo(
        { Dictionary { { "NumberOfLayers", 6 }, { "LayerTypes", 0b10010 }, { "LayerActive", 0b111111 } } });
    QMAnimationGroupList items;
    // Without items both ends are 0, so callers get a usable frame rather than an error.
    EXPECT_EQ(QMItemQueries::firstAnimatedFrame(items, tracks), 0);
    EXPECT_EQ(QMItemQueries::lastAnimatedFrame(items, tracks), 0);

    // Bits 1 and 4 are set in LayerTypes, which makes layers 1 and 4 container rows. Layers 2 and
    // 3 therefore belong to layer 1, and layer 5 belongs to layer 4.
    auto container = item(0, 1, 100, 100);
    container->setTypeLayer();
    auto onRightEnd = item(0, 2, 180, 40); // centre 200
    auto pastTheEnd = item(0, 3, 181, 40); // centre 201
    auto otherGroup = item(0, 5, 120, 10); // belongs to the container on layer 4
    auto media = item(0, 0, 0, 5000);
    items = { container, onRightEnd, pastTheEnd, otherGroup, media };

    // An item belongs by its centre, not by overlap. The container ends at 100 + 100 = 200: centre
    // 180 + 20 = 200 still counts, while 181 + 20 = 201 does not, although that item starts
    // inside.
    EXPECT_EQ(QMItemQueries::itemsBelongingToLayerItem(items, *container, tracks),
        QMAnimationGroupPointers { onRightEnd.get() });
    EXPECT_TRUE(QMItemQueries::itemsBelongingToLayerItem(items, *onRightEnd, tracks).empty());
    // Containers and the media row are not animations.
    EXPECT_EQ(QMItemQueries::firstAnimatedFrame(items, tracks), 120);
    // The last frame is one that is still covered: the item at 181 with width 40 ends before 221,
    // so 220 is its last.
    EXPECT_EQ(QMItemQueries::lastAnimatedFrame(items, tracks), 220);
}

} // namespace

// The whole frames of an item are exactly those its rectangle covers (x <= t < x + width),
// for whole and fractional ends alike, and nothing for an empty or reversed one.
TEST(AnimationGroup, WholeFramesAreThoseTheRectangleCovers)
{
    // Worked cases: 2.5 + 4 ends at 6.5 and covers 3 to 6, four frames. 0.1 + 0.8 falls between
    // two whole frames and covers none, while 12.999 + 0.002 is tiny but covers frame 13.
    const std::vector<std::pair<double, double>> spans { { 0, 10 }, { 3, 1 }, { 2.5, 4 }, { 2.5, 4.5 },
        { 0.1, 0.8 }, { -2.5, 5 }, { 7, 0 }, { 7, -3 }, { 12.999, 0.002 }, { 4, 10.25 } };
    for (const auto& [x, width] : spans) {
        const QMAnimationGroup group(QRectF(x, 0, width, 23));
        int first = 0;
        int count = 0;
        // Counts frame by frame as an independent answer to compare with. The loop has to reach
        // beyond both ends of all spans above, so a new span outside -10 to 40 needs wider bounds.
        for (int t = -10; t <= 40; ++t) {
            if (x <= t && t < x + width) {
                if (count == 0)
                    first = t;
                ++count;
            }
        }
        EXPECT_EQ(group.length(), count) << x << " + " << width;
        EXPECT_EQ(group.endFrame() - group.startFrame(), count) << x << " + " << width;
        // An empty span has no first frame, so its start is left unchecked; only the difference of
        // start and end must be 0.
        if (count > 0) {
            EXPECT_EQ(group.startFrame(), first) << x << " + " << width;
        }
    }
    // Numbers a damaged file may hold stay whole and harmless.
    const QMAnimationGroup undefined(QRectF(std::nan(""), 0, 5, 23));
    EXPECT_EQ(undefined.length(), 0);
    const QMAnimationGroup huge(QRectF(1e300, 0, 1e300, 23));
    // Converting a double outside the range of int is undefined in C++, so the value has to be
    // limited first. The test asks for a large positive start, not for an exact number.
    EXPECT_GT(huge.startFrame(), 1 << 28);
    EXPECT_EQ(huge.length(), 0);
}
