// The part of a picture an object shows (pan and zoom), the part of the face drawn with its
// content shift (wipes and pushes), the wash towards a colour (dips) and veiled objects.
#include "test_view_fixture.h"

#include <array>

namespace {

constexpr Rgba kRed { 255, 0, 0, 255 };
constexpr Rgba kGreen { 0, 255, 0, 255 };
constexpr Rgba kBlue { 0, 0, 255, 255 };
constexpr Rgba kWhite { 255, 255, 255, 255 };

// Upper left, upper right, lower left, lower right as the picture is stored (top row first).
constexpr std::array<Rgba, 4> kQuadrants { kRed, kGreen, kBlue, kWhite };

class DrawingWindowTest : public SceneTest {
protected:
    std::shared_ptr<QMTexture> quadrants(int size = 64)
    {
        QMTextureOptions options;
        options.rectangleTextures = globals->QM_OPENGL_EXTENSIONS.rectangleTextures != 0;
        options.textureUnits = globals->QM_OPENGL_EXTENSIONS.textureUnits;
        auto t = std::make_shared<QMTexture>(options);
        QMImage image;
        image.width = size;
        image.height = size;
        image.pixels.resize(image.byteCount());
        const int bpp = image.bytesPerPixel();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Rgba c = kQuadrants[size_t((y >= size / 2) * 2 + (x >= size / 2))];
                uint8_t* p = image.pixels.data() + (size_t(y) * size + x) * bpp;
                p[0] = uint8_t(c.r);
                p[1] = uint8_t(c.g);
                p[2] = uint8_t(c.b);
            }
        EXPECT_TRUE(t->buildOpenGLTextureForImage(image, options.rectangleTextures ? 0 : size));
        return t;
    }
    // A pixel offset from the centre of the 64 x 64 frame; the square reaches 15 pixels out.
    static QPoint at(int dx, int dy) { return QPoint(32 + dx, 32 + dy); }
    static Rgba pixel(const QImage& image, QPoint p)
    {
        const QColor c = image.pixelColor(p);
        return { c.red(), c.green(), c.blue(), c.alpha() };
    }
    QImage renderOne(QMOpenGLObject* object)
    {
        showObjects({ object });
        return render();
    }
};

// Quarter k of the face: upper left, upper right, lower left, lower right.
const QPoint kQuarterOffsets[4] = { { -9, -9 }, { 9, -9 }, { -9, 9 }, { 9, 9 } };

} // namespace

TEST_F(DrawingWindowTest, AWindowShowsWhatThatPartOfTheWholePictureShows)
{
    // For each texture kind and orientation, a window of one quarter fills the face with the
    // colour that quarter has when the picture is shown whole.
    for (const bool rectangle : { true, false }) {
        for (const bool flipped : { false, true }) {
            useRectangleTextures(rectangle);
            objects.clear();
            QMOpenGLObject* object = picture(quadrants(), { 0, 0, 0 });
            object->objectData().textureData.flipped = flipped ? 1 : 0;
            const QImage whole = renderOne(object);
            for (int k = 0; k < 4; ++k) {
                const Rgba expected = pixel(whole, at(kQuarterOffsets[k].x(), kQuarterOffsets[k].y()));
                QMTextureWindowType& w = object->objectData().textureWindow;
                w.x = (k % 2) * 0.5f;
                w.y = (k / 2) * 0.5f;
                w.width = w.height = 0.5f;
                const QImage zoomed = renderOne(object);
                for (const QPoint& q : kQuarterOffsets)
                    EXPECT_TRUE(colourNear(zoomed, at(q.x(), q.y()).x(), at(q.x(), q.y()).y(), expected))
                        << "rectangle " << rectangle << " flipped " << flipped << " quarter " << k;
                w = QMFullTextureWindow;
            }
            // Back to the whole picture, nothing of the window is left in the texture matrix.
            EXPECT_EQ(renderOne(object), whole) << rectangle << flipped;
        }
    }
}

TEST_F(DrawingWindowTest, TheNextObjectIsDrawnWithoutTheWindowOfTheOneBefore)
{
    QMOpenGLObject* zoomed = picture(quadrants(), { -3, 0, -1 });
    QMOpenGLObject* plain = picture(quadrants(), { 0, 0, 0 });
    showObjects({ plain });
    const QImage alone = render();
    zoomed->objectData().textureWindow.width = 0.5f;
    zoomed->objectData().textureWindow.height = 0.5f;
    showObjects({ zoomed, plain }); // the far one, zoomed, is drawn first
    const QImage both = render();
    for (const QPoint& q : kQuarterOffsets) {
        const QPoint p = at(q.x(), q.y());
        EXPECT_TRUE(colourNear(both, p.x(), p.y(), pixel(alone, p)));
    }
}

TEST_F(DrawingWindowTest, DrawnPartAndShiftCropAndSlideTheFace)
{
    struct Case {
        const char* name;
        QMTextureWindowType window;
        // Per quarter: the quadrant colour index shown there, or -1 for nothing drawn.
        std::array<int, 4> shown;
    };
    QMTextureWindowType leftHalf = QMFullTextureWindow;
    leftHalf.partWidth = 0.5f;
    QMTextureWindowType leftHalfShowingRight = leftHalf;
    leftHalfShowingRight.shiftX = 0.5f;
    QMTextureWindowType lowerHalfShowingUpper = QMFullTextureWindow;
    lowerHalfShowingUpper.partY = 0.5f;
    lowerHalfShowingUpper.partHeight = 0.5f;
    lowerHalfShowingUpper.shiftY = -0.5f;
    QMTextureWindowType zoomedAndShifted = leftHalfShowingRight;
    zoomedAndShifted.y = 0.5f; // the lower half of the picture spans the face...
    zoomedAndShifted.height = 0.5f; // ...stretched to its full height
    const Case cases[] = {
        { "left half", leftHalf, { 0, -1, 2, -1 } },
        { "left half showing the right", leftHalfShowingRight, { 1, -1, 3, -1 } },
        { "lower half showing the upper", lowerHalfShowingUpper, { -1, -1, 0, 1 } },
        { "shift within a window", zoomedAndShifted, { 3, -1, 3, -1 } },
    };
    for (const Case& c : cases) {
        objects.clear();
        QMOpenGLObject* object = picture(quadrants(), { 0, 0, 0 });
        object->objectData().textureWindow = c.window;
        const QImage frame = renderOne(object);
        for (int k = 0; k < 4; ++k) {
            const QPoint p = at(kQuarterOffsets[k].x(), kQuarterOffsets[k].y());
            if (c.shown[size_t(k)] < 0)
                EXPECT_EQ(frame.pixelColor(p).alpha(), 0) << c.name << " quarter " << k;
            else
                EXPECT_TRUE(colourNear(frame, p.x(), p.y(), kQuadrants[size_t(c.shown[size_t(k)])]))
                    << c.name << " quarter " << k;
        }
    }
}

TEST_F(DrawingWindowTest, WashBlendsTowardsItsColourAndVeiledDrawsNothing)
{
    struct Case {
        float r, g, b, amount;
        Rgba expected;
    };
    const Case cases[] = {
        { 1, 1, 1, 0.5f, { 255, 128, 128, 255 } },
        { 0, 0, 0, 0.5f, { 128, 0, 0, 255 } },
        { 0, 0, 0, 1.0f, { 0, 0, 0, 255 } },
        { 0, 0, 1, 0.25f, { 191, 0, 64, 255 } },
    };
    for (const Case& c : cases) {
        objects.clear();
        QMOpenGLObject* object = picture(solid(kRed), { 0, 0, 0 });
        QMTextureWindowType& w = object->objectData().textureWindow;
        w.washRed = c.r;
        w.washGreen = c.g;
        w.washBlue = c.b;
        w.washAmount = c.amount;
        const QImage frame = renderOne(object);
        EXPECT_TRUE(colourNear(frame, 32, 32, c.expected, 2)) << c.amount;
        // The next object is not washed.
        w = QMFullTextureWindow;
        EXPECT_TRUE(colourNear(renderOne(object), 32, 32, kRed, 0));
    }
    objects.clear();
    QMOpenGLObject* veiled = picture(solid(kRed), { 0, 0, 0 });
    veiled->objectData().textureWindow.veiled = 1;
    EXPECT_EQ(renderOne(veiled).pixelColor(32, 32).alpha(), 0);
}

TEST_F(DrawingWindowTest, SpheresAndCubesPanByTheirTextureToo)
{
    for (const int type : { QMObjectTypeSphere, QMObjectTypeCube }) {
        objects.clear();
        QMOpenGLObject* object = picture(quadrants(), { 0, 0, 0 }, type);
        QMTextureWindowType& w = object->objectData().textureWindow;
        w.width = w.height = 0.5f; // only the red quarter
        const QImage frame = renderOne(object);
        // Texels at the window's edge blend with their neighbours outside it; the rest is red.
        int covered = 0;
        int red = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                if (frame.pixelColor(x, y).alpha() == 0)
                    continue;
                ++covered;
                red += bool(colourNear(frame, x, y, kRed, 8));
            }
        EXPECT_GT(covered, 500) << type;
        EXPECT_GE(red, covered * 95 / 100) << type;
    }
}
