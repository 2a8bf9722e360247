/*
 * Draws small scenes off-screen through a QMOpenGLView and compares chosen pixels, along with the
 * view's own state and its calls to helpers, with values worked out by hand. A scene goes from
 * texture() or solid() into picture(), then through showObjects() to the view, and comes back from
 * render() as an upright image in which project() finds the pixel of a scene point. Delegates,
 * buttons, box sources and secondary views are locals of a test and are detached before it ends,
 * because the view lives on until TearDown.
 */
#include "test_view_fixture.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "rendering/GLOffscreenTarget.h"
#include "support/RecordingAlertPresenter.h"

#include <QTemporaryDir>

#include <cstring>

namespace {

// An expected colour may hold -1 in a component, which colourNear() then leaves unchecked; the
// tests do so where alpha is not the point.
constexpr Rgba kRed { 255, 0, 0, 255 };
constexpr Rgba kGreen { 0, 255, 0, 255 };
constexpr Rgba kBlue { 0, 0, 255, 255 };
constexpr Rgba kWhite { 255, 255, 255, 255 };

TEST_F(SceneTest, SquareAtTheCentreOfAClearFrameShowsItsTextureUpright)
{
    for (bool rectangle : { true, false }) {
        SCOPED_TRACE(rectangle ? "rectangle textures" : "2-D textures");
        // Must come before texture(), which reads the choice from the globals while it builds.
        useRectangleTextures(rectangle);
        settings.settings().setFloat(0.5f, "ClearColorBlue");
        view->readClearColorFromPreferences();
        // Red above, green below: the picture's top row must be shown at the top.
        showObjects({ picture(texture(64, 64, kRed, kGreen), { 0, 0, 0 }) });
        const QImage frame = render();

        const QPoint centre = project(0, 0, 0);
        // Image rows count downwards, so four rows less than the centre is the upper half of the
        // picture.
        EXPECT_TRUE(colourNear(frame, centre.x(), centre.y() - 4, kRed));
        EXPECT_TRUE(colourNear(frame, centre.x(), centre.y() + 4, kGreen));
        // The picture is 2 wide and centred on the origin, so it ends at 1: 0.9 lies just inside
        // its top right corner, 1.1 just outside the bottom right one.
        const QPoint inside = project(0.9f, 0.9f, 0);
        const QPoint outside = project(1.1f, -1.1f, 0);
        EXPECT_TRUE(colourNear(frame, inside.x(), inside.y(), kRed));
        // Blue 0.5 x 255 is 127.5, hence 128.
        EXPECT_TRUE(colourNear(frame, outside.x(), outside.y(), { 0, 0, 128, 0 })) << "clear colour, alpha 0";
        EXPECT_TRUE(colourNear(frame, 0, 0, { 0, 0, 128, 0 }));
        // The tracks handed to the view still point to these objects, so the next pass must call
        // showObjects() before it renders.
        objects.clear();
    }
}

TEST_F(SceneTest, OpaqueObjectsHideWhatIsBehindAndTransparentOnesBlendFarToNear)
{
    QMOpenGLObject* red = picture(solid(kRed), { 0, 0, 0 });
    QMOpenGLObject* green = picture(solid(kGreen), { 0, 0, -1 });
    // The nearer one first: the order of the tracks must not matter.
    showObjects({ red, green });
    const QPoint centre = project(0, 0, 0);
    EXPECT_TRUE(colourNear(render(), centre.x(), centre.y(), kRed));

    QMOpenGLObject* blue = picture(solid(kBlue), { 0, 0, 1 }, QMObjectTypeSquare, 0.5f);
    showObjects({ blue, red, green });
    // Half of blue over half of red gives 0.5 x 255 = 128 in both. Green at z -1 adds nothing,
    // since the opaque red covers it.
    EXPECT_TRUE(colourNear(render(), centre.x(), centre.y(), { 128, 0, 128, -1 }, 4));

    // Farthest first: seen from z 5 the distances are 6, 5 and 4, whatever order the tracks came
    // in.
    const auto& sorted = view->sortedByCameraDistanceObjectsInArrays(view->openGLObjectsArrays());
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0], green);
    EXPECT_EQ(sorted[1], red);
    EXPECT_EQ(sorted[2], blue);
}

TEST_F(SceneTest, OnlyFullyOpaqueObjectsWriteDepth)
{
    // Turned half round, the camera sees z = -1 nearer than z = +1, but the order stays by z: the
    // nearer picture is drawn first. Unless it writes depth, the farther one covers it.
    QMCameraType camera = view->camera();
    camera.ay = 180;
    view->setCamera(camera);
    struct Case {
        float nearAlpha;
        Rgba centre;
    };
    // At 0.999 the blue picture writes no depth, so the red one drawn after it covers it. At
    // exactly 1.0 it does, and red fails the depth test.
    for (Case c : { Case { 0.999f, kRed }, Case { 1.0f, kBlue } }) {
        objects.clear();
        QMOpenGLObject* nearer = picture(solid(kBlue), { 0, 0, -1 }, QMObjectTypeSquare, c.nearAlpha);
        QMOpenGLObject* farther = picture(solid(kRed), { 0, 0, 1 });
        showObjects({ nearer, farther });
        // project() reckons with an unrotated camera, so the middle pixel of the 64 x 64 frame is
        // named directly.
        EXPECT_TRUE(colourNear(render(), 32, 32, { c.centre.r, c.centre.g, c.centre.b, -1 }, 4))
            << c.nearAlpha;
    }
}

// A picture that only opaque squares make is drawn without blending, nearest first; it must be
// exactly the picture of the same squares blended far to near, which one translucent picture
// out of sight (behind the camera) brings back. Tilted squares cut through each other and two
// stand at the same distance, so that fragments of equal depth meet.
TEST_F(SceneTest, OpaqueSquaresMakeTheSamePictureAsBlendingThemFarToNear)
{
    const Rgba colours[] = { kRed, kGreen, kBlue, kWhite, { 200, 120, 40, 255 }, { 30, 90, 160, 255 } };
    struct Placement {
        QMVector position;
        QMVector faceto;
    };
    // The first two squares both lie in the plane z = 0 and overlap, which gives the fragments of
    // equal depth; the tilted ones do the cutting through.
    const Placement placements[] = { { { 0, 0, 0 }, { 0, 0, 1 } }, { { 0.4f, 0.3f, 0 }, { 0, 0, 1 } },
        { { -0.3f, 0.2f, 0.1f }, { 1, 0, 1 } }, { { 0.1f, -0.4f, -0.2f }, { 0, 1, 2 } },
        { { 0.5f, -0.1f, 0.05f }, { -1, 0.5f, 1 } }, { { -0.6f, -0.5f, -0.5f }, { 0, 0, 1 } } };
    std::vector<QMOpenGLObject*> shown;
    for (size_t i = 0; i < std::size(placements); ++i) {
        // The lower half takes the next colour in the list, and the last square wraps round to
        // red. Two colours a square make a wrong winner visible in more places.
        QMOpenGLObject* object
            = picture(texture(64, 48, colours[i], colours[(i + 1) % 6]), placements[i].position);
        object->setFaceto(placements[i].faceto);
        // picture() worked the position out for the first facing direction, so a changed one needs
        // it done again.
        ASSERT_TRUE(object->updatePositionFaceUp());
        shown.push_back(object);
    }
    for (float cameraTurn : { 0.0f, 25.0f }) {
        QMCameraType camera = view->camera();
        camera.ay = cameraTurn;
        view->setCamera(camera);
        showObjects(shown);
        const QImage opaque = render(96, 80);
        // A copy, so that the list shown at the next camera turn is opaque throughout again.
        std::vector<QMOpenGLObject*> withTranslucent = shown;
        // With the camera at z 5 this stands at z 15, behind it. It adds no pixel, but its alpha
        // of 0.5 makes the view blend the whole scene.
        withTranslucent.push_back(picture(solid(kWhite), { 0, 0, camera.z + 10 }, QMObjectTypeSquare, 0.5f));
        showObjects(withTranslucent);
        const QImage blended = render(96, 80);
        ASSERT_EQ(opaque.size(), blended.size());
        // Compared without tolerance: one pixel won by a different square at equal depth fails the
        // test.
        EXPECT_TRUE(opaque == blended) << "camera turned by " << cameraTurn;
        // Not a blank frame: the squares are there.
        EXPECT_NE(opaque.pixel(48, 40), opaque.pixel(0, 0));
    }
}

TEST_F(SceneTest, LightDarkensFacesTurnedAwayFromIt)
{
    showObjects({ picture(solid(kWhite), { 0, 0, 0 }) });
    const QPoint centre = project(0, 0, 0);
    EXPECT_TRUE(colourNear(render(), centre.x(), centre.y(), kWhite)) << "no light: unlit texture colours";

    struct Case {
        QMVector from;
        int expected; // global ambient 0.2 + light ambient 0.3 + diffuse 0.3 x cos
    };
    // Light from the front has cosine 1: 0.2 + 0.3 + 0.3 = 0.8, and 0.8 x 255 = 204. From behind
    // or from the side the diffuse part is nothing, which leaves 0.5 x 255 = 128.
    for (Case c : { Case { { 0, 0, 1 }, 204 }, Case { { 0, 0, -1 }, 128 }, Case { { 1, 0, 0 }, 128 } }) {
        QMLightType light {};
        light.enabled = 1;
        light.x = c.from.x;
        light.y = c.from.y;
        light.z = c.from.z;
        light.red = light.green = light.blue = 0.3f;
        // Each pass overwrites the same light, so the cases do not add up.
        view->setLight(light, 2);
        EXPECT_TRUE(
            colourNear(render(), centre.x(), centre.y(), { c.expected, c.expected, c.expected, 255 }, 3))
            << c.from.x << " " << c.from.z;
    }
}

TEST_F(SceneTest, AspectRatioMaskShadesOutsideTheExportFrame)
{
    settings.settings().setFloat(1.0f, "ClearColorRed");
    view->readClearColorFromPreferences();
    view->setDrawAspectRatioIndicators(true);
    EXPECT_TRUE(colourNear(render(128, 64, true), 10, 32, { 255, 0, 0, -1 })) << "no ratio set: no mask";

    // The two bad values come after a good one, so that an accepted one would show as a changed
    // ratio.
    view->setExportMovieAspectRatio(1.0f);
    view->setExportMovieAspectRatio(0.0f);
    view->setExportMovieAspectRatio(-2.0f);
    EXPECT_FLOAT_EQ(view->exportMovieAspectRatio(), 1.0f) << "0 and negative ratios are ignored";

    // The square export frame, 1.01 x 1.01 of the view's height at the centre of a 2:1 view.
    const QImage frame = render(128, 64, true);
    // Red is (255 + 128) / 2 = 191, green and blue (0 + 128) / 2 = 64.
    const Rgba shaded { 191, 64, 64, -1 }; // half grey over red
    // The frame is 1.01 x 64, about 65 pixels wide, and so spans columns 32 to 96 or thereabouts.
    // Columns 10 and 117 fall in the bands, 64 and 50 within the frame.
    EXPECT_TRUE(colourNear(frame, 10, 32, shaded, 3)) << "left band";
    EXPECT_TRUE(colourNear(frame, 117, 32, shaded, 3)) << "right band";
    EXPECT_TRUE(colourNear(frame, 64, 32, { 255, 0, 0, -1 })) << "inside the frame";
    EXPECT_TRUE(colourNear(frame, 50, 10, { 255, 0, 0, -1 }));
    view->setDrawAspectRatioIndicators(false);
    EXPECT_TRUE(colourNear(render(128, 64, true), 10, 32, { 255, 0, 0, -1 }));
}

TEST_F(SceneTest, ViewportWidthIsRoundedDownToAMultipleOfEight)
{
    struct Case {
        QSizeF bounds;
        QSize viewport;
    };
    // 647.9 gives 640 and not 648, as the width goes down and not to the nearest multiple. The
    // height merely loses its fraction, and a width below 8 ends as 0.
    for (Case c : { Case { { 641, 48 }, { 640, 48 } }, Case { { 640, 48 }, { 640, 48 } },
             Case { { 647.9, 30.7 }, { 640, 30 } }, Case { { 7, 7 }, { 0, 7 } } }) {
        view->setBounds(c.bounds);
        EXPECT_EQ(view->viewportSize(), c.viewport) << c.bounds.width();
    }
    // 801 is no multiple of eight, so this also shows that the rounding does not apply in full
    // screen.
    view->setRunsFullScreen(true);
    view->setMainScreenSize({ 801, 601 });
    EXPECT_EQ(view->viewportSize(), QSize(801, 601)) << "full screen: the whole main screen";
    view->setRunsFullScreen(false);

    // Drawn at 641, the scene covers 640 columns and its projection has aspect 640 / 48.
    showObjects({ picture(solid(kRed), { 0, 0, 0 }) });
    // The queries below read the OpenGL state this drawing leaves behind, so nothing else may draw
    // in between.
    render(641, 48);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 48);
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // In a perspective matrix element 5 divided by element 0 is the aspect. It must be 13.333; the
    // unrounded width of 641 would give 13.354, far outside the tolerance.
    EXPECT_NEAR(projection[5] / projection[0], 640.0 / 48.0, 1e-6);
}

TEST_F(SceneTest, DisabledDrawingLeavesThePreviousFrame)
{
    showObjects({ picture(solid(kRed), { 0, 0, 0 }) });
    const QImage first = render();
    // The scene is emptied before drawing is disabled, so a frame drawn in spite of that would
    // come out blank and differ from the first.
    showObjects({});
    view->setDrawDisabled(true);
    EXPECT_EQ(render(), first);
    view->setDrawDisabled(false);
    EXPECT_NE(render(), first);
}

TEST_F(SceneTest, LightsByIndex)
{
    const QMLightType first = view->lightAtIndex(1);
    EXPECT_EQ(first.enabled, 0);
    EXPECT_EQ(first.red, 1.0f);
    EXPECT_EQ(view->lightAtIndex(2).red, 0.0f) << "lights 2 to 4 start all zero";

    QMLightType light {};
    light.enabled = 1;
    light.x = 3;
    light.red = 0.25f;
    // Red 0.25 serves as a mark: the lights start with red 1 or 0, so finding it at an index from
    // 1 to 4 would mean that a write went astray.
    view->setLight(light, 0);
    view->setLight(light, 5);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(view->lightAtIndex(i).red, 0.25f) << "indices outside 1 to 4 are ignored";
    view->setLight(light, 1);
    // Reading and writing treat a bad index differently: a write is dropped, while a read falls
    // back to light 1.
    EXPECT_EQ(view->lightAtIndex(7).red, 0.25f) << "read as light 1";
    EXPECT_EQ(view->lightAtIndex(0).x, 3.0f);

    // Brings back the starting colour and switches the light off, but leaves alone the x of 3 set
    // above.
    view->resetLightAtIndex(1);
    const QMLightType reset = view->lightAtIndex(1);
    EXPECT_EQ(reset.enabled, 0);
    EXPECT_EQ(reset.red, 1.0f);
    EXPECT_EQ(reset.blue, 1.0f);
    EXPECT_EQ(reset.x, 3.0f) << "position kept";
}

TEST_F(SceneTest, EditingAidsMarkerAxesAndContainerBoxes)
{
    QMSelectedItemIdicatorType marker {};
    marker.enabled = 0; // shown whatever the record says
    view->setSelectedItemIndicator(marker);
    // No picture has been shown in this test, so the red can come from the marker alone, which
    // stands at the origin because its record is zeroed.
    EXPECT_TRUE(colourNear(render(), 32, 32, kRed));
    view->clearSelectedItemIndicator();
    EXPECT_TRUE(colourNear(render(), 32, 32, { 0, 0, 0, 0 }));

    // The x axis runs from the origin to the right along the centre row.
    view->setDrawCoordSystem(true);
    QMCameraType camera = view->camera();
    camera.z = 20;
    view->setCamera(camera);
    // An odd height puts the centre line in the middle of row 32; with 64 rows it would fall
    // between two. The width of 65 is drawn as 64 columns, hence the 64 x 65 given to project().
    const QImage axes = render(65, 65);
    const QPoint along = project(2.5f, 0, 0, 64, 65);
    bool white = false;
    // A line may land one row to either side, depending on how it is rasterized, so one white
    // pixel in three rows is enough.
    for (int dy = -1; dy <= 1; ++dy)
        white = white || colourNear(axes, along.x(), 32 + dy, kWhite, 10);
    EXPECT_TRUE(white);
    view->setDrawCoordSystem(false);

    // A source of one box, reported as selected, which is why its edges are looked for in red.
    struct Boxes : QMBoundingBoxSource {
        int boundingBoxesCount() const override { return 1; }
        QMContainerBoundingBox boundingBoxAtIndex(int, bool& isSelected) const override
        {
            isSelected = true;
            // Turned by 90 degrees about z, the wide flat box stands upright.
            return { { -4, -1, 0 }, { 4, 1, 0 }, { 0, 0, 0 }, { 0, 0, 90 } };
        }
    } boxes;
    // The camera still stands at z 20 from the axes above, far enough back to see the box's full
    // height.
    view->setAdditionalDisplaySource(&boxes);
    const QImage boxed = render(64, 64);
    // Turned, the box spans x -1 to 1 and y -4 to 4. The point (0.5, 4) is therefore on its top
    // edge, and (4, 0.5) lies on the right edge it would have had unturned.
    const QPoint top = project(0.5f, 4, 0);
    const QPoint right = project(4, 0.5f, 0);
    int redOnTop = 0;
    for (int dy = -1; dy <= 1; ++dy)
        redOnTop += colourNear(boxed, top.x(), top.y() + dy, kRed, 10) ? 1 : 0;
    EXPECT_GE(redOnTop, 1) << "the top edge of the upright box";
    EXPECT_TRUE(colourNear(boxed, right.x(), right.y(), { 0, 0, 0, 0 }))
        << "nothing where the unturned box would be";
    view->setAdditionalDisplaySource(nullptr);
}

// Counts the calls to display() in place of drawing, so a secondary view's redraws can be checked
// without a frame of its own.
class CountingView : public QMOpenGLView {
public:
    using QMOpenGLView::QMOpenGLView;
    void display() override { ++displays; }
    int displays = 0;
};

// Counts what the view reports, which tells a handled drag from one passed on to the delegate.
class RecordingDelegate : public QMOpenGLViewDelegate {
public:
    void takeCameraValueFrom(QMOpenGLView&) override { ++cameraChanges; }
    void beginDragging(QMOpenGLView&) override { ++drags; }
    int cameraChanges = 0;
    int drags = 0;
};

TEST_F(SceneTest, SecondaryViewsMirrorTheSceneAndRedrawWithTheMainView)
{
    CountingView top(*globals, services);
    CountingView side(*globals, services);
    view->setSecondOpenGLView(&top);
    view->setThirdOpenGLView(&side);

    showObjects({ picture(solid(kRed), { 0, 0, 0 }) });
    EXPECT_EQ(top.openGLObjectsArrays(), view->openGLObjectsArrays());
    EXPECT_EQ(side.openGLObjectsArrays().size(), 1u);

    view->setNeedsDisplay(true);
    // The count runs from the view's creation, so showing the scene and asking for display
    // together cause a single redraw.
    EXPECT_EQ(top.displays, 1);
    EXPECT_EQ(side.displays, 1);
    view->setNeedsDisplay(false);
    EXPECT_EQ(top.displays, 1);

    view->setDrawDisabled(true);
    EXPECT_TRUE(top.isDrawDisabled() && side.isDrawDisabled());
    view->enableMoviePlayback(false);
    EXPECT_TRUE(view->isMoviePlaybackDisabled() && top.isMoviePlaybackDisabled());
    view->enableQuartzComposition(true);
    EXPECT_FALSE(side.isQuartzCompositionDisabled());

    // In full screen new scenes and camera changes stay with this view.
    view->setRunsFullScreen(true);
    const int before = top.displays;
    showObjects({});
    view->setCamera(QMDefaultCamera);
    // Just the number of tracks is compared, since showObjects({}) has emptied the list that top
    // still points to.
    EXPECT_EQ(top.openGLObjectsArrays().size(), 1u);
    EXPECT_EQ(top.displays, before);
    // top and side go out of scope before the view does, so it must let go of them here.
    view->setSecondOpenGLView(nullptr);
    view->setThirdOpenGLView(nullptr);
}

TEST_F(SceneTest, MouseDragsMoveTurnAndZoomTheCamera)
{
    RecordingDelegate delegate;
    view->mouseDown({ 0, 0 }, 1);
    view->mouseDragged({ 50, 0 }, 1, false, false);
    EXPECT_EQ(view->camera().x, 0.0f) << "no delegate: the mouse does nothing";

    view->setDraggingDelegate(&delegate);
    struct Case {
        bool shift, option;
        QMCameraType expected; // from the camera (0, 0, 5, 0, 0, 0, 45), mouse moved 10 right, 5 up
    };
    // Ten right and five up move the camera by 0.4 and 0.2, which is 0.04 a point. With option the
    // same drag turns it by 2 about y and -1 about x, or 0.2 a point; shift changes z, and both
    // keys together turn it about z.
    const Case cases[] = {
        { false, false, { 0.4f, 0.2f, 5, 0, 0, 0, 45 } },
        { true, false, { 0, 0, 4.8f, 0, 0, 0, 45 } },
        { false, true, { 0, 0, 5, -1, 2, 0, 45 } },
        { true, true, { 0, 0, 5, 0, 0, 1, 45 } },
    };
    for (const Case& c : cases) {
        // Starting afresh keeps one case's movement out of the next.
        QMCameraType start = QMDefaultCamera;
        start.z = 5;
        view->setCamera(start);
        // Sets the point the drag is measured from: 110 - 100 = 10 and 105 - 100 = 5.
        view->mouseDown({ 100, 100 }, 1);
        view->mouseDragged({ 110, 105 }, 1, c.shift, c.option);
        const QMCameraType got = view->camera();
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
        EXPECT_FLOAT_EQ(got.z, c.expected.z);
        EXPECT_FLOAT_EQ(got.ax, c.expected.ax);
        EXPECT_FLOAT_EQ(got.ay, c.expected.ay);
        EXPECT_FLOAT_EQ(got.az, c.expected.az);
    }
    EXPECT_GE(delegate.cameraChanges, 8);

    view->mouseDown({ 0, 0 }, 2);
    EXPECT_EQ(view->camera().z, 20.0f) << "a double click resets";
    // The zoom setters store the value negated. They also take the camera away from its defaults,
    // so the reset by the double-click drag below has something to undo.
    view->setZoomZ(7);
    view->setZoomY(2);
    EXPECT_EQ(view->camera().z, -7.0f);
    EXPECT_EQ(view->camera().y, -2.0f);
    view->mouseDragged({ 10, 10 }, 2, false, false);
    EXPECT_EQ(view->camera().z, 20.0f) << "a double-click drag resets";

    view->setForwardDragsToDelegate(true);
    view->mouseDragged({ 10, 10 }, 1, false, false);
    EXPECT_EQ(delegate.drags, 1);
    view->setDraggingDelegate(nullptr);
}

// Keeps the last title and colour it was given, for comparison after a frame.
class RecordingButton : public QMMemoryInfoButton {
public:
    void setMemoryTitle(const QString& t, const QColor& c) override
    {
        title = t;
        colour = c;
    }
    QString title;
    QColor colour;
};

TEST_F(SceneTest, MemoryCountersFollowTheFrame)
{
    showObjects({ picture(solid(kRed, 64), { 0, 0, 0 }), picture(solid(kGreen, 32), { 0, 0, -1 }) });
    render();
    // 16384 + 4096 = 20480 bytes: four a pixel, though the pictures were built without alpha. Were
    // the count not reset, the second frame would report 40960.
    EXPECT_EQ(globals->QM_USED_OPENGL_MEMORY.textureMemory, uint32_t(64 * 64 * 4 + 32 * 32 * 4));
    render();
    EXPECT_EQ(globals->QM_USED_OPENGL_MEMORY.textureMemory, uint32_t(64 * 64 * 4 + 32 * 32 * 4))
        << "reset per frame";
    EXPECT_EQ(globals->QM_USED_OPENGL_MEMORY.pixelBufferMemory, 0u) << "no button: no estimate";

    RecordingButton button;
    view->setOpenGLMemoryInfoButton(&button);
    // Set by hand, so that the title's sum can be seen to include it.
    globals->QM_USED_OPENGL_MEMORY.finderMemory = 1000;
    render();
    // The first term follows the frame size at 12 bytes a pixel; the others are fixed. Together
    // they make 3156608, and with the textures and the 1000 above the title stands for 3178088
    // bytes.
    const uint32_t pixelBuffer = 64 * 64 * 12 + 2000000 + 480000 + 480000 + 147456;
    EXPECT_EQ(globals->QM_USED_OPENGL_MEMORY.pixelBufferMemory, pixelBuffer);
    EXPECT_EQ(button.title, QMFormattedMemoryString(1000 + 64 * 64 * 4 + 32 * 32 * 4 + pixelBuffer));
    EXPECT_EQ(button.colour, Qt::red) << "no texture memory known: anything counted is too much";
    view->setOpenGLMemoryInfoButton(nullptr);

    // Half of the memory in use keeps the plain colour, 350 of 600 (58 %) is yellow and 460 of 600
    // (77 %) is red.
    EXPECT_EQ(QMOpenGLView::memoryTitleColour(350, 600), Qt::yellow);
    EXPECT_EQ(QMOpenGLView::memoryTitleColour(460, 600), Qt::red);
    EXPECT_EQ(QMOpenGLView::memoryTitleColour(300, 600), QColor::fromRgbF(0.2f, 0.22f, 0.26f, 1.0f));

    RecordingAlertPresenter alerts;
    view->showOpenGLMemoryDetails(alerts);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].title, "OpenGL Memory Details");
    const QString details = alerts.alerts()[0].message;
    EXPECT_TRUE(details.startsWith(QStringLiteral("Textures - %1\nFrame Textures - ")
                                       .arg(QMFormattedMemoryString(64 * 64 * 4 + 32 * 32 * 4))))
        << details.toStdString();
    EXPECT_TRUE(details.contains("(Used by the screen - ")) << details.toStdString();
    EXPECT_TRUE(
        details.endsWith("\nThese are Quillmere's own counts; the graphics driver's tools (for example "
                         "glxinfo) tell what it reports."));
    for (const char* foreign : { "Mac OS", "Finder", "Apple", "Driver Monitor", "VRAM" })
        EXPECT_FALSE(details.contains(QLatin1String(foreign))) << foreign;
}

TEST_F(SceneTest, ClearColourFollowsThePreferences)
{
    settings.settings().setFloat(1.0f, "ClearColorGreen");
    // Cleared first, so that the flag found set below comes from the notification.
    view->clearNeedsDisplay();
    NotificationCenter::defaultCenter().post("QMClearColorPreferencesDidChange");
    EXPECT_TRUE(view->needsDisplay());
    EXPECT_TRUE(colourNear(render(16, 16), 3, 3, { 0, 255, 0, 0 }));
}

TEST_F(SceneTest, CaptureReadsTheBoundFrameAndPrintsUpright)
{
    showObjects({ picture(texture(64, 64, kRed, kGreen), { 0, 0, 0 }) });
    render();
    // The view's target is still bound only during rendering; bind it again to read what stays.
    GLOffscreenTarget* target = view->offscreenTarget(64, 64);
    ASSERT_NE(target, nullptr);
    // The captures read whichever frame is bound. Asking for the size just rendered gives the
    // target that holds the scene.
    target->bind();
    const QImage& raw = view->getBitmapImage();
    EXPECT_TRUE(raw.hasAlphaChannel());
    // Row 28 is above the middle and would be red in an upright image; here the rows run from the
    // bottom up, so it shows green.
    EXPECT_TRUE(colourNear(raw, 32, 28, kGreen)) << "OpenGL row order: the scene upside down";
    EXPECT_FALSE(view->getBitmapImageWithBackground().hasAlphaChannel());
    settings.settings().setBool(true, "PrintBackground");
    const QImage printed = view->printOpenGLView();
    EXPECT_FALSE(printed.hasAlphaChannel());
    // The same row is red now, since printing turns the rows over.
    EXPECT_TRUE(colourNear(printed, 32, 28, kRed));
    target->unbind();
}

} // namespace

namespace {

// The clear colour is the owner's settings', and follows the change note of the owner's center
// only; the scene state hands camera, lights, projection and aspect over at once.
TEST_F(SceneTest, ClearColourAndItsChangeNoteComeFromTheOwner)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Settings in a file of their own, apart from those the fixture's view reads.
    Settings owned(folder.filePath(QStringLiteral("owned.conf")));
    owned.setFloat(0.5f, QStringLiteral("ClearColorRed"));
    NotificationCenter center;
    QMOpenGLView owners(*globals, services, &center, &owned);
    EXPECT_NEAR(owners.clearColor().redF(), 0.5, 1e-3);

    // The stored value changes first, and the view keeps the old colour until its own center posts
    // the note.
    owned.setFloat(0.25f, QStringLiteral("ClearColorRed"));
    NotificationCenter::defaultCenter().post(QStringLiteral("QMClearColorPreferencesDidChange"));
    EXPECT_NEAR(owners.clearColor().redF(), 0.5, 1e-3) << "another center's note is not this view's";
    center.post(QStringLiteral("QMClearColorPreferencesDidChange"));
    EXPECT_NEAR(owners.clearColor().redF(), 0.25, 1e-3);

    QMSceneState state = owners.sceneState();
    EXPECT_EQ(std::memcmp(&state.camera, &QMDefaultCamera, sizeof QMDefaultCamera), 0);
    state.camera.z = 7;
    state.light(2).enabled = 1;
    state.perspectiveAngle = 30;
    state.aspectRatio = 2;
    // The state was taken from one view and goes to another, whose camera stood at z 5, so the
    // values read back below must have come with it.
    view->setSceneState(state);
    EXPECT_EQ(view->camera().z, 7);
    EXPECT_EQ(view->lightAtIndex(2).enabled, 1);
    EXPECT_EQ(view->perspectiveAngle(), 30);
    EXPECT_EQ(view->exportMovieAspectRatio(), 2);
}

} // namespace
