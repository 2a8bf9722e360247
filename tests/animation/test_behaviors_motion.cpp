#include "test_behaviors_arrange_track.h"

#include "animation/behaviors/QMBehaviorAttraction.h"
#include "animation/behaviors/QMBehaviorBox.h"
#include "animation/behaviors/QMBehaviorExplosion.h"
#include "animation/behaviors/QMBehaviorGravity.h"
#include "animation/behaviors/QMBehaviorLineup.h"
#include "animation/behaviors/QMBehaviorMoveOneByOne.h"
#include "animation/behaviors/QMBehaviorMoveTo.h"
#include "animation/behaviors/QMBehaviorMoveToBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

QMVector velocityOf(const QMBehavior& behavior, int index)
{
    QMVector v { -999, -999, -999 };
    behavior.getBuffer(15, index, v);
    return v;
}

} // namespace

TEST(MotionMoveTo, HeldPicturesGatherStaggeredInDepth)
{
    QMBehaviorMoveTo moveTo;
    BehaviorTrack scene(5, moveTo, 40);
    const QMVector start3 = scene.position(3);
    scene.animateTo(19); // relative time 0.5: half way
    EXPECT_TRUE(near(scene.position(3), { (start3.x + 1) / 2, (start3.y + 1) / 2, (start3.z + 0.997f) / 2 }));
    scene.animateTo(39);
    EXPECT_TRUE(near(scene.position(3), { 1, 1, 0.997f }, 1e-5f));
    EXPECT_TRUE(near(scene.position(0), { 1, 1, 1 }, 1e-5f));
}

// A lineup spreads the pictures first; from frame 20 each moves 2 units up from wherever it is.
TEST(MotionMoveOneByOne, EveryPictureMovesByTheSameVector)
{
    QMBehaviorMoveOneByOne move;
    move.setMoveTo({ 0, 2, 0 });
    BehaviorTrack scene(4, move, 30, 1, 20);
    QMBehaviorLineup spread;
    scene.addItem(1, 0, 20, spread);
    scene.animateTo(19);
    const std::vector<QMVector> start = scene.positions();
    EXPECT_FALSE(near(start[0], start[3], 1));
    scene.animateTo(49);
    for (int i = 0; i < 4; ++i) {
        const QMVector s = start[static_cast<size_t>(i)];
        EXPECT_TRUE(near(scene.position(i), { s.x, s.y + 2, s.z }, 1e-5f)) << "object " << i;
    }
}

// Pause 0.5 over 100 frames: out during the first quarter, still in the middle half, back during
// the last quarter. Pause 1 leaves no time to travel, so the picture stays.
TEST(MotionMoveToBack, OutPauseAndBack)
{
    QMBehaviorMoveToBack back;
    back.setMoveTo({ 2, 3, -1 });
    BehaviorTrack scene(3, back, 100);
    const QMVector start = scene.position(1);
    const std::vector<std::vector<QMVector>> frames = scene.positionsThrough(99);
    const auto at = [&](int t) { return frames[static_cast<size_t>(t)][1]; };

    EXPECT_FALSE(near(at(10), start));
    EXPECT_FALSE(near(at(10), { 2, 3, -1 }));
    for (int t : { 24, 25, 50, 73 })
        EXPECT_TRUE(near(at(t), { 2, 3, -1 }, 1e-5f)) << "frame " << t;
    EXPECT_FALSE(near(at(85), { 2, 3, -1 }));
    EXPECT_FALSE(near(at(85), start));
    EXPECT_TRUE(near(at(99), start, 1e-5f));

    QMBehaviorMoveToBack still;
    still.setPause(1);
    BehaviorTrack quiet(3, still, 40);
    const std::vector<QMVector> before = quiet.positions();
    const std::vector<std::vector<QMVector>> stillFrames = quiet.positionsThrough(39);
    for (const std::vector<QMVector>& frame : stillFrames)
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(near(frame[static_cast<size_t>(i)], before[static_cast<size_t>(i)], 0))
                << "object " << i;
}

TEST(MotionGravity, FallsAndBounces)
{
    QMBehaviorGravity gravity;
    BehaviorTrack scene(1, gravity, 200);
    const float y0 = scene.position(0).y;

    scene.animateTo(0);
    EXPECT_FLOAT_EQ(velocityOf(gravity, 0).y, -0.025f);
    EXPECT_FLOAT_EQ(scene.position(0).y, y0 - 0.025f);
    scene.animateTo(1);
    EXPECT_FLOAT_EQ(velocityOf(gravity, 0).y, -0.05f);
    EXPECT_FLOAT_EQ(scene.position(0).y, y0 - 0.075f);

    // With bounce 1 it climbs back to nearly its height, and never sinks below the floor.
    const std::vector<std::vector<QMVector>> frames = scene.positionsThrough(199);
    float lowest = y0;
    float highestAfterBounce = -100;
    bool bounced = false;
    for (size_t t = 1; t < frames.size(); ++t) {
        const float y = frames[t][0].y;
        lowest = std::min(lowest, y);
        if (y > frames[t - 1][0].y)
            bounced = true;
        if (bounced)
            highestAfterBounce = std::max(highestAfterBounce, y);
    }
    EXPECT_TRUE(bounced);
    EXPECT_GE(lowest, -4.5f);
    EXPECT_NEAR(highestAfterBounce, y0, 0.1f);
}

// With bounce 0 the speed is zero right after each floor contact, and the picture stays close
// to the floor from then on.
TEST(MotionGravity, NoBounceStopsAtTheFloor)
{
    QMBehaviorGravity gravity;
    gravity.setBounce(0);
    gravity.setGround(-1);
    BehaviorTrack scene(1, gravity, 100);
    int contacts = 0;
    float previousY = scene.position(0).y;
    for (int t = 0; t < 100; ++t) {
        scene.animateTo(t);
        const float y = scene.position(0).y;
        if (previousY > -1 && velocityOf(gravity, 0).y == 0) {
            ++contacts;
            EXPECT_GE(y, -1) << "frame " << t;
        }
        if (contacts > 0) {
            EXPECT_NEAR(y, -1, 0.2f) << "frame " << t;
        }
        previousY = y;
    }
    EXPECT_GE(contacts, 2);
}

// Stick 100 takes all the speed of a picture about to pass the centre on all three axes: it stops
// short. With stick 0 it swings through and comes back.
TEST(MotionAttraction, StickStopsPassingPictures)
{
    for (float stick : { 100.0f, 0.0f }) {
        QMBehaviorAttraction attraction;
        attraction.setStick(stick);
        BehaviorTrack scene(1, attraction, 60);
        const QMVector start = scene.position(0);
        const QMVector centre { start.x + 0.01f, start.y + 0.01f, start.z + 0.02f };
        attraction.setCentre(centre);
        const std::vector<std::vector<QMVector>> frames = scene.positionsThrough(10);
        if (stick == 100) {
            for (const std::vector<QMVector>& frame : frames)
                ASSERT_TRUE(near(frame[0], start, 0));
            EXPECT_TRUE(near(velocityOf(attraction, 0), { 0, 0, 0 }, 0));
        } else {
            const QMVector first = frames[0][0];
            EXPECT_GT(first.x, centre.x);
            EXPECT_GT(first.y, centre.y);
            EXPECT_GT(first.z, centre.z);
            bool cameBack = false;
            for (const std::vector<QMVector>& frame : frames)
                cameBack = cameBack || frame[0].x < centre.x;
            EXPECT_TRUE(cameBack);
        }
    }
}

TEST(MotionAttraction, PullsTowardsTheCentre)
{
    QMBehaviorAttraction attraction;
    attraction.setCentre({ 5, 0, 0 });
    BehaviorTrack scene(1, attraction, 60);
    const QMVector start = scene.position(0);
    scene.animateTo(0);
    // From rest: attraction / 1000 towards the centre.
    const QMVector d = minus(QMVector { 5, 0, 0 }, start);
    const float length = qmVectorLength(d.data());
    EXPECT_TRUE(near(minus(scene.position(0), start),
        { 0.025f * d.x / length, 0.025f * d.y / length, 0.025f * d.z / length }, 1e-6f));
    scene.animateTo(20);
    EXPECT_GT(scene.position(0).x, 1.0f);
}

// Away from the centre at intensity / 100 per frame; a picture right at the centre stays.
TEST(MotionExplosion, FliesApartFromTheCentre)
{
    QMBehaviorExplosion explosion;
    BehaviorTrack scene(2, explosion, 30);
    const QMVector atCentre = scene.position(0);
    const QMVector other = scene.position(1); // 0.01 further along -z
    explosion.setCentre(atCentre);
    scene.animateTo(9);
    EXPECT_TRUE(near(scene.position(0), atCentre, 0));
    EXPECT_TRUE(near(scene.position(1), { other.x, other.y, other.z - 10 * 0.25f }, 1e-4f));
}

// A run restored from the snapshot at frame 30 continues exactly like the run from frame 0, even
// when the behavior has since computed later frames.
TEST(MotionSnapshots, RestoredRunContinuesExactly)
{
    struct Case {
        std::string name;
        std::function<std::unique_ptr<QMBehavior>()> make;
    };
    const Case cases[] = {
        { "Gravity", [] { return std::make_unique<QMBehaviorGravity>(); } },
        { "Attraction",
            [] {
                auto b = std::make_unique<QMBehaviorAttraction>();
                b->setCentre({ 3, -2, 1 });
                b->setStick(30);
                return b;
            } },
        { "Box", [] { return std::make_unique<QMBehaviorBox>(); } },
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMBehavior> behavior = c.make();
        BehaviorTrack scene(4, *behavior, 100);
        scene.animateTo(60);
        const std::vector<QMVector> direct = scene.positions();
        scene.animateTo(90);
        scene.model.removeAllOpenGLObjectsFromCacheForTrack(scene.track, 31);
        ASSERT_EQ(scene.model.lastOpenGLCacheTimeForTrack(scene.track, 60), 30) << c.name;
        scene.animateTo(60);
        for (int i = 0; i < 4; ++i) {
            const QMVector p = scene.position(i);
            const QMVector q = direct[static_cast<size_t>(i)];
            EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << c.name << " object " << i;
        }
        EXPECT_FALSE(near(direct[0], scene.positionsThrough(0)[0][0])) << c.name << " did not move";
    }
}
