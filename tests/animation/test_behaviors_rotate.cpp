// Rotation and facing behaviors driven through the engine on a small track.
#include "test_behaviors_look_support.h"

#include "animation/behaviors/QMBehaviorAngle.h"
#include "animation/behaviors/QMBehaviorFace.h"
#include "animation/behaviors/QMBehaviorFaceCamera.h"
#include "animation/behaviors/QMBehaviorFaceFollow.h"
#include "animation/behaviors/QMBehaviorRotate.h"
#include "animation/behaviors/QMBehaviorRotateStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

void expectNearVector(const QMVector& actual, const QMVector& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The length is the divisor, so v must not be the zero vector.
QMVector normalized(QMVector v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return { v.x / l, v.y / l, v.z / l };
}

} // namespace

TEST(BehaviorRotate, TurnsTheGroupByTheFullRotationAndKeepsPicturesWithConstantFace)
{
    LookScene scene(3);
    QMBehaviorRotate rotate;
    // With smooth type 0 progress is linear, so frame t has done (t + 1) / 100 of the 360 degrees:
    // 3.6 at frame 0, 180 at frame 49.
    rotate.setSmoothType(0);
    rotate.setConstantFace(true);
    scene.addItem(rotate, 0, 100);

    for (int t : { 0, 9, 49, 98 }) {
        scene.animate(t);
        const float expected = static_cast<float>(t + 1) * 3.6f;
        EXPECT_NEAR(scene.timed().rotation[0].y, expected, 1e-3f) << t;
        EXPECT_EQ(scene.timed().rotation[0].x, 0.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(scene.data(i).shapeRotation.y, scene.timed().rotation[0].y);
            // The pictures turn back by exactly what the container turned.
            EXPECT_FLOAT_EQ(scene.data(i).angle.y, -scene.timed().rotation[0].y) << t;
        }
    }
    scene.animate(99);
    // Exact, where the frames before get a tolerance: the last frame has to land on the full turn
    // itself, with no rounding left over.
    EXPECT_EQ(scene.timed().rotation[0].y, 360.0f);
    EXPECT_FLOAT_EQ(scene.data(2).angle.y, -360.0f);
}

TEST(BehaviorRotate, FixCentreKeepsTheGroupCentreWhereItIs)
{
    for (bool fix : { false, true }) {
        LookScene scene(3);
        QMBehaviorRotate rotate;
        rotate.setFixCentre(fix);
        scene.addItem(rotate, 0, 20);
        // No smooth type is set, so only the last frame is checked, where the turn is complete
        // whatever the curve.
        scene.animate(19);
        // The objects sit around z = -0.02, so a free centre drifts there from the origin.
        if (fix) {
            EXPECT_EQ(scene.timed().centre[0].z, 0.0f);
        } else {
            // Asks only that the centre has left the origin by a quarter of the way to -0.02, not
            // that it has arrived.
            EXPECT_LT(scene.timed().centre[0].z, -0.005f);
        }
        EXPECT_FLOAT_EQ(scene.timed().rotation[0].y, 360.0f);
        EXPECT_EQ(scene.data(0).angle.y, 0.0f) << "no constantFace: pictures turn with the container";
    }
}

TEST(BehaviorRotate, SnapshotRestoredMidItemContinuesExactly)
{
    auto build = [](LookScene& scene, QMBehaviorRotate& rotate) {
        rotate.setRotate({ 30, 270, -45 });
        rotate.setConstantFace(true);
        scene.addItem(rotate, 0, 100);
    };
    LookScene straight(4);
    QMBehaviorRotate rotateA;
    build(straight, rotateA);
    straight.animate(60);

    LookScene restored(4);
    QMBehaviorRotate rotateB;
    build(restored, rotateB);
    restored.animate(30);
    restored.animate(5); // leaves objects and buffer at frame 5; the snapshot at 30 stays
    // Needs the state of frame 30 back in full; with anything left from frame 5 the rest of the
    // turn would start wrong.
    restored.animate(60);

    for (int i = 0; i < 4; ++i) {
        const QMOpenGLObjectDataType& a = straight.data(i);
        const QMOpenGLObjectDataType& b = restored.data(i);
        // Compares bits and not values: memcmp tells 0 from -0 and allows no tolerance, so a
        // restored run has to repeat the same arithmetic.
        EXPECT_EQ(std::memcmp(&a.angle, &b.angle, sizeof a.angle), 0) << i;
        EXPECT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0) << i;
        EXPECT_EQ(std::memcmp(&a.shapeRotation, &b.shapeRotation, sizeof a.shapeRotation), 0) << i;
        EXPECT_EQ(std::memcmp(&a.shapeCentre, &b.shapeCentre, sizeof a.shapeCentre), 0) << i;
    }
    EXPECT_EQ(std::memcmp(&straight.timed(), &restored.timed(), sizeof(QMTrackTimedData)), 0);
}

TEST(BehaviorRotateStep, TurnsInStepsWithRestsBetween)
{
    QMBehaviorRotateStep step;
    step.setSmoothType(0);
    // The table below is worked out for these defaults; other values would make its numbers
    // meaningless.
    ASSERT_EQ(step.steps(), 2);
    ASSERT_FLOAT_EQ(step.pause(), 0.25f);
    // m = 0.375 (one turn), T = 0.625 (a turn and a rest).
    struct Case {
        float x;
        float expected;
    };
    // Each turn adds 1 / 2 of the progress. 0.1875 is half of the first turn: 0.5 / 2 = 0.25. From
    // 0.375 to 0.625 the value rests at 0.5. At 0.8125 the second turn is (0.8125 - 0.625) / 0.375
    // = 0.5 done: (1 + 0.5) / 2 = 0.75.
    for (const Case& c : { Case { 0.1875f, 0.25f }, Case { 0.375f, 0.5f }, Case { 0.5f, 0.5f },
             Case { 0.6f, 0.5f }, Case { 0.8125f, 0.75f }, Case { 1.0f, 1.0f } })
        EXPECT_NEAR(step.steppedProgress(c.x), c.expected, 1e-6f) << c.x;

    LookScene scene(2);
    scene.addItem(step, 0, 80);
    // x = (t + 1) / 80: the rest runs from x = 0.375 (t = 29) to x = 0.625 (t = 49).
    for (int t : { 29, 40, 48 }) {
        scene.animate(t);
        EXPECT_NEAR(scene.timed().rotation[0].y, 180.0f, 1e-3f) << t;
    }
    scene.animate(79);
    EXPECT_NEAR(scene.timed().rotation[0].y, 360.0f, 1e-3f);
}

TEST(BehaviorRotateStep, FewStepsOrOddPausesNeverDivideByZero)
{
    struct Case {
        int steps;
        float pause;
    };
    for (const Case& c : { Case { 1, 0.25f }, Case { 0, 0.5f }, Case { -3, 0.25f }, Case { 3, 1.0f },
             Case { 2, 0.0f }, Case { 4, -0.5f }, Case { 2, 7.0f } }) {
        QMBehaviorRotateStep step;
        step.setSmoothType(0);
        step.setSteps(c.steps);
        step.setPause(c.pause);
        float previous = 0;
        for (int k = 1; k <= 40; ++k) {
            const float x = static_cast<float>(k) / 40;
            const float f = step.steppedProgress(x);
            ASSERT_TRUE(std::isfinite(f)) << c.steps << " " << c.pause << " " << x;
            EXPECT_GE(f, previous - 1e-6f) << "progress goes only forward";
            EXPECT_LE(f, 1.0f + 1e-6f);
            previous = f;
        }
        EXPECT_NEAR(previous, 1.0f, 1e-6f) << c.steps << " " << c.pause;
        if (c.steps < 2) { // a single step has no rest: one continuous turn
            // Halfway is 0.5 with pauses of 0.25 and 0.5 alike, so the pause has no effect here.
            EXPECT_NEAR(step.steppedProgress(0.5f), 0.5f, 1e-6f);
        }
    }
}

TEST(BehaviorAngle, AbsoluteValuesTurnToTheAngleRelativeValuesByIt)
{
    LookScene scene(2);
    QMBehaviorAngle relative;
    relative.setAngle({ 0, 30, 0 });
    QMBehaviorAngle absolute;
    absolute.setAngle({ 0, 90, 0 });
    absolute.setAbsoluteValues(true);
    scene.addItem(relative, 0, 10);
    scene.addItem(absolute, 10, 10);

    scene.animate(4);
    EXPECT_GT(scene.data(0).angle.y, 0.0f);
    EXPECT_LT(scene.data(0).angle.y, 30.0f);
    scene.animate(9);
    EXPECT_NEAR(scene.data(1).angle.y, 30.0f, 1e-4f);
    scene.animate(19); // from 30 the absolute item turns by 60
    // Taken as a relative value, 90 would end at 120.
    EXPECT_NEAR(scene.data(0).angle.y, 90.0f, 1e-4f);
    EXPECT_NEAR(scene.data(1).angle.y, 90.0f, 1e-4f);

    // Held again by a relative item, each picture turns on by the option.
    QMBehaviorAngle again;
    again.setAngle({ 10, -30, 0 });
    scene.addItem(again, 20, 5);
    scene.animate(24);
    // Starts from (0, 90, 0), where the absolute item left off: 90 - 30 = 60 about y, and 0 + 10
    // about x.
    expectNearVector(scene.data(1).angle, { 10, 60, 0 }, 1e-4f, "angle");
}

TEST(BehaviorAngle, SeizeLevelLimitsTheTurnedPictures)
{
    LookScene scene(4);
    QMBehaviorAngle angle;
    angle.setAngle({ 0, 0, 45 });
    // Level 0.5 of 4 pictures holds the first two; the others must keep exactly 0, hence EXPECT_EQ
    // for them.
    angle.insertSeizePoint({ 0, 0.5f }, 0);
    scene.addItem(angle, 0, 10);
    scene.animate(9);
    EXPECT_NEAR(scene.data(0).angle.z, 45.0f, 1e-4f);
    EXPECT_NEAR(scene.data(1).angle.z, 45.0f, 1e-4f);
    EXPECT_EQ(scene.data(2).angle.z, 0.0f);
    EXPECT_EQ(scene.data(3).angle.z, 0.0f);
}

TEST(BehaviorFace, StepsEvenlyTowardsTheDirection)
{
    for (bool individual : { true, false }) {
        LookScene scene(1);
        QMBehaviorFace face;
        face.setFace({ 1, 0, 0 });
        face.setIndividualDurations(individual);
        scene.addItem(face, 0, 50);
        // Frames left when joining at 0: 51 with individual durations, else the duration.
        const float n = individual ? 51.0f : 50.0f;
        scene.animate(0);
        // The facing starts at (0, 0, 1) and moves by 1 / n of the way per frame without being
        // normalized. After frame 9 that is 10 / 51 = 0.196 or 10 / 50 = 0.2, far enough apart for
        // the tolerance to tell the two modes from each other.
        expectNearVector(scene.data(0).faceto, { 1 / n, 0, 1 - 1 / n }, 1e-6f, "after frame 0");
        scene.animate(9);
        expectNearVector(scene.data(0).faceto, { 10 / n, 0, 1 - 10 / n }, 1e-5f, "after frame 9");
    }
}

TEST(BehaviorFaceFollow, FacingFollowsTheMovement)
{
    LookScene scene(1);
    scene.model.setNumLayersOfTrack(scene.track, 3);
    scene.model.setLayerActiveForTrack(scene.track, 0b111);
    // Object 0 starts at z = -0.01 and moves 0.1 along x per frame.
    MoveToTargetBehavior move({ 10, 0, -0.01f });
    // Linear, so that 10 over 100 frames is 0.1 in every frame.
    move.setSmoothType(0);
    QMBehaviorFaceFollow follow;
    scene.addItem(move, 0, 100, 1);
    scene.addItem(follow, 0, 100, 2);

    scene.animate(0);
    // No movement seen yet: the facing shrinks by the follow fraction.
    expectNearVector(scene.data(0).faceto, { 0, 0, 0.75f }, 1e-6f, "after frame 0");
    scene.animate(60);
    // By now the first facing has faded to 0.75 to the power 61, about 2e-8, and the facing equals
    // the movement per frame, with length 0.1 and not 1.
    expectNearVector(scene.data(0).faceto, { 0.1f, 0, 0 }, 1e-4f, "after frame 60");
}

TEST(BehaviorFaceCamera, TurnsTowardsTheCameraByTheFollowPercent)
{
    LookScene scene(1);
    scene.view.current = { 20, 0, 0, 0, 0, 0, 45 };
    QMBehaviorFaceCamera face;
    ASSERT_FLOAT_EQ(face.follow(), 25.0f);
    scene.addItem(face, 0, 40);
    const QMVector d = normalized({ 20, 0, 0.01f }); // from the picture at z = -0.01

    scene.animate(0);
    // One step from (0, 0, 1): three quarters of the old facing plus one quarter of the direction
    // d.
    expectNearVector(scene.data(0).faceto, { 0.25f * d.x, 0, 0.75f + 0.25f * d.z }, 1e-6f, "after frame 0");
    scene.animate(9);
    // Share of the first facing left after the ten steps of frames 0 to 9, about 0.056.
    const float rest = std::pow(0.75f, 10.0f);
    expectNearVector(
        scene.data(0).faceto, { d.x * (1 - rest), 0, d.z + (1 - d.z) * rest }, 1e-5f, "after frame 9");
}

TEST(BehaviorFaceCamera, FacesTheCameraInTheWorldInsideATurnedContainer)
{
    LookScene scene(1);
    scene.model.setNumLayersOfTrack(scene.track, 3);
    scene.model.setLayerActiveForTrack(scene.track, 0b111);
    scene.view.current = { 0, 5, 20, 0, 0, 0, 45 };
    QMBehaviorRotate rotate;
    rotate.setRotate({ 0, 90, 0 });
    rotate.setFixCentre(true);
    QMBehaviorFaceCamera face;
    scene.addItem(rotate, 0, 1, 1); // the container is turned by 90 degrees at frame 0
    scene.addItem(face, 1, 60, 2);
    // Last frame of the facing item. After its 60 steps hardly anything of the first facing is
    // left, so the direction can be compared directly.
    scene.animate(60);
    // If the container weren't turned, facing in the container and in the world would agree and
    // the test would prove nothing.
    ASSERT_NEAR(scene.data(0).shapeRotation.y, 90.0f, 1e-4f);
    const QMOpenGLObjectDataType& data = scene.data(0);
    const QMVector toCamera = normalized({ 0 - data.position.x, 5 - data.position.y, 20 - data.position.z });
    expectNearVector(normalized(data.rotatedFaceto), toCamera, 1e-3f, "world facing");
}
