#pragma once
// Renders an object's compositions over its picture, for all pictures of one size: up to three
// rendering layers, each starting from the unchanged picture, drawn into one off-screen target
// and blended in order into a second, whose contents then become the composer's texture.
#include "bundles/composition/QMCompositionRenderer.h"
#include "foundation/Dictionary.h"

#include <GL/gl.h>

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class GLOffscreenTarget;
class GLServices;
struct QMOpenGLGlobals;

class QMQuartzComposer {
public:
    // The composer of exactly that size, made (and counted in the memory records) on first
    // request; none when it cannot be made.
    static QMQuartzComposer* sharedComposerForSize(QSizeF size);
    static void deallocAllComposers();
    static int numberOfComposers();
    // Renders "__QMOpenGLInfo" once and answers its output "Core_Image_Accelerated": whether
    // pictures may pass between compositions as textures. The answer is kept as the mode.
    static bool coreImageAccelerated();
    static bool isCoreImageAccelerated();
    static void setCoreImageAccelerated(bool accelerated);
    // The graphics records the composers use (texture target, share group, memory counters);
    // the process's own unless a test sets others.
    static QMOpenGLGlobals& globals();
    static void setGlobals(QMOpenGLGlobals* globals);
    // The resource folder "Compositions".
    static QString compositionsFolder();

    QMQuartzComposer();
    ~QMQuartzComposer();
    QMQuartzComposer(const QMQuartzComposer&) = delete;
    QMQuartzComposer& operator=(const QMQuartzComposer&) = delete;
    // False (nothing logged) for an unusable texture target, a side below 16 or no share group;
    // false with a log line when a target cannot be made.
    bool initWithSize(QSizeF size);

    // Runs the compositions paths[0..] (ending at the first null) with their attributes and
    // progress over the picture (texture name, or its bitmap rows, top row first, when pictures
    // pass through memory and it has one) and publishes the result in textureName(). True when
    // the last composition rendered; false, with the texture as it was, without any picture.
    bool renderTexture(GLuint name, const uint8_t* bitmap, bool hasAlpha, const QString* const* paths,
        const Dictionary* const* attributes, const double* times, int capacity);

    // Sets the renderer's inputs from an attribute dictionary at progress p.
    static void updateRenderer(QMCompositionRenderer& renderer, const Dictionary& attributes, float p);
    // The rendering layer of an attribute dictionary: 0, 1 or 2 (1 when absent).
    static int renderingLayer(const Dictionary* attributes);

    QSizeF size() const { return { m_width, m_height }; }
    GLenum textureTarget() const { return m_textureTarget; }
    GLuint textureName() const { return m_textureName; }
    int textureWidth() const { return int(m_width); }
    int textureHeight() const { return int(m_height); }
    float textureCoordSMin() const { return 0; }
    float textureCoordTMin() const { return 0; }
    float textureCoordSMax() const;
    float textureCoordTMax() const;

private:
    void clearBlendPixelBuffer();
    void blendImageIntoBlendPixelBuffer(const QMCompositionImage& image);
    void updateTextureOnTargetContext();
    QMCompositionImage createImageFromOpenGLPixelBuffer();
    QMCompositionImage copyBufferToTemporaryTexture();
    QMCompositionImage copyOutputToTemporaryTexture(const QMCompositionRenderer& renderer);
    GLuint makeTexture();
    QMCompositionImage image(GLuint texture) const;

    GLServices* m_services = nullptr;
    std::unique_ptr<GLOffscreenTarget> m_pixelBuffer;
    std::unique_ptr<GLOffscreenTarget> m_pixelBufferBlend;
    GLenum m_textureTarget = GL_TEXTURE_2D;
    GLuint m_textureName = 0;
    float m_width = 0;
    float m_height = 0;
    QMCompositionRenderer* m_billboardRenderer = nullptr; // owned by the renderer registry
    std::unique_ptr<QMCompositionRenderer> m_blendBillboardRenderer;
    bool m_blendBillboardFailed = false;
    // Kept between calls, so rendering a frame makes no new textures or buffers.
    GLuint m_temporaryTexture = 0;
    GLuint m_inputTexture = 0;
    GLuint m_readBackTexture = 0;
    std::vector<uint8_t> m_readBack;
    std::vector<int> m_layers[3];
};
