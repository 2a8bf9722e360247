// Camera and light behaviors on camera and light tracks, read back from what the view is given.
#include "test_behaviors_look_support.h"

#include "animation/behaviors/QMBehaviorCameraPerspective.h"
#include "animation/behaviors/QMBehaviorCameraPosition.h"
#include "animation/behaviors/QMBehaviorCandleLight.h"
#include "animation/behaviors/QMBehaviorLightColor.h"
#include "animation/behaviors/QMBehaviorLightPosition.h"
#include "animation/behaviors/QMCameraFocalLength.h"
#include "foundation/Random.h"

#include <gtest/gtest.h>

#include <vector>

// Each scene test places behaviors as items on a one-track LookScene, steps the engine to chosen
// frames and compares what reached the view with values worked out by hand; the last test checks
// two conversion functions without a scene. An item starts from the value the track already has,
// so it continues where the item before it ended. In the linear cases, frame t of an item of
// length n stands at (t + 1) / n of the change, so the first frame already moves and the last one
// completes it.
TEST(BehaviorCameraPosition, MovesAndTurnsTheCameraAndItemsAddUp)
{
    LookScene scene(1, QMObjectTypeCamera);
    QMBehaviorCameraPosition first;
    // Both items need an explicit move because the default is not zero but {1, 0, 20}, which would
    // show up in x and z.
    first.setMove({ 0, 0, -10 });
    first.setRotate({ 0, 90, 0 });
    // Smooth type 0 makes the motion linear, as the expected numbers assume: frame 0 gives 20 - 10
    // * 1 / 50 = 19.8 for z and 90 * 1 / 50 = 1.8 for the turn.
    first.setSmoothType(0);
    QMBehaviorCameraPosition second;
    // The rotation stays at its default of zero, so the 90 degrees reached by the first item must
    // hold while this one moves on.
    second.setMove({ 0, 0, -10 });
    second.setSmoothType(0);
    scene.addItem(first, 0, 50);
    scene.addItem(second, 50, 50);

    scene.animate(0);
    EXPECT_NEAR(scene.view.current.z, 19.8f, 1e-5f);
    EXPECT_NEAR(scene.view.current.ay, 1.8f, 1e-5f);
    scene.animate(1);
    EXPECT_NEAR(scene.view.current.z, 19.6f, 1e-5f);
    scene.animate(49);
    EXPECT_NEAR(scene.view.current.z, 10.0f, 1e-4f);
    EXPECT_NEAR(scene.view.current.ay, 90.0f, 1e-4f);
    scene.animate(99);
    EXPECT_NEAR(scene.view.current.z, 0.0f, 1e-4f);
    EXPECT_NEAR(scene.view.current.ay, 90.0f, 1e-4f);
    EXPECT_EQ(scene.view.current.x, 0.0f);
    EXPECT_EQ(scene.view.current.fovy, 45.0f);
}

TEST(BehaviorCameraPerspective, FieldOfViewGoesLinearlyToFovy)
{
    LookScene scene(1, QMObjectTypeCamera);
    QMBehaviorCameraPerspective wide;
    // No smooth type is set, yet the steps must be even: 45 to 30 over 10 frames is 1.5 a frame,
    // giving 43.5 at frame 0 and 45 - 5 * 1.5 = 37.5 at frame 4.
    wide.setFovy(30);
    QMBehaviorCameraPerspective back; // to the default 45
    scene.addItem(wide, 0, 10);
    scene.addItem(back, 10, 20);
    scene.animate(0);
    EXPECT_NEAR(scene.view.current.fovy, 43.5f, 1e-5f);
    scene.animate(4);
    EXPECT_NEAR(scene.view.current.fovy, 37.5f, 1e-5f);
    scene.animate(9);
    EXPECT_NEAR(scene.view.current.fovy, 30.0f, 1e-5f);
    // Ten of the item's twenty frames are done: 30 + 15 * 10 / 20 = 37.5.
    scene.animate(19);
    EXPECT_NEAR(scene.view.current.fovy, 37.5f, 1e-5f);
    scene.animate(29);
    EXPECT_NEAR(scene.view.current.fovy, 45.0f, 1e-5f);
    EXPECT_EQ(scene.view.current.z, 20.0f) << "the position is left alone";
}

TEST(BehaviorLightPosition, StepsTheLightToItsTarget)
{
    LookScene scene(1, QMObjectTypeLight);
    QMBehaviorLightPosition move;
    move.setPosition({ 10, 0, 20 });
    scene.addItem(move, 0, 25);
    scene.animate(0);
    // This has to stop the test on failure, since back() on an empty list is undefined, while
    // lastLight() would hide the problem behind an empty record.
    ASSERT_FALSE(scene.view.lights.empty());
    EXPECT_EQ(scene.view.lights.back().first, 1);
    EXPECT_NEAR(scene.lastLight().x, 0.4f, 1e-6f);
    scene.animate(1);
    EXPECT_NEAR(scene.lastLight().x, 0.8f, 1e-6f);
    scene.animate(24);
    EXPECT_NEAR(scene.lastLight().x, 10.0f, 1e-4f);
    EXPECT_EQ(scene.lastLight().z, 20.0f);
    EXPECT_EQ(scene.lastLight().enabled, 1);
    EXPECT_EQ(scene.lastLight().red, 0.0f) << "the colour is left alone";

    QMSelectedItemIdicatorType marker {};
    ASSERT_TRUE(move.selectedItemIndicator(marker));
    EXPECT_EQ(marker.enabled, 1);
    EXPECT_EQ(marker.x, 10.0f);
    EXPECT_EQ(marker.z, 20.0f);
}

TEST(BehaviorLightColor, StepsTheColourToItsTarget)
{
    LookScene scene(1, QMObjectTypeLight);
    QMBehaviorLightColor colour;
    // Red and green keep their default target of 1, so over 10 frames they gain 0.1 a frame and
    // blue gains 0.05.
    colour.setBlue(0.5f);
    scene.addItem(colour, 0, 10);
    scene.animate(0);
    EXPECT_NEAR(scene.lastLight().red, 0.1f, 1e-6f);
    EXPECT_NEAR(scene.lastLight().green, 0.1f, 1e-6f);
    EXPECT_NEAR(scene.lastLight().blue, 0.05f, 1e-6f);
    scene.animate(9);
    EXPECT_NEAR(scene.lastLight().red, 1.0f, 1e-5f);
    EXPECT_NEAR(scene.lastLight().blue, 0.5f, 1e-5f);
    EXPECT_EQ(scene.lastLight().z, 20.0f) << "the position is left alone";
}

TEST(BehaviorCandleLight, FlickersInWarmColoursWithinBounds)
{
    auto run = [](unsigned seed) {
        // Seeding comes before the scene and the behavior exist, so nothing random can happen
        // ahead of it and equal seeds give equal runs.
        qmSeedRandom(seed);
        LookScene scene(1, QMObjectTypeLight);
        QMBehaviorCandleLight candle;
        scene.addItem(candle, 0, 300);
        std::vector<QMLightType> frames;
        for (int f = 0; f < 300; ++f) {
            scene.animate(f); // one new frame each time, continuing from the previous one
            frames.push_back(scene.lastLight());
        }
        return frames;
    };
    const std::vector<QMLightType> frames = run(7);
    int longestRun = 1;
    int runLength = 1;
    int changes = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        const QMLightType& l = frames[f];
        EXPECT_GE(l.green, 0.5f - 63.0f / 256) << f;
        EXPECT_LE(l.green, 1.0f) << f;
        EXPECT_GE(l.red, 1.0f - 63.0f / 256) << f;
        EXPECT_LE(l.red, 1.0f) << f;
        EXPECT_EQ(l.blue, 0.0f) << f;
        EXPECT_EQ(l.enabled, 1);
        // A colour counts as held only if red and green both match the frame before; frame 0 has
        // no predecessor and is skipped, which leaves 299 comparisons.
        if (f > 0 && l.red == frames[f - 1].red && l.green == frames[f - 1].green) {
            longestRun = std::max(longestRun, ++runLength);
        } else if (f > 0) {
            runLength = 1;
            ++changes;
        }
    }
    EXPECT_LE(longestRun, 4) << "a new colour every one to four frames";
    // Holding each colour for four frames would give 75 colours and 74 changes, so 65 leaves some
    // slack; fewer than 299 changes means at least one colour was held.
    EXPECT_GT(changes, 300 / 4 - 10);
    EXPECT_LT(changes, 299);

    const std::vector<QMLightType> again = run(7);
    for (size_t f = 0; f < frames.size(); ++f)
        ASSERT_EQ(again[f].green, frames[f].green) << "a seeded run repeats";
}

// The pairs follow fovy = atan(focalLength / 50) in degrees, so a larger number means a wider view
// here: 100 / 50 = 2 gives 63.43495.
TEST(CameraFocalLength, ConvertsBetweenFocalLengthAndFieldOfView)
{
    struct Case {
        float focalLength;
        float fovy;
    };
    for (const Case& c :
        { Case { 50, 45 }, Case { 20, 21.80141f }, Case { 200, 75.96376f }, Case { 100, 63.43495f } }) {
        EXPECT_NEAR(qmCameraFovyForFocalLength(c.focalLength), c.fovy, 1e-4f) << c.focalLength;
        // The way back needs a looser tolerance because the tangent is steep: near 76 degrees one
        // degree is about 15 units of focal length, which magnifies float rounding.
        EXPECT_NEAR(qmCameraFocalLengthForFovy(c.fovy), c.focalLength, 1e-3f) << c.fovy;
    }
    EXPECT_FLOAT_EQ(qmCameraFocalLengthForFovy(45), 50);
}
