// Appearance behaviors (shape, size, opacity, movie) driven through the engine.
#include "test_behaviors_look_support.h"

#include "animation/behaviors/QMBehaviorGrowTo.h"
#include "animation/behaviors/QMBehaviorMovie.h"
#include "animation/behaviors/QMBehaviorSwitchType.h"
#include "animation/behaviors/QMBehaviorTransparency.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives an object a fake texture of the stated size. movieStep is how far the movie time advances
// per frame and duration is where it ends; the zero defaults serve for a still picture.
void giveTexture(QMOpenGLObject& object, int width, int height, int movieStep = 0, long long duration = 0)
{
    object.setOriginalTexture(
        std::make_shared<FakeObjectTexture>(width, height, movieStep, duration), nullptr);
}

} // namespace

TEST(BehaviorSwitchType, SwitchChangesTheShapeHalfWay)
{
    LookScene scene(2);
    QMBehaviorSwitchType type;
    type.setTransformation(QMBehaviorSwitchType::Switch);
    // The odd length pins down the rounding of the middle: 41 / 2 is 20 in integers, so frame 19
    // still has the old shape and frame 20 the new one.
    scene.addItem(type, 0, 41);
    scene.animate(19);
    EXPECT_EQ(scene.data(0).type, QMObjectTypeSquare);
    scene.animate(20);
    EXPECT_EQ(scene.data(0).type, QMObjectTypeCube);
    EXPECT_EQ(scene.data(1).type, QMObjectTypeCube);
    // Switch replaces the type outright, so no second shape may be left behind for blending.
    EXPECT_EQ(scene.data(0).transitionType, QMObjectTypeNone);
}

TEST(BehaviorSwitchType, ShrinkAndGrowVanishesAtMidAndEndsAtItsSize)
{
    LookScene scene(1);
    QMBehaviorSwitchType type;
    type.setTransformation(QMBehaviorSwitchType::ShrinkAndGrow);
    type.setNewType(QMObjectTypeSphere);
    scene.addItem(type, 0, 40);
    scene.animate(0);
    EXPECT_NEAR(scene.data(0).userFactor.width, 0.95f, 1e-6f); // step 2 / 40
    // Twenty frames of 0.05 bring the size to 0 exactly one frame before the shape changes, so the
    // swap happens while nothing is visible.
    scene.animate(19);
    EXPECT_NEAR(scene.data(0).userFactor.height, 0.0f, 1e-5f);
    EXPECT_EQ(scene.data(0).type, QMObjectTypeSquare);
    scene.animate(20);
    EXPECT_EQ(scene.data(0).type, QMObjectTypeSphere);
    // Growth starts on the same frame as the new shape, so this frame already shows 1 / 20 of the
    // size.
    EXPECT_NEAR(scene.data(0).userFactor.width, 0.05f, 1e-5f);
    scene.animate(39);
    EXPECT_NEAR(scene.data(0).userFactor.width, 1.0f, 1e-5f);
    EXPECT_NEAR(scene.data(0).userFactor.depth, 1.0f, 1e-5f);
}

TEST(BehaviorSwitchType, ShrinkAndGrowEndsAtItsSizeForAnyLength)
{
    // Odd lengths split into unequal halves, so one step of 2 / length cannot serve both. With 7
    // the middle is 3: three frames shrink and four grow, whereas steps of 2 / 7 would leave about
    // 0.14 at frame 2.
    for (int length : { 1, 2, 7, 41 }) {
        LookScene scene(1);
        QMBehaviorSwitchType type;
        type.setTransformation(QMBehaviorSwitchType::ShrinkAndGrow);
        scene.addItem(type, 0, length);
        // Length 1 has no frame before its middle, as 1 / 2 - 1 would be frame -1; length 2 is
        // checked only at its end.
        if (length > 2) {
            scene.animate(length / 2 - 1); // the last frame before mid
            EXPECT_NEAR(scene.data(0).userFactor.width, 0.0f, 1e-5f) << length;
        }
        scene.animate(length - 1);
        EXPECT_NEAR(scene.data(0).userFactor.width, 1.0f, 1e-5f) << length;
        EXPECT_EQ(scene.data(0).type, QMObjectTypeCube) << length;
    }
}

TEST(BehaviorSwitchType, BlendFollowsTheProgressAndEndsWithTheNewShape)
{
    LookScene scene(1);
    QMBehaviorSwitchType type; // blend to a cube, smoothing in and out
    scene.addItem(type, 0, 40);
    scene.animate(0);
    // During the blend the type stays the old shape, and the new one is named only by
    // transitionType.
    EXPECT_EQ(scene.data(0).type, QMObjectTypeSquare);
    EXPECT_EQ(scene.data(0).transitionType, QMObjectTypeCube);
    // The first frame is exactly 0, although the easing curve would already give 2 * (1 / 40) * (1
    // / 40) = 0.00125 there.
    EXPECT_EQ(scene.data(0).transitionProgress, 0.0f);
    scene.animate(10);
    // The first half eases in as 2 * p * p with p = (10 + 1) / 40, about 0.151. The second half
    // mirrors it from the end, so frame 30 uses the remaining 9 / 40 and gives about 0.899.
    EXPECT_FLOAT_EQ(scene.data(0).transitionProgress, 2 * (11 / 40.0f) * (11 / 40.0f));
    scene.animate(30);
    EXPECT_FLOAT_EQ(scene.data(0).transitionProgress, 1 - 2 * (9 / 40.0f) * (9 / 40.0f));
    scene.animate(39);
    // On the last frame the new shape becomes the type and both transition fields are cleared, so
    // a following item finds a plain cube.
    EXPECT_EQ(scene.data(0).type, QMObjectTypeCube);
    EXPECT_EQ(scene.data(0).transitionType, QMObjectTypeNone);
    EXPECT_EQ(scene.data(0).transitionProgress, 0.0f);
}

TEST(BehaviorSwitchType, SizeAdjustmentSquaresACubeAndRestoresThePicture)
{
    LookScene scene(1);
    giveTexture(scene.object(0), 400, 300); // width factor 1, height-to-width 0.75
    QMBehaviorSwitchType toCube;
    QMBehaviorSwitchType toSquare;
    toSquare.setNewType(QMObjectTypeSquare);
    // The new type stays at its default, a cube, so this item makes the same change as the first
    // and differs only in the size adjustment.
    QMBehaviorSwitchType keepSize;
    keepSize.setSizeAdjustment(0);
    scene.addItem(toCube, 0, 20);
    scene.addItem(toSquare, 20, 20);
    scene.addItem(keepSize, 40, 20);

    scene.animate(19);
    EXPECT_EQ(scene.data(0).type, QMObjectTypeCube);
    EXPECT_NEAR(scene.data(0).adjustFactor.width, 1.0f, 1e-5f);
    // The picture is 0.75 as high as it is wide, so the height is stretched by 1 / 0.75, about
    // 1.333, to make the cube's sides equal.
    EXPECT_NEAR(scene.data(0).adjustFactor.height, 1 / 0.75f, 1e-5f);
    EXPECT_NEAR(scene.data(0).adjustFactor.depth, 1.0f, 1e-5f);
    scene.animate(39);
    EXPECT_EQ(scene.data(0).type, QMObjectTypeSquare);
    EXPECT_NEAR(scene.data(0).adjustFactor.height, 1.0f, 1e-5f);
    scene.animate(59);
    EXPECT_EQ(scene.data(0).type, QMObjectTypeCube);
    EXPECT_NEAR(scene.data(0).adjustFactor.height, 1.0f, 1e-5f) << "size adjustment off keeps the factors";
}

TEST(BehaviorGrowTo, ScalesRelativeToTheSizeWhenJoining)
{
    LookScene scene(2);
    QMBehaviorGrowTo first;
    QMBehaviorGrowTo second;
    scene.addItem(first, 0, 25);
    scene.addItem(second, 25, 25);
    scene.animate(12);
    EXPECT_GT(scene.data(0).userFactor.width, 1.0f);
    EXPECT_LT(scene.data(0).userFactor.width, 2.0f);
    scene.animate(24);
    EXPECT_NEAR(scene.data(0).userFactor.width, 2.0f, 1e-5f);
    // The second item multiplies the width of 2 it found when it began, so 2 * 2 = 4; a target
    // taken as absolute would have stayed at 2. Height and depth have the default factor 1 and do
    // not change.
    scene.animate(49);
    EXPECT_NEAR(scene.data(1).userFactor.width, 4.0f, 1e-5f);
    EXPECT_NEAR(scene.data(1).userFactor.height, 1.0f, 1e-6f);
    EXPECT_NEAR(scene.data(1).userFactor.depth, 1.0f, 1e-6f);
}

TEST(BehaviorGrowTo, ShrinkingToNothingEarlyStaysFinite)
{
    LookScene scene(1);
    QMBehaviorGrowTo grow;
    grow.setGrowTo({ 0, 0.5f, 1 });
    grow.setShapeSpeed(2); // reaches the end half-way and then holds it
    scene.addItem(grow, 0, 20);
    scene.animate(19);
    // The width has been 0 for the whole second half. A step worked out as a ratio to the previous
    // size would be 0 / 0 there, and the resulting NaN would fail this comparison.
    EXPECT_EQ(scene.data(0).userFactor.width, 0.0f);
    EXPECT_NEAR(scene.data(0).userFactor.height, 0.5f, 1e-6f);
}

TEST(BehaviorTransparency, FadesToTheTargetFromAnyOpacity)
{
    LookScene scene(1);
    QMBehaviorTransparency toLow;
    toLow.setAlpha(0.2f);
    QMBehaviorTransparency toHalf;
    // The two default behaviors both aim at 0.5, one coming down from full opacity and the other
    // up from 0.2, so fading has to work in both directions.
    QMBehaviorTransparency toHalfAgain;
    scene.addItem(toHalf, 0, 10);
    scene.addItem(toLow, 10, 10);
    scene.addItem(toHalfAgain, 20, 10);
    scene.animate(4);
    EXPECT_GT(scene.data(0).alpha, 0.5f);
    EXPECT_LT(scene.data(0).alpha, 1.0f);
    scene.animate(9);
    EXPECT_NEAR(scene.data(0).alpha, 0.5f, 1e-6f);
    scene.animate(19);
    EXPECT_NEAR(scene.data(0).alpha, 0.2f, 1e-6f);
    scene.animate(29);
    EXPECT_NEAR(scene.data(0).alpha, 0.5f, 1e-6f);
}

TEST(BehaviorMovie, SeeksTheGroupAtTheItemsFirstFrame)
{
    LookScene scene(3);
    giveTexture(scene.object(0), 100, 100, 40, 10000);
    giveTexture(scene.object(1), 100, 100, 40, 2000);
    QMBehaviorMovie movie;
    movie.setMovieTime(3);
    movie.setMovieEndAction(QMMovieEndActionBounce);
    // The item begins at frame 5 so that ordinary playback can be seen first, with the default end
    // action still in place.
    scene.addItem(movie, 5, 10);

    scene.animate(4);
    EXPECT_EQ(scene.data(0).textureData.movieTime, 200); // five frames of playback
    EXPECT_EQ(scene.data(0).movieEndAction, QMMovieEndActionLoop);
    scene.animate(5);
    // Three seconds at 25 frames a second and 40 per frame make 3000. The frame of the seek adds
    // no playback step of its own.
    EXPECT_EQ(scene.data(0).textureData.movieTime, 3 * 40 * 25);
    EXPECT_EQ(scene.data(1).textureData.movieTime, 2000) << "capped at the movie's end";
    EXPECT_EQ(scene.data(0).movieEndAction, QMMovieEndActionBounce);
    // This object was given no texture and so has nothing to seek, but the end action must still
    // reach it.
    EXPECT_EQ(scene.data(2).movieEndAction, QMMovieEndActionBounce);
    scene.animate(6);
    EXPECT_EQ(scene.data(0).textureData.movieTime, 3040) << "no seek after the first frame";
}

TEST(BehaviorMovie, TimesOutsideTheMovieSeekToItsEnds)
{
    // The large value gives 3'000'000 * 40 * 25 = 3'000'000'000, more than a 32-bit int can hold.
    // Wrapped around it would be negative and end at 0 instead of 5000, so the product needs a
    // wider type before it is limited.
    for (int seconds : { -5, 3'000'000 }) {
        LookScene scene(1);
        giveTexture(scene.object(0), 100, 100, 40, 5000);
        QMBehaviorMovie movie;
        movie.setMovieTime(seconds);
        scene.addItem(movie, 0, 10);
        scene.animate(0);
        EXPECT_EQ(scene.data(0).textureData.movieTime, seconds < 0 ? 0 : 5000) << seconds;
    }
}
