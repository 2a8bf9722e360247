// The OpenGL side of QMTexture: upload, lazy creation, binding on up to three texture units.
#include "rendering/QMTexture.h"

#include "foundation/Log.h"
#include "rendering/QMBorder.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMTextureResidency.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

QMTextureCompositor* g_compositor = nullptr;

void clearStaleErrors()
{
    // Errors left by earlier calls are not the upload's; the bound keeps a lost context from
    // holding us here.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) { }
}

struct CombineStage {
    GLint rgb;
    GLint alpha;
    GLint rgbSources[3];
    GLint alphaSources[3];
};

// The stage's environment on the active unit; the unnamed operands are the defaults, the third
// operand of an interpolation is one minus the source alpha.
void setCombine(const CombineStage& stage, const GLfloat* constant)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, stage.rgb);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, stage.alpha);
    const GLenum rgbSource[3] = { GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB };
    const GLenum alphaSource[3] = { GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA };
    for (int i = 0; i < 3; ++i) {
        if (stage.rgbSources[i])
            glTexEnvi(GL_TEXTURE_ENV, rgbSource[i], stage.rgbSources[i]);
        if (stage.alphaSources[i])
            glTexEnvi(GL_TEXTURE_ENV, alphaSource[i], stage.alphaSources[i]);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(
        GL_TEXTURE_ENV, GL_OPERAND2_RGB, stage.rgb == GL_INTERPOLATE ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA,
        stage.alpha == GL_INTERPOLATE ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA);
}

// Lit photo, faded by the object's opacity.
constexpr CombineStage kModulatePicture { GL_MODULATE, GL_MODULATE, { GL_TEXTURE, GL_PRIMARY_COLOR, 0 },
    { GL_TEXTURE, GL_CONSTANT, 0 } };
// The photo as it is, to be merged with its frame before lighting.
constexpr CombineStage kReplacePicture { GL_REPLACE, GL_REPLACE, { GL_TEXTURE, 0, 0 }, { GL_TEXTURE, 0, 0 } };
// The frame replaces what lies below it where the frame is opaque.
constexpr CombineStage kMergeFrame { GL_INTERPOLATE, GL_INTERPOLATE, { GL_PREVIOUS, GL_TEXTURE, GL_TEXTURE },
    { GL_PREVIOUS, GL_TEXTURE, GL_TEXTURE } };
// The merged picture, lit and faded as a whole.
constexpr CombineStage kModulatePrevious { GL_MODULATE, GL_MODULATE, { GL_PREVIOUS, GL_PRIMARY_COLOR, 0 },
    { GL_PREVIOUS, GL_CONSTANT, 0 } };

// A new texture of the pixels, rows without padding; false (the name stays assigned) when OpenGL
// reported an error.
bool upload(
    GLenum target, GLuint& name, const std::uint8_t* pixels, GLsizei width, GLsizei height, bool alpha)
{
    clearStaleErrors();
    glEnable(target);
    glGenTextures(1, &name);
    glBindTexture(target, name);
    // Rows carry no padding, whatever the width.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = alpha ? GL_RGBA : GL_RGB;
    glTexImage2D(target, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glDisable(target);

    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        qmLog("WARNING: OpenGL Error 0x%x while loading texture with glTexImage2D().", error);
        return false;
    }
    return true;
}

void bindUnit(int unit, GLenum target, GLuint name, const CombineStage& stage, const GLfloat* constant)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glEnable(target);
    glBindTexture(target, name);
    setCombine(stage, constant);
}

} // namespace

QMTexture::~QMTexture()
{
    deleteOwnTexture();
    if (m_proxyName != 0 && glIsTexture(m_proxyName))
        glDeleteTextures(1, &m_proxyName);
    if (m_managed)
        QMTextureResidency::shared().forget(*this);
}

void QMTexture::setCompositor(QMTextureCompositor* compositor)
{
    g_compositor = compositor;
}

QMTextureCompositor* QMTexture::compositor()
{
    return g_compositor;
}

void QMTexture::deleteOwnTexture()
{
    // A name handed out by a video-texture reader belongs to the reader.
    if (m_textureName != 0 && !m_useCoreVideo && glIsTexture(m_textureName))
        glDeleteTextures(1, &m_textureName);
    m_textureName = 0;
    recount();
}

void QMTexture::dropPicture()
{
    deleteOwnTexture();
    std::vector<std::uint8_t>().swap(m_bitmap);
    recount();
}

bool QMTexture::createOpenGLTexture(QMOpenGLGlobals& globals)
{
    m_textureName = 0;
    const size_t bytes = size_t(m_width) * m_height * (m_hasAlpha ? 4u : 3u);
    if (m_width == 0 || m_height == 0 || m_bitmap.size() < bytes)
        return false;
    const bool uploaded = upload(globals.QM_TEXTURE_TARGET, m_textureName, m_bitmap.data(), GLsizei(m_width),
        GLsizei(m_height), m_hasAlpha);
    recount();
    if (!uploaded)
        return false;
    // The texture holds the picture now; a second copy in memory would double what it costs.
    dropHostCopy();
    return true;
}

void QMTexture::bindWithinBudget(QMOpenGLGlobals& globals)
{
    QMTextureResidency& residency = QMTextureResidency::shared();
    if (m_bitmap.empty()) {
        if (residency.proxiesAllowed() && !m_proxy.empty() && !residency.takeDecoded(*this, false)) {
            // Shown small until the picture is read again on a decoding thread.
            residency.decodeAhead(*this);
            if (m_proxyName == 0 || !glIsTexture(m_proxyName)) {
                m_proxyName = 0;
                upload(globals.QM_TEXTURE_TARGET, m_proxyName, m_proxy.data(), m_proxyWidth, m_proxyHeight,
                    m_proxyHasAlpha);
            }
            m_proxyBound = m_proxyName != 0;
            residency.countProxyDrawn();
            return;
        }
        if (m_bitmap.empty() && !residency.takeDecoded(*this, true)) {
            residency.makeRoom(std::int64_t(m_width) * m_height * (m_hasAlpha ? 4 : 3), this, true);
            restoreBitmap();
        }
    }
    if (m_bitmap.empty()) {
        m_textureName = 0;
        return;
    }
    residency.makeRoom(4LL * m_width * m_height, this, true);
    createOpenGLTexture(globals);
    if (m_proxyName != 0 && glIsTexture(m_proxyName))
        glDeleteTextures(1, &m_proxyName);
    m_proxyName = 0;
}

void QMTexture::bindTextureForData(QMTextureDateType& data, QMOpenGLGlobals& globals)
{
    data.flipped = 0;
    if (m_mediaType != 1 || data.moviePlaybackDisabled) {
        // Compositions read the picture's pixels from memory, so those stay.
        if (m_fromImageFile && !m_keepsBitmap && g_compositor && data.quartzRenderers[0]
            && !data.quartzCompositionDisabled) {
            m_keepsBitmap = true;
            restoreBitmap();
        }
        m_proxyBound = false;
        if (m_managed)
            QMTextureResidency::shared().used(*this);
        if (m_textureName == 0 || !glIsTexture(m_textureName)) {
            if (m_useCoreVideo)
                m_textureName = 0; // the reader's texture is gone; there is no bitmap to upload
            else if (m_managed)
                bindWithinBudget(globals);
            else if (restoreBitmap() || !m_fromImageFile)
                createOpenGLTexture(globals);
            else
                m_textureName = 0;
        }
        // A kept reader frame keeps its row order, or a paused movie would turn upside down.
        if (m_useCoreVideo && m_textureName != 0)
            data.flipped = m_readerTextureFlipped;
    } else if (m_movie && m_useCoreVideo) {
        bool flipped = false;
        const unsigned name = m_movie->setMovieImageForTime(data.movieTime, flipped);
        // All ones: the reader could make no texture.
        m_textureName = name == ~0u ? 0 : name;
        m_readerTextureFlipped = flipped;
        data.flipped = flipped;
    } else if (m_movie) {
        // The classic reader hands out a still per frame; it replaces bitmap and texture.
        deleteOwnTexture();
        if (std::optional<QMImage> frame = m_movie->movieImageForTime(data.movieTime)) {
            buildOpenGLTextureForImage(*frame, 0);
            createOpenGLTexture(globals);
        }
    }
    bindMultiTexturesForTextureForTextureData(data, globals);
}

void QMTexture::bindMultiTexturesForTextureForTextureData(QMTextureDateType& data, QMOpenGLGlobals& globals)
{
    m_border
        = data.borderTitle ? QMBorder::borderNamed(*data.borderTitle, QSizeF(m_width, m_height)) : nullptr;
    const GLuint name = renderCompositionsForTextureData(data);
    const GLenum target = globals.QM_TEXTURE_TARGET;
    const int units = globals.QM_OPENGL_EXTENSIONS.textureUnits;
    const GLfloat constant[4] = { 1.0f, 1.0f, 1.0f, data.alpha };

    if (!m_border || units <= 1) {
        bindUnit(0, target, name, kModulatePicture, constant);
        data.numMultiTextures = 1;
    } else {
        // Made before any unit is set up: creating it enables and disables the target.
        const GLuint frame = m_border->bindBorderTexture(globals);
        if (units == 2) {
            bindUnit(0, target, name, kModulatePicture, constant);
            bindUnit(1, target, frame, kMergeFrame, constant);
            data.numMultiTextures = 2;
        } else {
            bindUnit(0, target, name, kReplacePicture, constant);
            bindUnit(1, target, frame, kMergeFrame, constant);
            bindUnit(2, target, name, kModulatePrevious, constant);
            data.numMultiTextures = 3;
        }
    }
    countTextureMemory(globals);
}

void QMTexture::countTextureMemory(QMOpenGLGlobals& globals) const
{
    globals.QM_USED_OPENGL_MEMORY.textureMemory += m_width * m_height * 4;
}

unsigned QMTexture::renderCompositionsForTextureData(const QMTextureDateType& data) const
{
    if (m_proxyBound)
        return m_proxyName;
    if (!g_compositor || !data.quartzRenderers[0] || data.quartzCompositionDisabled)
        return m_textureName;
    const unsigned result = g_compositor->renderTexture(*this, data);
    if (result == 0) {
        qmLog("Can't alloc shared composer for size %.0fx%.0f.", double(m_width), double(m_height));
        return m_textureName;
    }
    return result;
}

void QMTexture::unbindTexture()
{
    deleteOwnTexture();
}

bool QMTexture::reloadTexture()
{
    deleteOwnTexture();
    const int size = int(m_width);
    const QString path = m_filename;
    freeBitmap();
    m_movie.reset();
    return initWithFile(path, size);
}
