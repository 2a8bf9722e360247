// Leaving out what cannot show: every frame drawn with culling must equal, bit for bit, the frame
// drawn with every object, and the objects left out must be exactly those the scene hides.
#include "test_view_fixture.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>

namespace {

constexpr Rgba kRed { 255, 0, 0, 255 };
constexpr Rgba kGreen { 0, 255, 0, 255 };
constexpr Rgba kBlue { 0, 0, 255, 255 };
constexpr Rgba kWhite { 255, 255, 255, 255 };

class CullingTest : public SceneTest {
protected:
    // The frame drawn with culling, then without; both must match to the bit.
    // The indices of `shown` left out are kept in culledShown.
    QImage renderBothWays(const std::vector<QMOpenGLObject*>& shown, int width = 96, int height = 80)
    {
        view->setCullingEnabled(true);
        const QImage culled = render(width, height);
        culledNow = view->lastCulledCount();
        culledShown.clear();
        for (size_t i = 0; i < shown.size(); ++i) {
            if (view->wasCulled(shown[i]))
                culledShown.push_back(int(i));
        }
        view->setCullingEnabled(false);
        const QImage full = render(width, height);
        EXPECT_EQ(view->lastCulledCount(), 0);
        view->setCullingEnabled(true);
        EXPECT_EQ(culled.size(), full.size());
        EXPECT_TRUE(culled == full) << "culling changed the picture";
        return full;
    }
    int culledNow = 0;
    std::vector<int> culledShown;
};

struct Shown {
    Rgba colour;
    QMVector position;
    int type = QMObjectTypeSquare;
    float alpha = 1.0f;
    bool textureAlpha = false;
    QMVector faceto { 0, 0, 1 };
};

struct CullCase {
    const char* name;
    std::vector<Shown> objects;
    std::vector<int> culled; // indices into objects
    float cameraTurn = 0;
    bool light = false;
};

TEST_F(CullingTest, LeavesOutExactlyWhatCannotShowAndKeepsThePicture)
{
    const std::vector<CullCase> cases = {
        { "faded to nothing in front",
            { { kRed, { 0, 0, 0 } }, { kGreen, { 0, 0, 0.5f }, QMObjectTypeSquare, 0.0f } }, { 1 } },
        { "faded almost to nothing is still drawn",
            { { kRed, { 0, 0, 0 } }, { kGreen, { 0, 0, 0.5f }, QMObjectTypeSquare, 0.01f } }, {} },
        { "behind the camera", { { kRed, { 0, 0, 0 } }, { kBlue, { 0, 0, 8 } } }, { 1 } },
        { "far off to the side", { { kRed, { 0, 0, 0 } }, { kBlue, { 30, 0, 0 } } }, { 1 } },
        { "just inside the edge of the view", { { kRed, { 0, 0, 0 } }, { kBlue, { 3.2f, 0, 0 } } }, {} },
        { "behind a nearer opaque picture", { { kRed, { 0, 0, 3 } }, { kGreen, { 0, 0, -2 } } }, { 1 } },
        { "a cube and a sphere behind it",
            { { kRed, { 0, 0, 3 } }, { kGreen, { 0.2f, 0, -6 }, QMObjectTypeCube },
                { kBlue, { -0.2f, 0, -6 }, QMObjectTypeSphere } },
            { 1, 2 } },
        { "sticking out beside it", { { kRed, { 0, 0, 0 } }, { kGreen, { 1.2f, 0, -1 } } }, {} },
        { "behind a half-transparent picture",
            { { kRed, { 0, 0, 3 }, QMObjectTypeSquare, 0.5f }, { kGreen, { 0, 0, -2 } } }, {} },
        { "behind a picture with transparent pixels",
            { { { 255, 0, 0, 128 }, { 0, 0, 3 }, QMObjectTypeSquare, 1.0f, true }, { kGreen, { 0, 0, -2 } } },
            {} },
        { "at the same distance", { { kRed, { 0, 0, 0 } }, { kGreen, { 0, 0, 0 } } }, {} },
        { "behind a picture seen edge on",
            { { kRed, { 0, 0, 3 }, QMObjectTypeSquare, 1.0f, false, { 1, 0, 0 } }, { kGreen, { 0, 0, -2 } } },
            {} },
        { "behind a tilted picture that still covers it",
            { { kRed, { 0, 0, 3 }, QMObjectTypeSquare, 1.0f, false, { 0.3f, 0.2f, 1 } },
                { kGreen, { 0, 0, -4 } } },
            { 1 } },
        { "turned camera: off to the side comes into view", { { kRed, { 0, 0, 0 } }, { kBlue, { 5, 0, 2 } } },
            {}, -40 },
        { "lit: faded and covered alike",
            { { kRed, { 0, 0, 3 } }, { kGreen, { 0, 0, -2 } },
                { kBlue, { 0, 0, 4 }, QMObjectTypeSquare, 0.0f } },
            { 1, 2 }, 0, true },
    };
    for (const CullCase& c : cases) {
        SCOPED_TRACE(c.name);
        objects.clear();
        QMCameraType camera = view->camera();
        camera.ay = c.cameraTurn;
        view->setCamera(camera);
        QMLightType light {};
        light.enabled = c.light ? 1 : 0;
        light.z = 1;
        light.red = light.green = light.blue = 0.4f;
        view->setLight(light, 2);
        std::vector<QMOpenGLObject*> shown;
        for (const Shown& s : c.objects) {
            QMOpenGLObject* object
                = picture(texture(64, 64, s.colour, s.colour, s.textureAlpha), s.position, s.type, s.alpha);
            object->setFaceto(s.faceto);
            ASSERT_TRUE(object->updatePositionFaceUp());
            shown.push_back(object);
        }
        showObjects(shown);
        const QImage frame = renderBothWays(shown);
        EXPECT_GT(frame.pixelColor(48, 40).alpha(), 0) << "something is drawn";
        EXPECT_EQ(culledShown, c.culled);
        EXPECT_EQ(culledNow, int(c.culled.size()));
    }
}

// Photos stacked one before the other, each fading in over the one before in five frames and
// staying: the usual dissolve slideshow. Only the photo in front and the one it fades in over
// are drawn; the frames are those of drawing every photo.
TEST_F(CullingTest, DissolveSlideshowDrawsOnlyTheShowingPhotosAndTheSameFrames)
{
    constexpr int kPhotos = 6;
    constexpr int kHold = 15;
    constexpr int kDissolve = 5;
    const Rgba colours[kPhotos]
        = { kRed, kGreen, kBlue, kWhite, { 200, 120, 40, 255 }, { 30, 90, 160, 255 } };
    std::vector<QMOpenGLObject*> photos;
    for (int i = 0; i < kPhotos; ++i) {
        // Smaller than the frame, so that the frame's edges stay clear.
        photos.push_back(
            picture(texture(64, 48, colours[i], colours[(i + 2) % kPhotos]), { 0, 0, 0.1f * i }));
    }
    showObjects(photos);
    QMLightType light {};
    light.enabled = 1;
    light.z = 1;
    light.red = light.green = light.blue = 0.5f;
    view->setLight(light, 2);
    for (int frame = 0; frame < kPhotos * kHold; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        int drawnExpected = 0;
        for (int i = 0; i < kPhotos; ++i) {
            const int start = i * kHold - (i > 0 ? kDissolve : 0);
            const float alpha
                = i == 0 ? 1.0f : std::clamp(float(frame - start + 1) / float(kDissolve), 0.0f, 1.0f);
            photos[size_t(i)]->setAlpha(alpha);
            ASSERT_TRUE(photos[size_t(i)]->updatePositionFaceUp());
        }
        // The nearest fully opaque photo and the ones fading in before it.
        int front = 0;
        for (int i = 0; i < kPhotos; ++i) {
            if (photos[size_t(i)]->alpha() == 1.0f)
                front = i;
        }
        for (int i = front; i < kPhotos; ++i)
            drawnExpected += photos[size_t(i)]->alpha() > 0 ? 1 : 0;
        renderBothWays(photos);
        EXPECT_EQ(culledNow, kPhotos - drawnExpected);
    }
}

} // namespace
