// The scene target: during a frame the objects' camera and lights go into the frame's scene and
// the view hears nothing; between frames they reach the view, as a track reset's light must.
#include "show/QMSceneView.h"
#include "show/QMShowSceneTarget.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives a scene target against a recording view that stores each camera and light handed to it,
// so a test can check silence as well as delivery. Between beginFrame and endFrame, writes end up
// in the scene passed in and raise flags that stay readable after the frame. Outside that pair the
// same calls reach the view. The next beginFrame clears the flags, so a caller must read them
// before it.
class RecordingView : public QMSceneView {
public:
    // Differs from the current camera below in z and fovy, so an answer shows which of the two was
    // asked.
    QMCameraType defaultCamera() const override { return { 1, 2, 3, 0, 0, 0, 30 }; }
    QMCameraType currentCamera() const override { return camera; }
    void setCamera(const QMCameraType& c) override
    {
        camera = c;
        ++cameraSets;
    }
    void setLight(const QMLightType& light, int index) override { lights.push_back({ index, light }); }
    void setOpenGLObjectsArrays(const std::vector<const QMOpenGLObjectList*>&) override { }
    QMCameraType resetCamera() override { return camera = defaultCamera(); }
    void resetLightAtIndex(int) override { }
    QMSceneState sceneState() const override { return {}; }
    void setSceneState(const QMSceneState&) override { }

    QMCameraType camera { 0, 0, 9, 0, 0, 0, 45 };
    int cameraSets = 0;
    std::vector<std::pair<int, QMLightType>> lights;
};

// Only red varies, so comparing that one field is enough to tell which light arrived.
QMLightType light(float red)
{
    return QMLightType { 1, 1, 2, 3, 0, 0, 0, red, 0.5f, 0.25f };
}

TEST(ShowSceneTargetTest, DuringAFrameTheSceneTakesCameraAndLightsAndTheViewHearsNothing)
{
    RecordingView view;
    QMShowSceneTarget target;
    target.setView(&view);
    QMSceneState scene;
    scene.camera = { 0, 0, 4, 10, 0, 0, 45 };

    target.beginFrame(scene);
    EXPECT_FLOAT_EQ(target.currentCamera().z, 4) << "the frame starts from its own scene";
    EXPECT_FLOAT_EQ(target.defaultCamera().fovy, 30) << "the default camera is the view's";
    target.setCamera({ 5, 6, 7, 0, 0, 0, 45 });
    EXPECT_FLOAT_EQ(target.currentCamera().x, 5);
    target.setLight(light(0.75f), 3);
    // Lights are numbered 1 to 4. Writes to 0 and 5 are dropped, and lightWasSet answers false for
    // both instead of failing.
    target.setLight(light(0.1f), 0);
    target.setLight(light(0.1f), 5);
    target.endFrame();

    EXPECT_FLOAT_EQ(scene.camera.x, 5);
    EXPECT_FLOAT_EQ(scene.camera.z, 7);
    EXPECT_FLOAT_EQ(scene.light(3).red, 0.75f);
    EXPECT_FLOAT_EQ(scene.light(1).red, 1) << "light 1 keeps its reset colour";
    EXPECT_TRUE(target.cameraWasSet());
    // Entry index - 1 belongs to light index, so the single true stands for light 3.
    const bool wanted[] = { false, false, true, false };
    for (int index = 1; index <= 4; ++index)
        EXPECT_EQ(target.lightWasSet(index), wanted[index - 1]) << "light " << index;
    EXPECT_FALSE(target.lightWasSet(0));
    EXPECT_FALSE(target.lightWasSet(5));

    EXPECT_EQ(view.cameraSets, 0);
    EXPECT_TRUE(view.lights.empty());
    EXPECT_FLOAT_EQ(view.camera.z, 9);
}

TEST(ShowSceneTargetTest, EachFrameStartsWithNothingSetAndBetweenFramesTheViewIsTold)
{
    RecordingView view;
    QMShowSceneTarget target;
    target.setView(&view);
    QMSceneState first;
    target.beginFrame(first);
    target.setCamera({ 5, 6, 7, 0, 0, 0, 45 });
    target.setLight(light(0.75f), 2);
    target.endFrame();

    QMSceneState second;
    // The camera and light 2 were set in the first frame; a flag carried over would show up here.
    target.beginFrame(second);
    EXPECT_FALSE(target.cameraWasSet());
    EXPECT_FALSE(target.lightWasSet(2));
    target.endFrame();

    EXPECT_FLOAT_EQ(target.currentCamera().z, 9) << "outside a frame the camera is the view's";
    target.setCamera({ 0, 0, 11, 0, 0, 0, 45 });
    target.setLight(light(0.5f), 4);
    EXPECT_EQ(view.cameraSets, 1);
    EXPECT_FLOAT_EQ(view.camera.z, 11);
    ASSERT_EQ(view.lights.size(), 1u);
    EXPECT_EQ(view.lights[0].first, 4);
    EXPECT_FLOAT_EQ(view.lights[0].second.red, 0.5f);
    // The camera written after endFrame had z 11. The scene still has the default z, so the target
    // no longer writes to it.
    EXPECT_FLOAT_EQ(second.camera.z, QMDefaultCamera.z) << "a frame that ended takes nothing more";
}

TEST(ShowSceneTargetTest, WithoutAViewTheDefaultCameraStandsInAndWritesGoNowhere)
{
    QMShowSceneTarget target;
    EXPECT_FLOAT_EQ(target.defaultCamera().z, QMDefaultCamera.z);
    EXPECT_FLOAT_EQ(target.currentCamera().z, QMDefaultCamera.z);
    // With neither a frame nor a view there is nowhere to keep the value, so currentCamera goes on
    // answering the default.
    target.setCamera({ 0, 0, 11, 0, 0, 0, 45 });
    target.setLight(light(0.5f), 1);
    EXPECT_FLOAT_EQ(target.currentCamera().z, QMDefaultCamera.z);
}

} // namespace
