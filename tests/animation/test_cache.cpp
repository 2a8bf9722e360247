/*
 * Checks the snapshots from which playback can resume: each holds a track's objects, its items'
 * behavior buffers and its timed data for one frame. CacheModel stores them through a track model
 * and puts a marker into the timed data, so that a later load shows which snapshot came back.
 * Looking up a time finds the latest snapshot at or before it, while loading needs the exact
 * frame. The budget tests change one cache step by step, so the order of the stores decides their
 * results.
 */
#include "AnimationTestFakes.h"

#include "animation/QMAnimationEngine.h"
#include "animation/QMBasicTrackModel.h"
#include "animation/QMOpenGLObjectCache.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

QMTrackTimedData timedDataWithCentre(float x)
{
    QMTrackTimedData data {};
    QMAnimationEngine::resetTrackTimedData(data);
    data.centre[0] = { x, 0, 0 };
    return data;
}

// Tracks 0 to 2 with two objects each.
struct CacheModel {
    CacheModel()
    {
        for (int t = 0; t < 3; ++t) {
            model.addTrack();
            for (int i = 0; i < 2; ++i)
                model.addObjectToTrack(t, std::make_unique<QMOpenGLObject>());
        }
    }
    // The assertion leaves only this helper when storing fails; the calling test goes on. No items
    // are passed, so these snapshots hold no behavior buffers.
    void store(int track, int time, float marker = 0)
    {
        ASSERT_TRUE(model.addOpenGLObjectToCache(
            model.openGLObjectsOfTrack(track), nullptr, timedDataWithCentre(marker), track, time));
    }
    QMBasicTrackModel model;
};

} // namespace

TEST(CacheList, LastTimeCountsOnlyTheTrack)
{
    CacheModel m;
    for (int time : { 10, 20, 30 })
        m.store(2, time);
    // Decoys: 24 on track 1 would be the better match for 25, and 5 on track 0 a match for 9, if
    // tracks were mixed up.
    m.store(1, 24);
    m.store(0, 5);
    struct Case {
        int time;
        int expected;
    };
    for (const Case& c : std::vector<Case> { { 25, 20 }, { 9, -1 }, { 30, 30 }, { 31, 30 }, { 10, 10 } })
        EXPECT_EQ(m.model.lastOpenGLCacheTimeForTrack(2, c.time), c.expected) << c.time;
    EXPECT_EQ(m.model.lastOpenGLCacheTimeForTrack(1, 23), -1);
}

TEST(CacheList, RemovalFromFrameAndResetAtZero)
{
    CacheModel m;
    for (int time : { 10, 20, 30 })
        m.store(2, time);
    m.store(1, 20);
    // The given frame is included: 20 and 30 go, 10 stays, and so does frame 20 of the other
    // track.
    m.model.removeAllOpenGLObjectsFromCacheForTrack(2, 20);
    EXPECT_EQ(m.model.lastOpenGLCacheTimeForTrack(2, 100), 10);
    EXPECT_EQ(m.model.lastOpenGLCacheTimeForTrack(1, 100), 20);

    const float moved[3] = { 3, 3, 3 };
    m.model.openGLObjectsOfTrack(2)[1]->setPosition(moved);
    m.model.openGLObjectsOfTrack(1)[1]->setPosition(moved);
    // From frame 0 on the track starts over, so besides dropping its snapshots this puts its
    // objects back: z returns from 3 to -0.02, while track 1 keeps x = 3.
    m.model.removeAllOpenGLObjectsFromCacheForTrack(2, 0);
    EXPECT_EQ(m.model.lastOpenGLCacheTimeForTrack(2, 100), -1);
    EXPECT_EQ(m.model.openGLObjectsCache().count(), 1);
    EXPECT_FLOAT_EQ(m.model.openGLObjectsOfTrack(2)[1]->objectData().localPosition.z, -0.02f);
    EXPECT_FLOAT_EQ(m.model.openGLObjectsOfTrack(1)[1]->objectData().localPosition.x, 3);

    m.model.resetOpenGLObjectsCache();
    EXPECT_EQ(m.model.openGLObjectsCache().count(), 0);
}

TEST(CacheList, StoringTwiceKeepsTheNewer)
{
    CacheModel m;
    m.store(0, 10, 1);
    m.store(1, 10, 2);
    m.store(0, 10, 3);
    const QMOpenGLObjectCacheList& cache = m.model.openGLObjectsCache();
    // The third store replaces the first, same track and frame; the second has the same frame but
    // another track.
    ASSERT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.at(1).track(), 0); // appended at the end
    QMTrackTimedData data {};
    ASSERT_TRUE(m.model.loadTrackDataFromCache(data, 0, 10));
    EXPECT_FLOAT_EQ(data.centre[0].x, 3);
    EXPECT_FALSE(m.model.loadTrackDataFromCache(data, 0, 11));
}

TEST(CacheList, EmptyObjectListStoresNothing)
{
    QMBasicTrackModel model;
    EXPECT_FALSE(model.addOpenGLObjectToCache({}, nullptr, timedDataWithCentre(1), 0, 10));
    EXPECT_EQ(model.openGLObjectsCache().count(), 0);
}

TEST(CacheSnapshot, RestoresObjectsBuffersAndTimedData)
{
    ObjectSet objects(2);
    const float p[3] = { 1, 2, 3 };
    objects.list[1]->setPosition(p);
    objects.list[0]->setHidden(true);
    QMBehavior behavior;
    ASSERT_TRUE(behavior.allocInternalBufferForSize(2));
    behavior.setBuffer(12, 1, { 5, 6, 7 });
    QMBehavior bufferless;
    FakeItem item(0, 1, 0, 10, &behavior);
    FakeItem other(0, 2, 0, 10, &bufferless);
    const QMAnimationItemList items { &item, &other };
    const QMOpenGLObjectCache snapshot(objects.list, &items, timedDataWithCentre(4), 0, 30);
    EXPECT_EQ(snapshot.time(), 30);
    EXPECT_EQ(snapshot.animationGroups().size(), 2u);

    // Overwrites each stored part with something else, so a check below passes only if the
    // snapshot kept its own copy and brings it back.
    const float q[3] = { 9, 9, 9 };
    objects.list[1]->setPosition(q);
    objects.list[0]->setHidden(false);
    behavior.setBuffer(12, 1, { 0, 0, 0 });
    QMTrackTimedData data = timedDataWithCentre(0);
    ASSERT_TRUE(snapshot.loadOpenGLObjectsFromCache(objects.list, data));
    EXPECT_FLOAT_EQ(objects.list[1]->objectData().localPosition.y, 2);
    EXPECT_TRUE(objects.list[0]->hidden());
    QMVector v {};
    behavior.getBuffer(12, 1, v);
    EXPECT_FLOAT_EQ(v.z, 7);
    EXPECT_FLOAT_EQ(data.centre[0].x, 4);
}

TEST(CacheSnapshot, WrongSizeIsLoggedAndChangesNothing)
{
    std::vector<std::string> logged;
    qmSetLogSink([&](const std::string& line) { logged.push_back(line); });
    CacheModel m;
    m.store(2, 10, 5);
    ObjectSet three(3);
    const float p[3] = { 1, 1, 1 };
    three.list[0]->setPosition(p);
    QMTrackTimedData data = timedDataWithCentre(-1);
    EXPECT_FALSE(m.model.loadOpenGLObjectsFromCache(three.list, data, 2, 10));
    EXPECT_FALSE(m.model.loadOpenGLObjectsFromCache(three.list, data, 2, 11)); // none: no line
    qmSetLogSink(nullptr);
    EXPECT_EQ(logged, std::vector<std::string> { "OpenGLObjectCache: wrong cache size for track 2." });
    EXPECT_FLOAT_EQ(three.list[0]->objectData().localPosition.x, 1);
    // Still the marker -1 and not the stored 5: nothing was copied before the size was refused.
    EXPECT_FLOAT_EQ(data.centre[0].x, -1);
}

TEST(CacheBudget, DropsRequestedFramesFarthestFromPlayheadThenTenthFrames)
{
    CacheModel m;
    QMOpenGLObjectCacheList& cache = m.model.openGLObjectsCache();
    m.store(0, 10);
    // The size of one snapshot is the unit of the budget. All snapshots here have two objects and
    // no items, so four of them fit exactly and each further store must drop one.
    const size_t one = cache.memoryUsed();
    ASSERT_GT(one, 2 * QMOpenGLObject::statusSize());
    cache.setMemoryBudget(4 * one);
    // Distances from 50 decide within a kind: 43 is 7 away, 61 is 11, 80 is 30 and 10 is 40.
    // Frames that aren't multiples of ten go first, so 61 goes before 10.
    cache.setPlayhead(50);
    m.store(0, 80);
    m.store(0, 43);
    m.store(0, 61);
    ASSERT_EQ(cache.count(), 4);

    struct Step {
        int track;
        int time;
        int droppedTrack;
        int droppedTime;
    };
    const std::vector<Step> steps {
        { 1, 55, 0, 61 }, // requested 61 is farther from 50 than 43
        { 0, 40, 0, 43 }, // then 43 (the new 55 is nearer)
        { 0, 30, 1, 55 }, // the last requested one goes before any tenth frame
        { 2, 50, 0, 10 }, // only tenth frames left: the farthest
        { 2, 60, 0, 80 },
    };
    QMTrackTimedData data {};
    for (const Step& s : steps) {
        m.store(s.track, s.time);
        EXPECT_EQ(cache.count(), 4) << s.time;
        EXPECT_LE(cache.memoryUsed(), cache.memoryBudget()) << s.time;
        EXPECT_TRUE(m.model.loadTrackDataFromCache(data, s.track, s.time)) << s.time;
        EXPECT_FALSE(m.model.loadTrackDataFromCache(data, s.droppedTrack, s.droppedTime)) << s.time;
    }
    EXPECT_EQ(m.model.lastOpenGLCacheTimeForTrack(0, 100), 40);
    EXPECT_EQ(m.model.lastOpenGLCacheTimeForTrack(2, 100), 60);
}

TEST(CacheBudget, DroppedSnapshotsLendTheirStorage)
{
    CacheModel m;
    QMOpenGLObjectCacheList& cache = m.model.openGLObjectsCache();
    for (int time = 10; time <= 50; time += 10)
        m.store(1, time);
    const size_t used = cache.memoryUsed();
    m.model.removeAllOpenGLObjectsFromCacheForTrack(1, 30);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.memoryUsed(), used); // kept for the frames that come back
    // The first round had marker 0, so 40 at the end proves that the reused storage got new
    // contents.
    for (int time = 30; time <= 50; time += 10)
        m.store(1, time, float(time));
    EXPECT_EQ(cache.count(), 5);
    EXPECT_EQ(cache.memoryUsed(), used);
    QMTrackTimedData data {};
    ASSERT_TRUE(m.model.loadTrackDataFromCache(data, 1, 40));
    EXPECT_FLOAT_EQ(data.centre[0].x, 40);

    // A smaller budget gives back the spare storage first, and never the snapshot just stored.
    cache.setMemoryBudget(1);
    EXPECT_EQ(cache.count(), 0);
    m.store(0, 7);
    EXPECT_EQ(cache.count(), 1);
    ASSERT_TRUE(m.model.loadTrackDataFromCache(data, 0, 7));
    m.model.resetOpenGLObjectsCache();
    // Reset frees the spare storage too, unlike the removal from a frame above.
    EXPECT_EQ(cache.memoryUsed(), 0u);
}
