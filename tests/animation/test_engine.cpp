/*
 * Runs the animation engine over small tracks of fake items and checks which objects each layer
 * group takes, how the layers' changes add up and how snapshots of earlier frames are used. A test
 * builds a Scene, adds items and calls animate, which brings the track to the given frame; it then
 * reads the objects' data, the track's timed data and the calls noted by the behaviors. Several
 * tests play the same show along two routes and compare the results exactly, because jumping,
 * resuming or dropping snapshots must not change a frame. Once frames have been played, an edited
 * item needs the track's snapshots dropped from that time on before the next animate.
 */
#include "AnimationTestFakes.h"

#include "animation/QMAnimationEngine.h"
#include "animation/QMBasicTrackModel.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

// One track of n picture objects with the given layers; items are added by the tests.
struct Scene {
    // Both masks have one bit per layer, with bit 0 for the track row. A set bit in layerTypes
    // makes a shape layer, which takes objects as a container; a clear one makes a parameter
    // layer. For example 0b01010 makes layers 1 and 3 shape layers.
    Scene(int numObjects, int numLayers, uint32_t layerTypes, uint32_t layerActive)
    {
        track = model.addTrack();
        for (int i = 0; i < numObjects; ++i)
            model.addObjectToTrack(
                track, std::make_unique<QMOpenGLObject>(QMObjectTypeSquare, 256.0f, nullptr));
        model.setNumLayersOfTrack(track, numLayers);
        model.setLayerTypesForTrack(track, layerTypes);
        model.setLayerActiveForTrack(track, layerActive);
        engine.setTrackModel(&model);
    }
    // Items count in the order they are added: on one layer, the first that covers a frame is
    // used. The behavior stays owned by the test and must live until the last animate. The
    // returned reference stays valid when more items are added, as the items are held by pointer.
    FakeItem& addItem(int layer, int x, int width, QMBehavior* behavior, int onTrack = 0)
    {
        ownedItems.push_back(std::make_unique<FakeItem>(onTrack, layer, x, width, behavior));
        items.push_back(ownedItems.back().get());
        return *ownedItems.back();
    }
    void animate(int time) { engine.animateGroups({}, items, time); }
    const QMOpenGLObjectList& objects() const { return model.openGLObjectsOfTrack(track); }
    QMOpenGLObjectDataType& data(int i) { return objects()[static_cast<size_t>(i)]->objectData(); }
    const QMTrackTimedData& timed() const { return model.trackTimedData(track); }

    QMBasicTrackModel model;
    QMAnimationEngine engine;
    int track = 0;
    // Owns the items; the list below holds plain pointers to them in the same order, as the engine
    // takes it.
    std::vector<std::unique_ptr<FakeItem>> ownedItems;
    QMAnimationItemList items;
};

// Compares with == and no tolerance: two runs that do the same steps in the same order must round
// alike.
void expectSameVector(const QMVector& a, const QMVector& b, const char* what)
{
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
    EXPECT_EQ(a.z, b.z) << what;
}

// Everything the engine changes, compared exactly.
void expectSameState(Scene& a, Scene& b)
{
    // Stops here on different counts, since the loop indexes both scenes by the size of the first.
    ASSERT_EQ(a.objects().size(), b.objects().size());
    for (size_t i = 0; i < a.objects().size(); ++i) {
        const QMOpenGLObjectDataType& x = a.data(static_cast<int>(i));
        const QMOpenGLObjectDataType& y = b.data(static_cast<int>(i));
        expectSameVector(x.localPosition, y.localPosition, "localPosition");
        expectSameVector(x.position, y.position, "position");
        expectSameVector(x.faceto, y.faceto, "faceto");
        expectSameVector(x.shapeCentre, y.shapeCentre, "shapeCentre");
        expectSameVector(x.shapeRotation, y.shapeRotation, "shapeRotation");
        expectSameVector(x.b1, y.b1, "b1");
        expectSameVector(x.b3, y.b3, "b3");
        EXPECT_EQ(x.hidden, y.hidden);
        EXPECT_EQ(x.seizeLayer, y.seizeLayer);
    }
    // Compares the whole record byte by byte, so new fields are covered without a change here. It
    // is stricter than the checks above: 0 and -0 count as different.
    EXPECT_EQ(std::memcmp(&a.timed(), &b.timed(), sizeof(QMTrackTimedData)), 0);
}

} // namespace

TEST(EngineTrack, OnlyTrackRowIsLeftAlone)
{
    // The track has a single layer, its own row, so there is no layer that could take objects,
    // although an item lies on the row.
    Scene scene(3, 1, 0, 0b1);
    MoveToTargetBehavior move({ 5, 5, 5 });
    scene.addItem(0, 0, 50, &move);
    const float p[3] = { 1, 2, 3 };
    scene.objects()[1]->setPosition(p);
    scene.objects()[1]->setHidden(true);
    QMTrackTimedData data {};
    QMAnimationEngine::resetTrackTimedData(data);
    // Calls the engine one level below animate, with timed data of the test's own. The position
    // and the hidden flag set above must survive, and fromObject stays -1, which stands for no
    // group.
    scene.engine.animateObjects(scene.objects(), scene.items, 0, data, 0);
    EXPECT_FLOAT_EQ(scene.data(1).localPosition.x, 1);
    EXPECT_TRUE(scene.data(1).hidden);
    EXPECT_FALSE(scene.data(0).hidden);
    EXPECT_EQ(scene.data(1).seizeLayer, -1);
    EXPECT_EQ(data.fromObject[0], -1);
    EXPECT_TRUE(move.calls.empty());
}

TEST(EngineTrack, NewTrackCentreDriftsFourPercent)
{
    for (bool withItem : { false, true }) {
        Scene scene(3, 2, 0, 0b11);
        MoveToTargetBehavior move({ 2, 0, 0 });
        if (withItem)
            scene.addItem(1, 0, 10, &move);
        // Follows the centre by hand: it starts at zero and goes 4 percent of the way to the
        // middle of the objects' bounding box on each frame.
        double centre[3] = { 0, 0, 0 };
        for (int t = 0; t <= 4; ++t) {
            scene.animate(t);
            const QMVector b = QMBehavior::centreOfOpenGLObjects(scene.objects(), 0, 2);
            const double box[3] = { b.x, b.y, b.z };
            // The step is computed in double and rounded to float after each frame. Keeping the
            // double from frame to frame would round differently, and the exact comparisons below
            // would fail.
            for (int a = 0; a < 3; ++a)
                centre[a] = static_cast<float>(centre[a] + (box[a] - centre[a]) * 0.04);
            EXPECT_EQ(scene.timed().centre[0].x, static_cast<float>(centre[0])) << t;
            EXPECT_EQ(scene.timed().centre[0].z, static_cast<float>(centre[2])) << t;
        }
        EXPECT_EQ(scene.timed().fromObject[0], 0);
        // The single group takes objects 0 … 2, and the -1 in the next slot marks it as unused.
        EXPECT_EQ(scene.timed().toObject[0], 2);
        EXPECT_EQ(scene.timed().fromObject[1], -1);
        if (!withItem) {
            // Without an item the box stands still at z = -0.02, and the remaining distance
            // shrinks by 0.96 per frame. Five frames, 0 … 4, leave 0.96^5 = 0.815 of it, so the
            // centre is at about -0.0037.
            EXPECT_NEAR(scene.timed().centre[0].z, -0.02 * (1 - std::pow(0.96, 5)), 1e-7);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(scene.data(i).hidden);
            EXPECT_EQ(scene.data(i).seizeLayer, 1);
            expectSameVector(scene.data(i).shapeCentre, scene.timed().centre[0], "shapeCentre");
        }
        if (withItem) {
            EXPECT_GT(scene.data(0).localPosition.x, 0.5f);
        }
    }
}

TEST(EngineGroups, ContainersTakeObjectsInOrder)
{
    // Layers: 0 track, 1 shape (level 0.5), 2 animation, 3 shape (level 1), 4 animation.
    Scene scene(10, 5, 0b01010, 0b11111);
    QMBehavior half;
    // Sets the container level to 0.5 from the item's first frame on. Of 10 objects, layer 1 then
    // takes 5, numbers 0 … 4.
    half.insertSeizePoint({ 0, 0.5f }, 0);
    QMBehavior all;
    MoveToTargetBehavior move({ 0, 3, 0 });
    scene.addItem(1, 0, 100, &half);
    scene.addItem(2, 0, 100, &move);
    scene.addItem(3, 0, 100, &all);
    scene.animate(3);

    // Level 1 of the second container asks for all 10 objects, but five are taken, so it gets the
    // rest, 5 … 9. The animation layer between the two containers belongs to the group opened
    // before it, by layer 1.
    EXPECT_EQ(scene.timed().fromObject[0], 0);
    EXPECT_EQ(scene.timed().toObject[0], 4);
    EXPECT_EQ(scene.timed().fromObject[1], 5);
    EXPECT_EQ(scene.timed().toObject[1], 9);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(scene.data(i).seizeLayer, i < 5 ? 1 : 3) << i;
        EXPECT_FALSE(scene.data(i).hidden) << i;
        // Only the first group's layers move its objects.
        if (i < 5) {
            EXPECT_GT(scene.data(i).localPosition.y, 0) << i;
        } else {
            EXPECT_EQ(scene.data(i).localPosition.y, 0) << i;
        }
    }
}

TEST(EngineGroups, ParameterLayerFirstLeavesContainerEmpty)
{
    // Layer 1 is a parameter layer with no container before it, so it opens a group of its own
    // that holds all objects, even without an item on it.
    Scene scene(10, 3, 0b100, 0b111);
    QMBehavior all;
    scene.addItem(2, 0, 100, &all);
    scene.animate(0);
    EXPECT_EQ(scene.timed().fromObject[0], 0);
    EXPECT_EQ(scene.timed().toObject[0], 9);
    // Nothing is left for the container on layer 2. Its range runs from 10 to 9, which is empty
    // but differs from the -1 of a group that does not exist; a loop from first to last runs zero
    // times.
    EXPECT_EQ(scene.timed().fromObject[1], 10);
    EXPECT_EQ(scene.timed().toObject[1], 9);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(scene.data(i).seizeLayer, 1);
}

TEST(EngineGroups, LevelsAboveOneStayInsideObjects)
{
    Scene scene(4, 3, 0b110, 0b111);
    QMBehavior over;
    // Level 3 of 4 objects would be 12. The range has to end at the last object, 3, or the engine
    // would reach past the list; the next container then gets the empty range 4 … 3.
    over.insertSeizePoint({ 0, 3 }, 0);
    QMBehavior all;
    scene.addItem(1, 0, 100, &over);
    scene.addItem(2, 0, 100, &all);
    scene.animate(0);
    EXPECT_EQ(scene.timed().toObject[0], 3);
    EXPECT_EQ(scene.timed().fromObject[1], 4);
    EXPECT_EQ(scene.timed().toObject[1], 3);
}

TEST(EngineGroups, InactiveLayers)
{
    // An inactive parameter layer contributes nothing.
    Scene params(2, 3, 0, 0b011);
    MoveToTargetBehavior active({ 1, 0, 0 });
    MoveToTargetBehavior inactive({ 0, 9, 0 });
    params.addItem(1, 0, 20, &active);
    params.addItem(2, 0, 20, &inactive);
    params.animate(5);
    // One call for each of the frames 0 … 5. The behavior on the inactive layer 2 is not called at
    // all.
    EXPECT_EQ(active.calls.size(), 6u);
    EXPECT_TRUE(inactive.calls.empty());
    EXPECT_EQ(params.data(0).localPosition.y, 0);

    // An inactive shape layer still seizes, but its objects stay hidden, like those no group takes.
    for (bool shapeActive : { false, true }) {
        Scene shapes(4, 2, 0b10, shapeActive ? 0b11 : 0b01);
        QMBehavior half;
        half.insertSeizePoint({ 0, 0.5f }, 0);
        shapes.addItem(1, 0, 20, &half);
        shapes.animate(2);
        EXPECT_EQ(shapes.timed().fromObject[0], 0);
        EXPECT_EQ(shapes.timed().toObject[0], 1);
        for (int i = 0; i < 4; ++i) {
            // Half of 4 objects are 0 and 1. They carry the layer's number whether or not it is
            // active, while 2 and 3 are taken by no group and keep -1.
            EXPECT_EQ(shapes.data(i).seizeLayer, i < 2 ? 1 : -1) << i;
            // An object shows if a group holds it and that group's shape layer is active, here
            // objects 0 and 1 in the second round.
            EXPECT_EQ(shapes.data(i).hidden, !(shapeActive && i < 2)) << i;
        }
    }
}

TEST(EngineGroups, OnlyFirstItemPerLayerAndVisibleTracks)
{
    Scene scene(2, 2, 0, 0b11);
    // This track has an object and an item, so being invisible is what keeps its behavior from
    // running.
    const int hidden = scene.model.addTrack();
    scene.model.addObjectToTrack(hidden, std::make_unique<QMOpenGLObject>());
    scene.model.setTrackVisible(hidden, false);
    MoveToTargetBehavior first({ 1, 0, 0 });
    MoveToTargetBehavior second({ 0, 1, 0 });
    MoveToTargetBehavior onTrackRow({ 0, 0, 1 });
    MoveToTargetBehavior onHiddenTrack({ 0, 0, 1 });
    scene.addItem(0, 0, 20, &onTrackRow);
    scene.addItem(1, 0, 20, &first);
    scene.addItem(1, 0, 20, &second);
    scene.addItem(1, 0, 20, &onHiddenTrack, hidden);
    scene.animate(3);
    // Four calls for frames 0 … 3. The second item covers the same frames on the same layer but
    // comes later in the list, and the item on layer 0 lies on the track row, which plays no
    // behavior.
    EXPECT_EQ(first.calls.size(), 4u);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_TRUE(onTrackRow.calls.empty());
    EXPECT_TRUE(onHiddenTrack.calls.empty());
}

TEST(EngineGroups, ShapeChangesAreSummedAndFixCentre)
{
    Scene scene(2, 3, 0, 0b111);
    ShapeChangeBehavior a({ 1, 0, 0 }, { 0, 0, 10 }, false);
    ShapeChangeBehavior b({ 0, 2, 0 }, { 0, 0, 5 }, true);
    scene.addItem(1, 0, 20, &a);
    scene.addItem(2, 0, 20, &b);
    scene.animate(1);
    // Each frame adds (1, 0, 0) + (0, 2, 0), so frames 0 and 1 give (2, 4, 0); the turn is 2 · (10
    // + 5) = 30. The centre is exactly this sum, with none of the 4 percent drift, although just
    // one of the two behaviors was made with true.
    expectSameVector(scene.timed().centre[0], { 2, 4, 0 }, "centre");
    expectSameVector(scene.timed().rotation[0], { 0, 0, 30 }, "rotation");
    expectSameVector(scene.data(1).shapeRotation, { 0, 0, 30 }, "object rotation");
}

namespace {

// Writes the same given changes every frame and scribbles on the records of objects outside its
// group; notes whether it was ever handed a record that was not cleared.
class FixedChangesBehavior : public QMBehavior {
public:
    explicit FixedChangesBehavior(std::vector<QMObjectChange> changes)
        : m_changes(std::move(changes))
    {
    }
    // Looks at all records before it writes to them, then fills those of its group from m_changes
    // by object number. That list must therefore reach at least to toObject.
    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override
    {
        // The bytes before spareValue are left out, as clearing the records does not touch them.
        constexpr size_t cleared = offsetof(QMObjectChange, spareValue);
        static const unsigned char zeros[sizeof(QMObjectChange)] = {};
        for (size_t i = 0; i < changes.size(); ++i) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&changes[i]);
            if (std::memcmp(bytes + cleared, zeros, sizeof(QMObjectChange) - cleared) != 0)
                handedUncleared = true;
            // A count of 7 outside the group must have no effect on the objects there, and must be
            // gone when the next behavior gets the records.
            if (int(i) < fromObject || int(i) > toObject)
                changes[i].positionChangeCount = 7;
            else
                changes[i] = m_changes[i];
        }
    }
    // Stays true once set, so one look after the run covers all frames.
    bool handedUncleared = false;

private:
    std::vector<QMObjectChange> m_changes;
};

// Fields not named here stay zero. A count of zero or less means that the vector beside it is to
// be ignored.
QMObjectChange change(int positionCount, QMVector position, int facetoCount, QMVector faceto)
{
    QMObjectChange c {};
    c.positionChangeCount = positionCount;
    c.positionChange = position;
    c.facetoChangeCount = facetoCount;
    c.facetoChange = faceto;
    return c;
}

} // namespace

// Per object, the layers' changes are summed in layer order from a cleared sum, only those with a
// positive count, and then added; a facing that would become zero is kept. Every behavior gets
// cleared records, whatever the one before it wrote, in a group of all objects or of a part.
TEST(EngineGroups, ObjectChangesAreSummedOverTheLayers)
{
    // Negative zero equals zero but has other bytes. Added to a cleared sum it gives plain 0, and
    // the byte comparison at the end would see a sum handled in another way.
    const float z = -0.0f;
    // One entry per object. Those with a count of 0 or -1 carry large vectors, which would show at
    // once if they were added. The tiny values such as 1e-8 make the order of additions matter:
    // adding each layer straight to the position can round differently from adding their sum.
    const std::vector<QMObjectChange> first
        = { change(1, { 1, z, 1e-8f }, 1, { 0, 0, -1 }), change(2, { 0.1f, 0.2f, 0.3f }, 0, { 5, 5, 5 }),
              change(-1, { 9, 9, 9 }, 0, {}), change(0, {}, 1, { 1, 0, 0 }) };
    const std::vector<QMObjectChange> second
        = { change(0, { 5, 5, 5 }, 0, {}), change(1, { 0.7f, -0.2f, 1e-9f }, -1, { 3, 3, 3 }),
              change(1, { z, z, z }, 0, {}), change(3, { 1e-7f, 0, 0 }, 1, { 0, 1, -1 }) };
    struct Case {
        const char* name;
        uint32_t layerTypes;
        float containerLevel;
        int held; // objects 0 .. held - 1 form the group
    };
    // In the first case layer 1 is a parameter layer whose item has no behavior, and its group
    // holds all 4 objects. In the second it is a container at level 0.5 and holds objects 0 and 1.
    for (const Case c : { Case { "all objects", 0b0, 1, 4 }, Case { "half of them", 0b10, 0.5f, 2 } }) {
        SCOPED_TRACE(c.name);
        Scene scene(4, 4, c.layerTypes, 0b1111);
        QMBehavior container;
        container.insertSeizePoint({ 0, c.containerLevel }, 0);
        FixedChangesBehavior a(first);
        FixedChangesBehavior b(second);
        scene.addItem(1, 0, 20, c.layerTypes ? &container : nullptr);
        scene.addItem(2, 0, 20, &a);
        scene.addItem(3, 0, 20, &b);
        // Where a reset puts the objects, as the engine starts from there.
        scene.model.resetAllOpenGLObjectsForTrack(scene.track);
        std::vector<QMOpenGLObjectDataType> start;
        for (int i = 0; i < 4; ++i)
            start.push_back(scene.data(i));
        scene.animate(2);
        EXPECT_FALSE(a.handedUncleared);
        EXPECT_FALSE(b.handedUncleared);
        for (int i = 0; i < 4; ++i) {
            QMVector position = start[size_t(i)].localPosition;
            QMVector faceto = start[size_t(i)].faceto;
            // Objects outside the group keep their starting place and facing, whatever was written
            // to their records.
            if (i < c.held) {
                // animate(2) plays frames 0, 1 and 2, so the changes are applied three times.
                for (int frame = 0; frame <= 2; ++frame) {
                    QMVector sumP { 0, 0, 0 }, sumF { 0, 0, 0 };
                    int countP = 0, countF = 0;
                    for (const std::vector<QMObjectChange>* layer : { &first, &second }) {
                        const QMObjectChange& d = (*layer)[size_t(i)];
                        // The count acts as a switch and not as a divisor: object 1 has counts 2
                        // and 1, and its sum is still simply 0.1 + 0.7 in x.
                        if (d.positionChangeCount > 0) {
                            sumP = { sumP.x + d.positionChange.x, sumP.y + d.positionChange.y,
                                sumP.z + d.positionChange.z };
                            ++countP;
                        }
                        if (d.facetoChangeCount > 0) {
                            sumF = { sumF.x + d.facetoChange.x, sumF.y + d.facetoChange.y,
                                sumF.z + d.facetoChange.z };
                            ++countF;
                        }
                    }
                    // Without a counted change the position is not touched. Even adding a zero sum
                    // could turn a -0 into 0 and change its bytes.
                    if (countP > 0)
                        position = { position.x + sumP.x, position.y + sumP.y, position.z + sumP.z };
                    // The sum is tried out first and taken over if it is not zero, since a zero
                    // vector gives no direction to face. A facing of (0, 0, 1) with a change of
                    // (0, 0, -1) thus stays as it was.
                    const QMVector f = { faceto.x + sumF.x, faceto.y + sumF.y, faceto.z + sumF.z };
                    if (countF > 0 && !(f.x == 0 && f.y == 0 && f.z == 0))
                        faceto = f;
                }
            }
            EXPECT_EQ(std::memcmp(&scene.data(i).localPosition, &position, sizeof position), 0) << i;
            EXPECT_EQ(std::memcmp(&scene.data(i).faceto, &faceto, sizeof faceto), 0) << i;
        }
    }
}

TEST(EngineSnapshots, ResumesFromNearestSnapshot)
{
    Scene scene(3, 2, 0, 0b11);
    MoveToTargetBehavior move({ 4, -2, 1 });
    scene.addItem(1, 2, 60, &move);
    scene.animate(20);
    const QMOpenGLObjectCacheList& cache = scene.model.openGLObjectsCache();
    EXPECT_EQ(cache.count(), 3); // frames 0, 10, 20
    scene.animate(35); // moves the behavior's buffer past frame 25
    // Forgets the calls made so far, so that the list shows just what the jump back has to compute
    // again.
    move.calls.clear();
    scene.animate(25);
    // From the state at 20: frames 21 to 25, relative to the item's first frame 2.
    EXPECT_EQ(move.calls, (std::vector<int> { 19, 20, 21, 22, 23 }));
    // The frame jumped to is stored as well, although 25 is not one of the regular steps of 10.
    EXPECT_EQ(scene.model.lastOpenGLCacheTimeForTrack(0, 25), 25);

    // A run interrupted by snapshots ends exactly like one straight run.
    Scene straight(3, 2, 0, 0b11);
    MoveToTargetBehavior straightMove({ 4, -2, 1 });
    straight.addItem(1, 2, 60, &straightMove);
    straight.animate(25);
    // The item starts at frame 2, so frames 2 … 25 make 24 calls.
    EXPECT_EQ(straightMove.calls.size(), 24u);
    expectSameState(scene, straight);
}

TEST(EngineSnapshots, FrameZeroSnapshotIsNeverUsed)
{
    Scene scene(2, 2, 0, 0b11);
    MoveToTargetBehavior move({ 1, 1, 0 });
    scene.addItem(1, 0, 30, &move);
    // Plants a snapshot for frame 0 that no real run would give: object 0 far off at 50 and the
    // centre at 9. If the engine started from it, the result would differ from the fresh scene
    // below.
    const float odd[3] = { 50, 50, 50 };
    scene.objects()[0]->setPosition(odd);
    QMTrackTimedData data {};
    QMAnimationEngine::resetTrackTimedData(data);
    data.centre[0] = { 9, 9, 9 };
    scene.model.addOpenGLObjectToCache(scene.objects(), nullptr, data, 0, 0);
    scene.animate(5);
    // Frame 0 is computed too, from the reset state, and not skipped as done.
    EXPECT_EQ(move.calls, (std::vector<int> { 0, 1, 2, 3, 4, 5 }));

    Scene fresh(2, 2, 0, 0b11);
    MoveToTargetBehavior freshMove({ 1, 1, 0 });
    fresh.addItem(1, 0, 30, &freshMove);
    fresh.animate(5);
    expectSameState(scene, fresh);
}

TEST(EngineSnapshots, SizeMismatchGoesOnFromCachedFrame)
{
    Scene scene(2, 2, 0, 0b11);
    MoveToTargetBehavior move({ 1, 0, 0 });
    scene.addItem(1, 0, 30, &move);
    scene.animate(10);
    // The snapshot of frame 10 holds 2 objects and the track now has 3, so it no longer fits.
    scene.model.addObjectToTrack(0, std::make_unique<QMOpenGLObject>());
    move.calls.clear();
    std::vector<std::string> logged;
    // The sink refers to the local list, so it is taken out again right after the run, before the
    // list goes away.
    qmSetLogSink([&](const std::string& line) { logged.push_back(line); });
    scene.animate(12);
    qmSetLogSink(nullptr);
    // The engine reports the mismatch and plays on from frame 11 with the objects as they stand,
    // rather than starting again from 0.
    EXPECT_EQ(move.calls, (std::vector<int> { 11, 12 }));
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front(), "OpenGLObjectCache: wrong cache size for track 0.");
}

TEST(EngineBuffers, ChangeArraysGrowOnly)
{
    QMAnimationEngine engine;
    EXPECT_EQ(engine.changesBufferMaxNumObjects(), 0);
    engine.allocBuffersForNumObjects(8);
    // Asking for fewer objects must not shrink the arrays: the size stays 8.
    engine.allocBuffersForNumObjects(3);
    EXPECT_EQ(engine.changesBufferMaxNumObjects(), 8);

    QMObjectChange changes[2];
    // Fills both records with a nonzero pattern, so that a field that was not cleared can be told
    // from one that was. Resetting one record clears the first from spareValue on and leaves the
    // second alone.
    std::memset(changes, 0x11, sizeof(changes));
    QMAnimationEngine::resetChangesArray(changes, 1);
    EXPECT_NE(changes[0].spareVector.x, 0); // left alone
    EXPECT_EQ(changes[0].spareValue, 0);
    EXPECT_EQ(changes[0].positionChangeCount, 0);
    EXPECT_EQ(changes[0].spareChange.z, 0);
    EXPECT_NE(changes[1].positionChangeCount, 0);
}

TEST(EngineSnapshots, TightMemoryBudgetGivesTheSameFrames)
{
    // Room for about three snapshots: playback drops most of them and has to recompute.
    Scene tight(4, 3, 0, 0b111);
    MoveToTargetBehavior move({ 3, 1, -2 });
    ShapeChangeBehavior shape({ 0.1f, 0, 0 }, { 0, 1, 0 }, false);
    tight.addItem(1, 2, 70, &move);
    tight.addItem(2, 0, 90, &shape);
    tight.animate(0);
    QMOpenGLObjectCacheList& cache = tight.model.openGLObjectsCache();
    // After frame 0 the cache holds a single snapshot, so three times its use is room for three of
    // that size.
    cache.setMemoryBudget(3 * cache.memoryUsed());
    for (int time = 1; time <= 120; ++time)
        tight.animate(time);
    EXPECT_LE(cache.memoryUsed(), cache.memoryBudget());
    EXPECT_LE(cache.count(), 3);

    // The jumps go back and forth, so a run may find a near snapshot, a distant one or none. At 37
    // and 64 both items play, at 91 and 120 both have ended (at 71 and 89).
    for (int time : { 120, 37, 91, 5, 64 }) {
        tight.animate(time);
        // The reference is a new scene for each time with the cache budget left as it comes,
        // played once from the start.
        Scene straight(4, 3, 0, 0b111);
        MoveToTargetBehavior straightMove({ 3, 1, -2 });
        ShapeChangeBehavior straightShape({ 0.1f, 0, 0 }, { 0, 1, 0 }, false);
        straight.addItem(1, 2, 70, &straightMove);
        straight.addItem(2, 0, 90, &straightShape);
        straight.animate(time);
        SCOPED_TRACE(time);
        expectSameState(tight, straight);
    }
}

TEST(EngineItems, FramesStepOrJumpWithTheSameActiveItems)
{
    // Overlapping items on one layer (the first in list order counts), items that start and end
    // during the run, and one on another track.
    struct Show {
        // The behaviors are members, so they live as long as the scene that points to them. Both
        // are fully set up before this body takes their addresses.
        Show()
            : scene(3, 3, 0, 0b111)
        {
            scene.model.addTrack();
            scene.model.addObjectToTrack(
                1, std::make_unique<QMOpenGLObject>(QMObjectTypeSquare, 256.0f, nullptr));
            // late covers frames 30 … 69 and early 5 … 54. Where they overlap, 30 … 54, late wins
            // because it is first in the list, although it starts later; brief runs on its own
            // layer over 12 … 19.
            scene.addItem(1, 30, 40, &late);
            scene.addItem(1, 5, 50, &early);
            scene.addItem(2, 12, 8, &brief);
            scene.addItem(1, 0, 100, &otherTrack, 1);
        }
        Scene scene;
        MoveToTargetBehavior late { { -3, 0, 0 } };
        MoveToTargetBehavior early { { 3, 2, 0 } };
        MoveToTargetBehavior brief { { 0, 0, 4 } };
        MoveToTargetBehavior otherTrack { { 1, 1, 1 } };
    };
    Show stepped;
    for (int time = 0; time <= 90; ++time)
        stepped.scene.animate(time);
    EXPECT_EQ(stepped.early.calls.front(), 0);
    EXPECT_EQ(stepped.late.calls.size(), 40u); // first in the list: all of its frames 30 to 69
    EXPECT_EQ(stepped.early.calls.size(), 25u); // frames 5 to 29 only

    // Most of these times lie at a change of items: 54 is early's last frame, 69 is late's last,
    // and 55 and 70 come right after. 17 falls within brief and 31 just after late has taken over.
    for (int time : { 90, 17, 31, 54, 55, 69, 70 }) {
        stepped.scene.animate(time);
        Show straight;
        straight.scene.animate(time);
        SCOPED_TRACE(time);
        expectSameState(stepped.scene, straight.scene);
    }

    // A moved item is seen once the edit has dropped the track's snapshots.
    stepped.scene.ownedItems[2]->moveTo(40);
    // The item moves from frame 12 to 40, so frames from 12 on are out of date, while the earlier
    // ones hold for both places.
    stepped.scene.model.removeAllOpenGLObjectsFromCacheForTrack(0, 12);
    stepped.brief.calls.clear();
    stepped.scene.animate(50);
    // Playing on to frame 50 covers the item's new range 40 … 47 in full: 8 calls, counted from
    // its new start.
    EXPECT_EQ(stepped.brief.calls, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
}
