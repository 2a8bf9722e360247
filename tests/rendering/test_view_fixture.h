#pragma once
// Shared set-up of the scene tests: one headless share group, fresh graphics records per test
// (filled by the real capability check), a view drawing off-screen, solid-colour textures and
// picture objects, and projection of scene points to pixels of the upright frame.
#include "animation/QMOpenGLObject.h"
#include "rendering/GLDisplayServices.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMTexture.h"
#include "support/ScopedTestSettings.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

struct Rgba {
    int r, g, b, a;
};

inline ::testing::AssertionResult colourNear(
    const QImage& image, int x, int y, Rgba expected, int tolerance = 3)
{
    const QColor c = image.pixelColor(x, y);
    const int actual[4] = { c.red(), c.green(), c.blue(), c.alpha() };
    const int wanted[4] = { expected.r, expected.g, expected.b, expected.a };
    for (int i = 0; i < 4; ++i) {
        if (wanted[i] >= 0 && std::abs(actual[i] - wanted[i]) > tolerance)
            return ::testing::AssertionFailure()
                << "pixel (" << x << ", " << y << ") is (" << actual[0] << ", " << actual[1] << ", "
                << actual[2] << ", " << actual[3] << "), expected (" << wanted[0] << ", " << wanted[1] << ", "
                << wanted[2] << ", " << wanted[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

class SceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!services)
            services = GLServices::create(GLServices::Backend::EGL).release();
    }

    void SetUp() override
    {
        ASSERT_NE(services, nullptr) << "headless EGL must work on this machine";
        ASSERT_TRUE(services->makeCurrent());
        globals = std::make_unique<QMOpenGLGlobals>();
        GLDisplayServices platform(*services);
        checkOpenGLFeatures(*globals, platform);
        view = std::make_unique<QMOpenGLView>(*globals, services);
        view->setDrawCoordSystem(false);
        // Near enough that a picture of width 2 covers a fair part of a small frame.
        QMCameraType camera = QMDefaultCamera;
        camera.z = 5;
        view->setCamera(camera);
    }

    void TearDown() override
    {
        objects.clear();
        view.reset();
    }

    // Rectangle or 2-D textures for the textures made from here on.
    void useRectangleTextures(bool rectangle)
    {
        globals->QM_OPENGL_EXTENSIONS.rectangleTextures = rectangle ? 1 : 0;
        globals->QM_TEXTURE_TARGET = rectangle ? GLenum(GL_TEXTURE_RECTANGLE_ARB) : GLenum(GL_TEXTURE_2D);
    }

    // A texture whose top half has colour top and bottom half colour bottom.
    std::shared_ptr<QMTexture> texture(int width, int height, Rgba top, Rgba bottom, bool alpha = false)
    {
        QMTextureOptions options;
        options.rectangleTextures = globals->QM_OPENGL_EXTENSIONS.rectangleTextures != 0;
        options.textureUnits = globals->QM_OPENGL_EXTENSIONS.textureUnits;
        auto t = std::make_shared<QMTexture>(options);
        QMImage image;
        image.width = width;
        image.height = height;
        image.hasAlpha = alpha;
        const int bpp = image.bytesPerPixel();
        image.pixels.resize(image.byteCount());
        for (int y = 0; y < height; ++y) {
            const Rgba c = y < height / 2 ? top : bottom;
            for (int x = 0; x < width; ++x) {
                uint8_t* p = image.pixels.data() + (size_t(y) * width + x) * bpp;
                p[0] = uint8_t(c.r);
                p[1] = uint8_t(c.g);
                p[2] = uint8_t(c.b);
                if (alpha)
                    p[3] = uint8_t(c.a);
            }
        }
        const int size = options.rectangleTextures ? 0 : width;
        EXPECT_TRUE(t->buildOpenGLTextureForImage(image, size));
        return t;
    }
    std::shared_ptr<QMTexture> solid(Rgba colour, int size = 64)
    {
        return texture(size, size, colour, colour);
    }

    // A picture object of width 2 (and height 2 for a square texture) facing the camera.
    QMOpenGLObject* picture(const std::shared_ptr<QMTexture>& t, QMVector position,
        int type = QMObjectTypeSquare, float alpha = 1.0f)
    {
        auto object = std::make_unique<QMOpenGLObject>(type, 64.0f, view.get());
        object->setOriginalTexture(t, nullptr);
        object->resetOpenGLObjectToTimeZero();
        object->setPosition(position);
        object->setAlpha(alpha);
        EXPECT_TRUE(object->updatePositionFaceUp());
        objects.push_back(std::move(object));
        return objects.back().get();
    }

    // The objects, one track each, handed to the view.
    void showObjects(const std::vector<QMOpenGLObject*>& shown)
    {
        tracks.assign(shown.size(), {});
        std::vector<const QMOpenGLObjectList*> arrays;
        for (size_t i = 0; i < shown.size(); ++i) {
            tracks[i] = { shown[i] };
            arrays.push_back(&tracks[i]);
        }
        view->setOpenGLObjectsArrays(arrays);
    }

    QImage render(int width = 64, int height = 64, bool withBackground = false)
    {
        QImage image;
        EXPECT_TRUE(qmRenderFrameToImage(*view, width, height, image, withBackground));
        return image;
    }

    // Pixel of the upright frame showing scene point (x, y, z) with the unrotated camera.
    QPoint project(float x, float y, float z, int width = 64, int height = 64) const
    {
        const QMCameraType c = view->camera();
        const double half = std::tan(view->perspectiveAngle() * M_PI / 360.0);
        const double aspect = double(width) / height;
        const double distance = c.z - z;
        const double nx = (x - c.x) / (distance * half * aspect);
        const double ny = (y - c.y) / (distance * half);
        return QPoint(
            int(std::floor((nx + 1) * 0.5 * width)), int(std::floor((1 - (ny + 1) * 0.5) * height)));
    }

    static inline GLServices* services = nullptr;
    ScopedTestSettings settings;
    std::unique_ptr<QMOpenGLGlobals> globals;
    std::unique_ptr<QMOpenGLView> view;
    std::vector<std::unique_ptr<QMOpenGLObject>> objects;
    std::vector<QMOpenGLObjectList> tracks;
};
