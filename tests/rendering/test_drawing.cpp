/*
 * Draws squares, spheres and cubes and judges them by the pixels of the rendered image and by what
 * drawing leaves in the object, such as its sphere cache and its number of texture units. A test
 * makes objects with picture(), hands them to showObjects() and calls render(); before showing
 * other objects it clears the list, or the earlier ones would be drawn too. Texture units and the
 * texture target are set through the scene's globals before drawing, as they decide which path is
 * taken.
 */
#include "test_border_artwork.h"
#include "test_view_fixture.h"

#include "rendering/QMBorder.h"
#include "rendering/QMObjectDrawing.h"

#include <bit>

namespace {

constexpr Rgba kRed { 255, 0, 0, 255 };
constexpr Rgba kWhite { 255, 255, 255, 255 };
constexpr Rgba kClear { 0, 0, 0, 0 };

bool coloured(const QImage& frame, QPoint p)
{
    // Full alpha is asked for, so a pixel only partly covered by an edge does not count as inside.
    return frame.pixelColor(p).alpha() == 255;
}

class DrawingTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        QMBorder::deallocAllBorders(*globals);
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp, so the frames are dropped while the scene and its
        // globals are still there.
        QMBorder::deallocAllBorders(*globals);
        SceneTest::TearDown();
    }
    // A pixel offset from the centre of a 64 x 64 frame.
    static QPoint at(int dx, int dy) { return QPoint(32 + dx, 32 + dy); }
};

TEST_F(DrawingTest, SphereAndCubeSilhouettes)
{
    // With the camera 5 away, the square of half-width 1 reaches 15.4 pixels from the centre, a
    // sphere of radius 1 about 15.8 (a disc), a cube's front face (1 nearer) 19.3.
    struct Case {
        int type;
        QPoint inside;
        QPoint outside;
    };
    // Each point is chosen to rule out another shape. (12, 12) is 17 pixels from the centre,
    // outside the disc but inside a square; (18, 18) lies beyond the square's 15.4 and within the
    // cube's 15.4 x 5 / 4 = 19.3.
    const Case cases[] = {
        { QMObjectTypeSquare, at(14, 14), at(17, 0) },
        { QMObjectTypeSphere, at(15, 0), at(12, 12) },
        { QMObjectTypeCube, at(18, 18), at(21, 0) },
    };
    for (const Case& c : cases) {
        objects.clear();
        showObjects({ picture(solid(kRed), { 0, 0, 0 }, c.type) });
        const QImage frame = render();
        EXPECT_TRUE(colourNear(frame, 32, 32, kRed)) << c.type;
        EXPECT_TRUE(coloured(frame, c.inside)) << c.type;
        EXPECT_FALSE(coloured(frame, c.outside)) << c.type;
    }
}

TEST_F(DrawingTest, CubeOfNoDepthIsItsFrontFace)
{
    // Changing to a square at p = 1 leaves depth 0: only the front face, exactly the square.
    QMOpenGLObject* square = picture(solid(kRed), { 0, 0, 0 });
    showObjects({ square });
    const QImage flat = render();
    objects.clear();
    QMOpenGLObject* cube = picture(solid(kRed), { 0, 0, 0 }, QMObjectTypeCube);
    cube->setTextureTransitionType(QMObjectTypeSquare);
    cube->setTextureTransitionProgress(1.0f);
    showObjects({ cube });
    // Whole images are compared, so even one pixel of a side face showing past the front would
    // fail.
    EXPECT_EQ(render(), flat);
}

TEST_F(DrawingTest, SquareTurningIntoASphereAtNineTenths)
{
    QMOpenGLObject* object = picture(solid(kRed), { 0, 0, 0 });
    object->setTextureTransitionType(QMObjectTypeSphere);
    object->setTextureTransitionProgress(0.9f);
    showObjects({ object });
    const QImage frame = render();
    // The square shrinks to 0.85 (13.1 pixels), the sphere to radius 0.9 (14.2 pixels).
    EXPECT_TRUE(coloured(frame, at(12, 12)));
    // (14, 14) lies within the full square's 15.4 but beyond the shrunken 13.1, and it is far
    // outside the sphere.
    EXPECT_FALSE(coloured(frame, at(14, 14))) << "a full-size square would reach here";
    // This pixel covers 13 to 14 from the centre. The square ends at 13.1, so only the sphere,
    // reaching 14.2, can fill it.
    EXPECT_TRUE(coloured(frame, at(13, 0))) << "the sphere sticks out beyond the square";

    // The sphere shows the middle 0.9 x 0.9 of the 64 x 64 picture.
    const QMSphereCache& cache = object->sphereCache();
    EXPECT_FLOAT_EQ(cache.textureWidth, 0.9f * 64);
    // Height and both starts hold the bits of a float in a field of another type, so they are
    // reinterpreted and not converted; textureWidth is read directly. The window is 0.9 x 64 =
    // 57.6 wide and starts at 32 - 28.8 = 3.2.
    EXPECT_FLOAT_EQ(std::bit_cast<float>(cache.textureHeight), 0.9f * 64);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(cache.textureStartX), 32 - 0.45f * 64);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(cache.textureStartY), 32 - 0.45f * 64);

    // Normalised coordinates with 2-D textures: the window starts at 0.5 - p / 2.
    useRectangleTextures(false);
    objects.clear();
    // A new object is used after the switch, so no sphere cache measured in texels is carried
    // over.
    QMOpenGLObject* plain = picture(solid(kRed), { 0, 0, 0 });
    plain->setTextureTransitionType(QMObjectTypeSphere);
    plain->setTextureTransitionProgress(0.9f);
    showObjects({ plain });
    // Called for its effect on the sphere cache, which is filled while drawing; the image itself
    // is not needed.
    render();
    EXPECT_FLOAT_EQ(std::bit_cast<float>(plain->sphereCache().textureStartX), 0.5f - 0.45f);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(plain->sphereCache().textureWidth), 0.9f);
}

TEST_F(DrawingTest, SphereListIsReusedUntilItsWindowOrUnitsChange)
{
    TestFrames frames;
    ASSERT_TRUE(frames.writeBand("Blue Band", Qt::blue));
    // One unit for the picture and one for the frame; with a single unit the frame added below
    // would not be drawn.
    globals->QM_OPENGL_EXTENSIONS.textureUnits = 2;
    QMOpenGLObject* sphere = picture(solid(kRed), { 0, 0, 0 }, QMObjectTypeSphere);
    showObjects({ sphere });
    const QImage first = render();
    const GLuint list = sphere->sphereCache().displayList;
    ASSERT_TRUE(glIsList(list));
    EXPECT_EQ(render(), first);
    EXPECT_EQ(sphere->sphereCache().displayList, list);
    EXPECT_EQ(sphere->sphereCache().numTextures, 1);

    sphere->setBorderTitle("Blue Band");
    sphere->setBorderTitleAtTimeZero("Blue Band");
    const QImage framed = render();
    // A display list has the texture coordinates of its units recorded in it, so a list made for
    // one unit cannot serve two. The name is not compared, since OpenGL may give a new list the
    // name of a deleted one.
    EXPECT_EQ(sphere->sphereCache().numTextures, 2) << "a frame adds a unit";
    EXPECT_TRUE(glIsList(sphere->sphereCache().displayList));
    EXPECT_NE(framed, first);
}

TEST_F(DrawingTest, HiddenOrUntexturedObjectsDrawNothing)
{
    QMOpenGLObject* hidden = picture(solid(kRed), { 0, 0, 0 });
    hidden->setHidden(true);
    // It gets a size and a position like the others, so the lack of a picture is what keeps it
    // from being drawn.
    auto bare = std::make_unique<QMOpenGLObject>(QMObjectTypeSquare, 64.0f, view.get());
    bare->updatePositionFaceUp();
    showObjects({ hidden, bare.get() });
    const QImage frame = render();
    EXPECT_TRUE(colourNear(frame, 32, 32, kClear));
    // The hidden object does have a picture; zero memory shows that it was not even uploaded.
    EXPECT_EQ(globals->QM_USED_OPENGL_MEMORY.textureMemory, 0u);
    EXPECT_EQ(hidden->objectData().textureData.numMultiTextures, 0) << "never bound";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawingTest, FramedPhotoIsLitWithThreeUnitsAndUnlitWithTwo)
{
    TestFrames frames;
    ASSERT_TRUE(frames.writeBand("Blue Band", Qt::blue));
    QMLightType light {};
    light.enabled = 1;
    light.z = 1;
    light.red = light.green = light.blue = 0.3f;
    view->setLight(light, 1);

    // Band of 11 texels of 64 over a picture 30.9 pixels wide in a 128 x 128 frame: 5.3 pixels.
    struct Case {
        int units;
        int numMultiTextures;
        Rgba band;
    };
    // Lit white comes out as 204, which is 0.8 x 255. The band tells the order of the steps: blue
    // stays at 255 when the frame is added after lighting and drops to 204 when it is lit with the
    // photo.
    const Case cases[] = {
        { 1, 1, { 204, 204, 204, 255 } }, // one unit: no frame at all
        { 2, 2, { 0, 0, 255, 255 } }, // merged after lighting
        { 3, 3, { 0, 0, 204, 255 } }, // merged first, then lit
    };
    for (const Case& c : cases) {
        globals->QM_OPENGL_EXTENSIONS.textureUnits = c.units;
        objects.clear();
        QMOpenGLObject* photo = picture(solid(kWhite), { 0, 0, 0 });
        photo->setBorderTitleAtTimeZero("Blue Band");
        // The title is set for time zero only, so the reset has to follow it to make it the
        // current one.
        photo->resetOpenGLObjectToTimeZero();
        photo->updatePositionFaceUp();
        showObjects({ photo });
        const QImage frame = render(128, 128);
        const QPoint corner = project(-1, 1, 0, 128, 128);
        EXPECT_EQ(photo->objectData().textureData.numMultiTextures, c.numMultiTextures);
        EXPECT_TRUE(colourNear(frame, 64, 64, { 204, 204, 204, 255 })) << c.units << " units, photo";
        // Two pixels in from the projected left edge, at half height, the sample falls on the band
        // and clear of the edge itself.
        EXPECT_TRUE(colourNear(frame, corner.x() + 2, 64, c.band, 4)) << c.units << " units, frame";
    }
}

TEST_F(DrawingTest, TextureCoordinateHelpersOnEveryUnitInUse)
{
    QMOpenGLObject* object = picture(solid(kRed), { 0, 0, 0 });
    QMTextureDateType& data = object->objectData().textureData;
    // Made once for all cases: it refers to the object, so the changes to `flipped` and
    // numMultiTextures below must be seen at the next call.
    QMObjectDrawing drawing(*object, *globals);
    using Helper = void (QMObjectDrawing::*)(float, float) const;
    struct Case {
        Helper helper;
        bool flipped;
        float s, t;
    };
    // Flipping exchanges only t, between 0 and the height of 48; s stays as it was.
    const Case cases[] = {
        { &QMObjectDrawing::QM_GLTEXCOORD2F_UL_P, false, 0, 0 },
        { &QMObjectDrawing::QM_GLTEXCOORD2F_UL_P, true, 0, 48 },
        { &QMObjectDrawing::QM_GLTEXCOORD2F_LL_P, false, 0, 48 },
        { &QMObjectDrawing::QM_GLTEXCOORD2F_LL_P, true, 0, 0 },
        { &QMObjectDrawing::QM_GLTEXCOORD2F_LR_P, false, 64, 48 },
        { &QMObjectDrawing::QM_GLTEXCOORD2F_LR_P, true, 64, 0 },
        { &QMObjectDrawing::QM_GLTEXCOORD2F_UR_P, false, 64, 0 },
        { &QMObjectDrawing::QM_GLTEXCOORD2F_UR_P, true, 64, 48 },
    };
    // OpenGL reports the current coordinates of the active unit, so the unit is selected first,
    // and unit 0 is made active again for the calls that follow.
    auto coordsOn = [](int unit) {
        GLfloat c[4] = {};
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, c);
        glActiveTexture(GL_TEXTURE0);
        return std::pair<float, float>(c[0], c[1]);
    };
    for (int units : { 1, 3 }) {
        for (const Case& c : cases) {
            // No helper yields -1 here, so a unit that still holds it was not written to.
            for (int unit = 0; unit < 3; ++unit)
                glMultiTexCoord2f(GLenum(GL_TEXTURE0 + unit), -1, -1);
            data.flipped = c.flipped;
            data.numMultiTextures = units;
            (drawing.*c.helper)(64, 48);
            EXPECT_EQ(coordsOn(0), std::make_pair(c.s, c.t)) << units << " " << c.flipped;
            // Unit 2 is the third unit: it is set when three are in use and must keep its -1 when
            // there is one.
            const auto expectedOnUnit2 = units > 2 ? std::make_pair(c.s, c.t) : std::make_pair(-1.0f, -1.0f);
            EXPECT_EQ(coordsOn(2), expectedOnUnit2) << units << " " << c.flipped;
        }
    }
}

} // namespace
