/*
 * The suite shares one EGL GLServices, created before its first test and deleted after its last.
 * SetUp makes that context current, fills the test's own globals from it and installs texture
 * options that match what was found; TearDown puts the earlier options back.
 */
#pragma once
// A document test that draws: headless EGL for the whole suite, and decoded pictures as a drawing
// program has them.
#include "DocumentTestSupport.h"
#include "rendering/GLDisplayServices.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMTextureOptions.h"

class OffscreenDocumentTest : public DocumentTest {
protected:
    static void SetUpTestSuite() { services = GLServices::create(GLServices::Backend::EGL).release(); }
    static void TearDownTestSuite()
    {
        delete services;
        services = nullptr;
    }

    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_NE(services, nullptr) << "headless EGL must work on this machine";
        ASSERT_TRUE(services->makeCurrent());
        GLDisplayServices platform(*services);
        checkOpenGLFeatures(globals, platform);
        QMTextureOptions options = saved;
        options.pictures = true;
        options.rectangleTextures = globals.QM_OPENGL_EXTENSIONS.rectangleTextures != 0;
        options.textureUnits = globals.QM_OPENGL_EXTENSIONS.textureUnits;
        QMTextureOptions::setCurrent(options);
    }

    void TearDown() override { QMTextureOptions::setCurrent(saved); }

    static inline GLServices* services = nullptr;
    QMOpenGLGlobals globals;
    // Read while the fixture is constructed, before SetUp installs its own options, so TearDown
    // has the earlier ones to restore.
    const QMTextureOptions saved = QMTextureOptions::current();
};
