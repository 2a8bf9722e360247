/*
 * Checks what an object takes from its texture: the width factor, the movie time and, at the end
 * of a movie, the next texture. It also covers the list of compositions and the handing of camera
 * and light to the view. Fake textures, a fake pool and a fake view supply the inputs and record
 * the calls. In the movie tests a call of setTextureTime advances the movie by one step, and the
 * end action decides what follows once a step passes either end. MovieRig must first be reset to
 * time zero, so that the original texture and its step are in force.
 */
#include "animation/QMOpenGLObject.h"

#include "SceneFakes.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

TEST(OpenGLObjectTexture, WidthFactorFollowsProportions)
{
    // The factor is width divided by height, capped at 1: 30x120 gives 0.25 and 200x100 gives 1. A
    // texture of size 0x0 also gives 1.
    const struct {
        int width, height;
        float factor;
    } cases[]
        = { { 200, 100, 1.0f }, { 100, 200, 0.5f }, { 100, 100, 1.0f }, { 30, 120, 0.25f }, { 0, 0, 1.0f } };
    for (const auto& c : cases) {
        FakeObjectTexture texture(c.width, c.height);
        QMOpenGLObject object;
        // Odd starting values show what setTexture replaces: the original width is recalculated
        // while 3 and 4 stay, and the adjust factor's 9s give way to the original's width and
        // height.
        object.setOriginalFactor({ 2.0f, 3.0f, 4.0f });
        object.setAdjustFactor({ 9.0f, 9.0f, 9.0f });
        object.setTexture(&texture, nullptr);
        const QMFactor original = object.originalFactor();
        EXPECT_FLOAT_EQ(original.width, c.factor) << c.width << "x" << c.height;
        EXPECT_EQ(original.height, 3.0f);
        EXPECT_EQ(original.depth, 4.0f);
        EXPECT_EQ(object.adjustFactor().width, original.width);
        EXPECT_EQ(object.adjustFactor().height, 3.0f);
    }
}

TEST(OpenGLObjectTexture, NoTextureAnswersZero)
{
    QMOpenGLObject object;
    object.setTexture(nullptr, nullptr);
    EXPECT_EQ(object.originalFactor().width, 1.0f);
    object.setMovieTimeToMilliseconds(5000);
    EXPECT_EQ(object.movieTime(), 0);
    // The texture time is still recorded, but there is no movie to advance.
    object.setTextureTime(12);
    EXPECT_EQ(object.textureTime(), 12);
    EXPECT_EQ(object.movieTime(), 0);
    // Must succeed, because a failed placement would leave the corners unset and the comparison
    // below would prove nothing.
    ASSERT_TRUE(object.updatePositionFaceUp());
    // Ratio 0 squeezes the picture to zero height.
    EXPECT_FLOAT_EQ(object.objectData().b1.y, object.objectData().b2.y);
}

TEST(OpenGLObjectTexture, SeekToMilliseconds)
{
    // Whole seconds count, cut towards zero, at 25 steps a second: 1999 ms with step 40 is 1 * 25
    // * 40 = 1000, and -1500 ms with step 24 is -600, not raised to 0. Results stop at the
    // duration. The last row gives 2147483 * 15000, below its duration but too large for an int,
    // so it stops at INT_MAX.
    const struct {
        int milliseconds;
        int step;
        long long duration;
        int expected;
    } cases[] = {
        { 1999, 40, 100000, 1000 },
        { 1999, 40, 600, 600 },
        { 1000, 24, 600, 600 },
        { 999, 24, 600, 0 },
        { -1500, 24, 600, -600 },
        { INT_MAX, 600, 1LL << 40, INT_MAX },
    };
    for (const auto& c : cases) {
        FakeObjectTexture movie(100, 100, c.step, c.duration);
        QMOpenGLObject object;
        object.setTexture(&movie, nullptr);
        object.setMovieTimeToMilliseconds(c.milliseconds);
        EXPECT_EQ(object.movieTime(), c.expected) << c.milliseconds << " ms, step " << c.step;
    }
}

TEST(OpenGLObjectTexture, StillPictureIgnoresTextureTime)
{
    FakeObjectTexture still(100, 100);
    QMOpenGLObject object;
    object.setTexture(&still, nullptr);
    // A step set on the object is not enough to move a still picture.
    object.setMovieTimeStep(10);
    object.setTextureTime(4);
    EXPECT_EQ(object.textureTime(), 4);
    EXPECT_EQ(object.movieTime(), 0);
}

namespace {
// A 100-unit movie advancing 40 units a frame; the end is passed on the third frame.
struct MovieRig {
    MovieRig()
    {
        // The third movie is left out of the list and offered as the random pick alone, so the
        // tests can tell a random switch from a next one.
        pool.movies = { original.get(), &second };
        pool.randomPick = &third;
        object.setOriginalTexture(original, &pool);
        object.resetOpenGLObjectToTimeZero();
    }
    std::shared_ptr<FakeObjectTexture> original = std::make_shared<FakeObjectTexture>(100, 100, 40, 100);
    FakeObjectTexture second { 200, 100, 40, 1000 };
    FakeObjectTexture third { 100, 400, 40, 2000 };
    FakeObjectTexturePool pool;
    // Declared last and so destroyed first, while the pool and the textures it points to still
    // exist.
    QMOpenGLObject object;
};
} // namespace

TEST(OpenGLObjectMovie, ForwardEndActions)
{
    // The third step reaches 120, past the end at 100. Bounce and stop hold the movie at 100, the
    // others start again at 0. The unknown action 7 behaves like stop.
    const struct {
        int action;
        int time;
        int step;
        int textureIndex; // 0 original, 1 next, 2 random
    } cases[] = {
        { QMMovieEndActionLoop, 0, 40, 0 },
        { QMMovieEndActionBounce, 100, -40, 0 },
        { QMMovieEndActionNextMovie, 0, 40, 1 },
        { QMMovieEndActionRandomMovie, 0, 40, 2 },
        { QMMovieEndActionStop, 100, 0, 0 },
        { 7, 100, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "end action " << c.action);
        MovieRig rig;
        QMObjectTexture* textures[] = { rig.original.get(), &rig.second, &rig.third };
        rig.object.setMovieEndAction(c.action);
        // The frame numbers start at 10 to show that the movie moves one step a call, whatever the
        // number; two calls give 80.
        rig.object.setTextureTime(10);
        rig.object.setTextureTime(11);
        EXPECT_EQ(rig.object.movieTime(), 80);
        EXPECT_EQ(rig.object.movieFirstFrame(), 0);
        rig.object.setTextureTime(12);
        EXPECT_EQ(rig.object.movieTime(), c.time);
        EXPECT_EQ(rig.object.movieTimeStep(), c.step);
        EXPECT_EQ(rig.object.movieFirstFrame(), 12);
        EXPECT_EQ(rig.object.texture(), textures[c.textureIndex]);
        EXPECT_EQ(rig.object.texturePool(), &rig.pool);
    }
}

TEST(OpenGLObjectMovie, BounceThenPlaysBackwardsAndBounceAgain)
{
    MovieRig rig;
    rig.object.setMovieEndAction(QMMovieEndActionBounce);
    // The third step would reach 120 but is held at 100; the overshoot of 20 is not carried into
    // the way back.
    for (int frame = 1; frame <= 3; ++frame)
        rig.object.setTextureTime(frame);
    ASSERT_EQ(rig.object.movieTime(), 100);
    rig.object.setTextureTime(4);
    EXPECT_EQ(rig.object.movieTime(), 60);
    rig.object.setTextureTime(5);
    EXPECT_EQ(rig.object.movieTime(), 20);
    rig.object.setTextureTime(6); // 20 - 40 passes the start
    EXPECT_EQ(rig.object.movieTime(), 0);
    EXPECT_EQ(rig.object.movieTimeStep(), 40);
    EXPECT_EQ(rig.object.movieFirstFrame(), 6);
    rig.object.setTextureTime(7);
    EXPECT_EQ(rig.object.movieTime(), 40);
}

TEST(OpenGLObjectMovie, BackwardEndActions)
{
    const struct {
        int action;
        int time;
        int step;
        int textureIndex;
    } cases[] = {
        { QMMovieEndActionLoop, 100, -40, 0 },
        { QMMovieEndActionBounce, 0, 40, 0 },
        { QMMovieEndActionNextMovie, 100, -40, 1 },
        { QMMovieEndActionRandomMovie, 100, -40, 2 },
        { QMMovieEndActionStop, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "end action " << c.action);
        MovieRig rig;
        QMObjectTexture* textures[] = { rig.original.get(), &rig.second, &rig.third };
        rig.object.setMovieEndAction(c.action);
        rig.object.setMovieTimeStep(-40);
        rig.object.setMovieTimeToMilliseconds(0);
        // Written straight into the record, since seeking works in whole seconds and cannot reach
        // 30. The next step gives 30 - 40 = -10, which passes the start.
        rig.object.objectData().textureData.movieTime = 30;
        rig.object.setTextureTime(20);
        // The time of the movie that ended, even after switching to a longer one.
        EXPECT_EQ(rig.object.movieTime(), c.time);
        EXPECT_EQ(rig.object.movieTimeStep(), c.step);
        EXPECT_EQ(rig.object.movieFirstFrame(), 20);
        EXPECT_EQ(rig.object.texture(), textures[c.textureIndex]);
    }
}

TEST(OpenGLObjectMovie, SwitchingMoviesTakesNewProportionsAndResetRestoresOriginal)
{
    MovieRig rig;
    rig.object.setMovieEndAction(QMMovieEndActionRandomMovie);
    for (int frame = 0; frame < 3; ++frame)
        rig.object.setTextureTime(frame);
    ASSERT_EQ(rig.object.texture(), &rig.third);
    EXPECT_EQ(rig.pool.randomCalls, 1);
    EXPECT_EQ(rig.pool.randomCurrent, rig.original.get()); // the pool leaves out the movie that ended
    EXPECT_FLOAT_EQ(rig.object.originalFactor().width, 0.25f);
    EXPECT_FLOAT_EQ(rig.object.adjustFactor().width, 0.25f);

    rig.object.setMovieEndAction(QMMovieEndActionNextMovie);
    // This step outlives the switches that follow. Back on the original movie, frame 5 passes its
    // end at 100 and picks the third movie, frame 6 reaches exactly 2000, and frame 7 passes it.
    // With the movie's own step of 40, frame 7 would have ended the original instead.
    rig.object.setMovieTimeStep(2000);
    rig.object.setTextureTime(3); // 0 + 2000 is not past 2000
    EXPECT_EQ(rig.object.texture(), &rig.third);
    rig.object.setTextureTime(4);
    EXPECT_EQ(rig.pool.nextCalls, 1);
    EXPECT_EQ(rig.object.texture(), rig.original.get()); // the fake pool wraps to its first movie

    rig.object.setMovieEndAction(QMMovieEndActionRandomMovie);
    for (int frame = 5; frame < 8; ++frame)
        rig.object.setTextureTime(frame);
    ASSERT_EQ(rig.object.texture(), &rig.third);
    EXPECT_EQ(rig.pool.randomCurrent, &rig.third); // frame 7 ended the third movie itself
    rig.object.resetOpenGLObjectToTimeZero();
    EXPECT_EQ(rig.object.texture(), rig.original.get());
    // The reset also drops the step of 2000 and takes the original movie's again.
    EXPECT_EQ(rig.object.movieTimeStep(), 40);
}

TEST(OpenGLObjectMovie, PoolWithoutAnotherMovieKeepsCurrentOne)
{
    MovieRig rig;
    // With nothing to switch to, the current movie starts again from 0, as with the loop action.
    rig.pool.randomPick = nullptr;
    rig.object.setMovieEndAction(QMMovieEndActionRandomMovie);
    for (int frame = 0; frame < 3; ++frame)
        rig.object.setTextureTime(frame);
    EXPECT_EQ(rig.object.texture(), rig.original.get());
    EXPECT_EQ(rig.object.movieTime(), 0);

    // The same must hold for an object that has no pool at all.
    QMOpenGLObject loose;
    FakeObjectTexture movie(100, 100, 40, 100);
    loose.setTexture(&movie, nullptr);
    loose.setMovieTimeStep(40);
    loose.setMovieEndAction(QMMovieEndActionNextMovie);
    for (int frame = 0; frame < 3; ++frame)
        loose.setTextureTime(frame);
    EXPECT_EQ(loose.texture(), &movie);
    EXPECT_EQ(loose.movieTime(), 0);
}

TEST(OpenGLObjectCompositions, ThirtyEntriesThenRefused)
{
    QMOpenGLObject object;
    const QString path = QStringLiteral("/compositions/Glow.qtz");
    const QString other = QStringLiteral("/compositions/Blur.qtz");
    const Dictionary attributes { { QStringLiteral("Radius"), 3 } };
    EXPECT_FALSE(object.addQuartzRenderer(nullptr, &attributes, 0.5f));
    EXPECT_EQ(object.quartzRendererCount(), 0);
    // Even entries take path and odd ones other, so entry 29 holds other; the refused call passes
    // path and would show if it had overwritten the last entry.
    for (int i = 0; i < QMMaxQuartzRenderers; ++i)
        ASSERT_TRUE(object.addQuartzRenderer(i % 2 ? &other : &path, &attributes, float(i) / 30.0f)) << i;
    EXPECT_FALSE(object.addQuartzRenderer(&path, &attributes, 0.25f));
    EXPECT_EQ(object.quartzRendererCount(), QMMaxQuartzRenderers);
    // A reference to the live record, so the checks after the resets see the current state. The
    // record holds the caller's pointers, not copies, so the strings must outlive the entries.
    const QMTextureDateType& t = object.objectData().textureData;
    EXPECT_EQ(t.quartzRenderers[29], &other);
    EXPECT_EQ(t.quartzAttributes[29], &attributes);
    EXPECT_DOUBLE_EQ(t.quartzTime[29], double(29.0f / 30.0f));

    object.resetOpenGLObjectForNewAnimationTime();
    EXPECT_EQ(object.quartzRendererCount(), 0);
    for (int i = 0; i < QMMaxQuartzRenderers; ++i) {
        EXPECT_EQ(t.quartzRenderers[i], nullptr);
        EXPECT_EQ(t.quartzAttributes[i], nullptr);
    }
    EXPECT_TRUE(object.addQuartzRenderer(&path, nullptr, 1.0f));
    EXPECT_EQ(t.quartzRenderers[0], &path);
    object.resetOpenGLObjectToTimeZero();
    EXPECT_EQ(object.quartzRendererCount(), 0);
}

TEST(OpenGLObjectEnvironment, CameraAndLightReachTheViewUnlessHidden)
{
    // Declared before the objects that point to it, so it outlives them.
    FakeObjectView view;
    QMOpenGLObject camera(QMObjectTypeCamera, 256.0f, &view);
    camera.setCameraPosition(QMVector { 1.0f, 2.0f, 3.0f });
    camera.setCameraAngle(QMVector { 10.0f, 20.0f, 30.0f });
    camera.setCameraFovy(60.0f);
    QMVector out {};
    camera.getCameraPosition(out);
    EXPECT_EQ(out.z, 3.0f);
    camera.getCameraAngle(out);
    EXPECT_EQ(out.y, 20.0f);

    QMCameraType current {};
    camera.getCurrentCamera(current);
    EXPECT_EQ(current.fovy, 30.0f); // the view's, not the object's

    // The setters alone have not touched the view; prepareOpenGLEnvironmentForTime hands the
    // camera over, and not while the object is hidden.
    camera.setHidden(true);
    camera.prepareOpenGLEnvironmentForTime(0);
    EXPECT_EQ(view.cameraSets, 0);
    camera.setHidden(false);
    camera.prepareOpenGLEnvironmentForTime(0);
    ASSERT_EQ(view.cameraSets, 1);
    EXPECT_EQ(view.current.x, 1.0f);
    EXPECT_EQ(view.current.az, 30.0f);
    EXPECT_EQ(view.current.fovy, 60.0f);

    QMOpenGLObject light(QMObjectTypeLight, 256.0f, &view);
    light.initWithLightNumber(3);
    light.setLight({ 1, 4.0f, 5.0f, 6.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.25f, 1.0f });
    // Emptied so that the count below covers just the prepare call.
    view.lights.clear();
    light.prepareOpenGLEnvironmentForTime(0);
    ASSERT_EQ(view.lights.size(), 1u);
    EXPECT_EQ(view.lights[0].first, 3);
    EXPECT_EQ(view.lights[0].second.green, 0.25f);

    QMOpenGLObject picture(QMObjectTypeSquare, 256.0f, &view);
    picture.prepareOpenGLEnvironmentForTime(0);
    EXPECT_EQ(view.cameraSets, 1);
    EXPECT_EQ(view.lights.size(), 1u);

    QMOpenGLObject viewless(QMObjectTypeCamera, 256.0f, nullptr);
    viewless.prepareOpenGLEnvironmentForTime(0); // nothing to hand to, nothing happens
}
