/*
 * Keeps one composer per picture size and runs a picture through a chain of compositions in
 * OpenGL. renderTexture picks the input texture, sorts the compositions into layers and draws each
 * layer in m_pixelBuffer, where one composition's result becomes the image of the next. Finished
 * layers are blended in order into m_pixelBufferBlend, which is copied into the published texture
 * at the end. Stored attribute values, interpolated by progress, are moved into a composition's
 * inputs just before it draws. The composers, the globals pointer and the acceleration flag are
 * static state without locking.
 */
#include "bundles/composition/QMQuartzComposer.h"

#include "bundles/composition/QMCompositionGL.h"
#include "bundles/composition/QMCompositionKeys.h"
#include "bundles/composition/QMQCRenderer.h"
#include "foundation/Log.h"
#include "geometry/QMCommonMethods.h"
#include "media/QMResources.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"

#include <QStringView>

#include <cmath>

using namespace QMCompositionKeys;

namespace {

// Not owned. While null, globals() falls back to qmOpenGLGlobals(); an object set here must
// outlive its use by the composers.
QMOpenGLGlobals* g_globals = nullptr;
// The last answer of coreImageAccelerated(), or what setCoreImageAccelerated stored. It decides
// whether renderTexture uploads the bitmap and how a layer is read back.
bool g_coreImageAccelerated = false;

// The vector holds pointers, so composers stay where they are even when it grows past the reserved
// 32. The raw pointers given out by sharedComposerForSize therefore last until
// deallocAllComposers.
std::vector<std::unique_ptr<QMQuartzComposer>>& registry()
{
    static std::vector<std::unique_ptr<QMQuartzComposer>> composers = [] {
        std::vector<std::unique_ptr<QMQuartzComposer>> v;
        v.reserve(32);
        return v;
    }();
    return composers;
}

// glGetIntegerv asks for a binding by its own constant, not by the target. Everything other than
// GL_TEXTURE_2D counts as a rectangle texture, which holds because initWithSize admits just these
// two.
GLenum bindingOf(GLenum target)
{
    return target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE;
}

// "{r, g, b, a}" without making strings: the tuple text of a colour value.
bool readColor(QStringView text, float rgba[4])
{
    text = text.trimmed();
    if (text.startsWith(u'{'))
        text = text.mid(1);
    if (text.endsWith(u'}'))
        text.chop(1);
    int n = 0;
    // "{1, 0.5, 0, 1}" gives four floats and true; "{1, 0.5, 0}" stops after three and gives
    // false. Text after a fourth comma is ignored. On false rgba may be partly written, so callers
    // must not use it.
    while (n < 4) {
        const qsizetype comma = text.indexOf(u',');
        const QStringView part = (comma < 0 ? text : text.left(comma)).trimmed();
        bool ok = false;
        const float value = part.toFloat(&ok);
        if (!ok)
            return false;
        rgba[n++] = value;
        if (comma < 0)
            break;
        text = text.mid(comma + 1);
    }
    return n == 4;
}

// Accepts text as well as numeric variants. NaN and infinity are refused, which keeps them out of
// the interpolation and the casts to int. On false, value may have been overwritten.
bool readNumber(const QVariant& data, double& value)
{
    bool ok = false;
    if (data.typeId() == QMetaType::QString)
        value = QStringView(data.toString()).trimmed().toDouble(&ok);
    else
        value = data.toDouble(&ok);
    return ok && std::isfinite(value);
}

// The result points into entry, so callers keep the map in a named local for as long as they use
// the pointer.
const QVariant* dataOf(const Dictionary& entry)
{
    const auto it = entry.constFind(dataKey);
    return it == entry.constEnd() ? nullptr : &it.value();
}

} // namespace

QMOpenGLGlobals& QMQuartzComposer::globals()
{
    return g_globals ? *g_globals : qmOpenGLGlobals();
}

void QMQuartzComposer::setGlobals(QMOpenGLGlobals* globals)
{
    g_globals = globals;
}

QString QMQuartzComposer::compositionsFolder()
{
    return qmResourcePath(QStringLiteral("Compositions"));
}

QMQuartzComposer* QMQuartzComposer::sharedComposerForSize(QSizeF size)
{
    // Compared as float because that is how a composer stores its size; a double that float cannot
    // hold exactly would otherwise never match, and each call would make another composer.
    for (const auto& composer : registry())
        if (composer->m_width == float(size.width()) && composer->m_height == float(size.height()))
            return composer.get();
    auto composer = std::make_unique<QMQuartzComposer>();
    // A composer that fails is destroyed here and not remembered, so the next request for that
    // size tries again.
    if (!composer->initWithSize(size))
        return nullptr;
    QMUsedOpenGLMemory& used = globals().QM_USED_OPENGL_MEMORY;
    const auto pixels = uint32_t(size.width() * size.height());
    // A running tally: 640 x 480 is 307,200 pixels and adds 7,372,800 to the first figure and
    // 3,686,400 to the second. deallocAllComposers sets both back to zero.
    used.compositionMemory += pixels * 12 * 2;
    used.compositionBlendMemory += pixels * 12;
    registry().push_back(std::move(composer));
    return registry().back().get();
}

void QMQuartzComposer::deallocAllComposers()
{
    // The destructors delete OpenGL objects, so the context has to be current before the registry
    // is cleared.
    if (globals().glServices)
        globals().glServices->ensureCurrent();
    registry().clear();
    globals().QM_USED_OPENGL_MEMORY.compositionMemory = 0;
    globals().QM_USED_OPENGL_MEMORY.compositionBlendMemory = 0;
}

int QMQuartzComposer::numberOfComposers()
{
    return int(registry().size());
}

// Finds the answer by loading a small composition, drawing it once and reading its published
// output. A failure to get the context or load the file counts as false, and the answer is
// remembered for isCoreImageAccelerated.
bool QMQuartzComposer::coreImageAccelerated()
{
    bool accelerated = false;
    GLServices* services = globals().glServices.get();
    if (services && services->ensureCurrent()) {
        QString error;
        std::unique_ptr<QMCompositionRenderer> info
            = QMCompositionRenderer::create(compositionsFolder() + QLatin1Char('/') + openGLInfoFile, 16, 16,
                globals().QM_TEXTURE_TARGET, *services, &error);
        if (info) {
            // It draws into whatever is bound; give it a target of its own.
            std::unique_ptr<GLOffscreenTarget> scratch
                = services->createOffscreenTarget(16, 16, globals().QM_TEXTURE_TARGET);
            if (scratch) {
                scratch->bind();
                info->renderAtTime(0);
                scratch->unbind();
            }
            // Read even when no scratch target could be made; the output is then taken without a
            // drawing.
            accelerated = info->outputValue(coreImageAcceleratedOutput).toBool();
        } else if (!error.isEmpty()) {
            qmLog("%s", qPrintable(error));
        }
    }
    g_coreImageAccelerated = accelerated;
    return accelerated;
}

bool QMQuartzComposer::isCoreImageAccelerated()
{
    return g_coreImageAccelerated;
}

void QMQuartzComposer::setCoreImageAccelerated(bool accelerated)
{
    g_coreImageAccelerated = accelerated;
}

QMQuartzComposer::QMQuartzComposer() = default;

QMQuartzComposer::~QMQuartzComposer()
{
    // m_services is still null when initWithSize refused early, and then there are no textures to
    // delete. Names of 0 belong to textures that were never needed, since three of the four are
    // made on first use.
    if (m_services && m_services->ensureCurrent()) {
        const GLuint names[4] = { m_textureName, m_temporaryTexture, m_inputTexture, m_readBackTexture };
        for (GLuint name : names)
            if (name)
                glDeleteTextures(1, &name);
    }
    // Released here, while the context made current above still is.
    m_blendBillboardRenderer.reset();
    m_pixelBuffer.reset();
    m_pixelBufferBlend.reset();
}

bool QMQuartzComposer::initWithSize(QSizeF size)
{
    QMOpenGLGlobals& g = globals();
    const GLenum target = g.QM_TEXTURE_TARGET;
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_RECTANGLE)
        return false;
    if (size.width() < 16 || size.height() < 16 || !g.glServices || !g.glServices->ensureCurrent())
        return false;
    // Set only after the checks above, so a refused composer has no services and renderTexture
    // returns at once.
    m_services = g.glServices.get();
    m_width = float(size.width());
    m_height = float(size.height());
    m_textureTarget = target;
    const int w = int(m_width);
    const int h = int(m_height);

    // The caller's framebuffer is put back before the results are examined, so the failure paths
    // restore it too.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    m_pixelBuffer = m_services->createOffscreenTarget(w, h, target);
    if (m_pixelBuffer)
        m_pixelBufferBlend = m_services->createOffscreenTarget(w, h, target);
    m_services->functions().glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    if (!m_pixelBuffer || !m_pixelBufferBlend) {
        qmLog("Cannot create OpenGL pixel buffer.");
        return false;
    }
    // renderTexture dereferences current() without a check and relies on this one.
    if (!QMCompositionGL::current()) {
        qmLog("Cannot create OpenGL context.");
        return false;
    }
    m_textureName = makeTexture();
    // The published texture wraps at its edges only as 2-D textures can.
    GLint previous = 0;
    glGetIntegerv(bindingOf(target), &previous);
    glBindTexture(target, m_textureName);
    const GLint wrap = target == GL_TEXTURE_2D ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(target, GLuint(previous));
    return true;
}

// Makes storage of the composer's size with undefined contents, so target, width and height must
// be set first. The previous binding is restored, which lets callers make a texture in the middle
// of other work.
GLuint QMQuartzComposer::makeTexture()
{
    GLint previous = 0;
    glGetIntegerv(bindingOf(m_textureTarget), &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(m_textureTarget, name);
    // The default minifying filter expects mipmaps on a 2-D texture; with level 0 alone it could
    // not be sampled.
    glTexParameteri(m_textureTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(m_textureTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(m_textureTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(m_textureTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(
        m_textureTarget, 0, GL_RGBA8, int(m_width), int(m_height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(m_textureTarget, GLuint(previous));
    return name;
}

QMCompositionImage QMQuartzComposer::image(GLuint texture) const
{
    return { texture, m_textureTarget, int(m_width), int(m_height) };
}

// 2-D textures are addressed from 0 to 1, rectangle textures in pixels: at a width of 640 this is
// 1 or 640.
float QMQuartzComposer::textureCoordSMax() const
{
    return m_textureTarget == GL_TEXTURE_2D ? 1.0f : m_width;
}

float QMQuartzComposer::textureCoordTMax() const
{
    return m_textureTarget == GL_TEXTURE_2D ? 1.0f : m_height;
}

// Gives an index into m_layers, from 0 for the layer blended first to 2 for the last. Missing or
// unreadable attributes give 1.
int QMQuartzComposer::renderingLayer(const Dictionary* attributes)
{
    if (!attributes)
        return 1;
    const auto it = attributes->constFind(renderingLayerKey);
    if (it == attributes->constEnd())
        return 1;
    const Dictionary entry = it.value().toMap();
    const QVariant* data = dataOf(entry);
    double value = 1;
    if (!data || !readNumber(*data, value))
        return 1;
    const int layer = int(value);
    // Fractions are cut before clamping: -3 and 0.5 give 0, 1.9 gives 1, 7 gives 2.
    return layer < 1 ? 0 : (layer > 2 ? 2 : layer);
}

// p is the progress between start value (0) and end value (1). An input without a usable entry
// keeps what it had, and since renderers are shared by path and size, that may come from an
// earlier use.
void QMQuartzComposer::updateRenderer(QMCompositionRenderer& renderer, const Dictionary& attributes, float p)
{
    for (int i = 0; i < renderer.inputCount(); ++i) {
        const QString& key = renderer.inputKey(i);
        // End values are not set as inputs of their own; they are read below together with the
        // input they belong to.
        if (key.endsWith(endValueSuffix))
            continue;
        const auto it = attributes.constFind(key);
        if (it == attributes.constEnd())
            continue;
        const Dictionary entry = it.value().toMap();
        const QVariant* start = dataOf(entry);
        if (!start)
            continue;
        // The type comes from the stored attributes and may differ from the composition's own port
        // type; the setters refuse a mismatch.
        const QString type = entry.value(portTypeKey).toString();
        const auto endIt = attributes.constFind(renderer.inputEndKey(i));
        const Dictionary endEntry = endIt == attributes.constEnd() ? Dictionary() : endIt.value().toMap();
        const QVariant* end = endIt == attributes.constEnd() ? nullptr : dataOf(endEntry);

        if (type == typeColor) {
            float from[4];
            if (!readColor(start->toString(), from))
                continue;
            float to[4];
            // From 0.2 to 0.8 at p 0.5 gives 0.5 in that channel. Without a readable end colour
            // the start colour stays for the whole duration.
            if (end && readColor(end->toString(), to))
                for (int c = 0; c < 4; ++c)
                    from[c] = p * (to[c] - from[c]) + from[c];
            renderer.setColor(i, from);
        } else if (type == typeString) {
            renderer.setString(i, start->toString());
        } else if (type == typeNumber) {
            double from = 0;
            if (!readNumber(*start, from))
                continue;
            double to = 0;
            if (end && readNumber(*end, to))
                from = double(p) * (to - from) + from;
            if (!renderer.setNumber(i, from))
                renderer.setIndex(i, int(from)); // a number stored for an index input
        } else if (type == typeBoolean) {
            // Just the exact text "YES" switches the input on.
            renderer.setBoolean(i, start->toString() == QLatin1String("YES"));
        } else if (type == typeIndex) {
            // Not animated; read so the pop-up's choice reaches the shader.
            double value = 0;
            if (readNumber(*start, value))
                renderer.setIndex(i, int(value));
        }
    }
}

// Starts the sum of layers from transparent black. The blend buffer stays bound afterwards.
void QMQuartzComposer::clearBlendPixelBuffer()
{
    m_pixelBufferBlend->bind();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Saves what the layer has drawn so far, because a composition cannot read the buffer it is
// drawing into. One texture is reused for these copies, so the returned image is good only until
// the next copy.
QMCompositionImage QMQuartzComposer::copyBufferToTemporaryTexture()
{
    if (!m_temporaryTexture)
        m_temporaryTexture = makeTexture();
    m_pixelBuffer->bind();
    glBindTexture(m_textureTarget, m_temporaryTexture);
    // Copies from the bound framebuffer into the bound texture, so both bindings above must be in
    // place.
    glCopyTexSubImage2D(m_textureTarget, 0, 0, 0, 0, 0, int(m_width), int(m_height));
    return image(m_temporaryTexture);
}

// Needs a renderer with an output target, as framebuffer 0 would be read otherwise. The caller
// ensures this by comparing a non-null texture with the renderer's output. m_pixelBuffer is bound
// again for the drawing that follows.
QMCompositionImage QMQuartzComposer::copyOutputToTemporaryTexture(const QMCompositionRenderer& renderer)
{
    if (!m_temporaryTexture)
        m_temporaryTexture = makeTexture();
    m_services->functions().glBindFramebuffer(GL_FRAMEBUFFER, renderer.outputFramebuffer());
    glBindTexture(m_textureTarget, m_temporaryTexture);
    glCopyTexSubImage2D(m_textureTarget, 0, 0, 0, 0, 0, int(m_width), int(m_height));
    m_pixelBuffer->bind();
    return image(m_temporaryTexture);
}

// Gives a null image when the pixels cannot be read. The texture is filled anew on each call, so
// an earlier result does not survive the next one.
QMCompositionImage QMQuartzComposer::createImageFromOpenGLPixelBuffer()
{
    // Through main memory, as pictures travel when textures cannot be handed on directly.
    if (!m_pixelBuffer->readRGBA(m_readBack))
        return {};
    if (!m_readBackTexture)
        m_readBackTexture = makeTexture();
    glBindTexture(m_textureTarget, m_readBackTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(
        m_textureTarget, 0, 0, 0, int(m_width), int(m_height), GL_RGBA, GL_UNSIGNED_BYTE, m_readBack.data());
    return image(m_readBackTexture);
}

// The billboard used here is the composer's own, apart from the shared one that puts backdrops
// under compositions. A failed load is remembered, so it is neither retried nor logged for every
// frame.
void QMQuartzComposer::blendImageIntoBlendPixelBuffer(const QMCompositionImage& picture)
{
    if (!m_blendBillboardRenderer && !m_blendBillboardFailed) {
        m_blendBillboardRenderer
            = QMCompositionRenderer::create(compositionsFolder() + QLatin1Char('/') + billboardFile,
                int(m_width), int(m_height), m_textureTarget, *m_services);
        if (!m_blendBillboardRenderer) {
            m_blendBillboardFailed = true;
            qmLog("error: can't alloc QCRenderer used for blending");
        }
    }
    if (!m_blendBillboardRenderer)
        return;
    // Bound before rendering so that the picture lands over the layers blended earlier.
    m_pixelBufferBlend->bind();
    m_blendBillboardRenderer->setImage(imageInput, picture);
    if (!m_blendBillboardRenderer->renderAtTime(0))
        qmLog("error: can't render QCRenderer used for blending");
}

// The blend buffer is bound as the source of the copy; the published texture keeps its name from
// frame to frame and only its contents change.
void QMQuartzComposer::updateTextureOnTargetContext()
{
    m_pixelBufferBlend->bind();
    glBindTexture(m_textureTarget, m_textureName);
    glCopyTexSubImage2D(m_textureTarget, 0, 0, 0, 0, 0, int(m_width), int(m_height));
}

// paths ends at its first null or at capacity, and times holds progress values. An attributes
// entry may be null. Returns what the last composition drawn reported, or false when none was
// drawn.
bool QMQuartzComposer::renderTexture(GLuint name, const uint8_t* bitmap, bool hasAlpha,
    const QString* const* paths, const Dictionary* const* attributes, const double* times, int capacity)
{
    if (!m_services || !m_services->ensureCurrent())
        return false;
    const QMCompositionGL& gl = *QMCompositionGL::current();
    // Drawing of the scene goes on afterwards in the framebuffer and state it had.
    GLint previousFramebuffer = 0;
    GLint previousUnit = GL_TEXTURE0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    gl.glActiveTexture(GL_TEXTURE0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The attributes were pushed with unit 0 active, so popping them selects unit 0 again and the
    // caller's unit has to be set after that. The framebuffer binding is not part of the attribute
    // stack and is restored by hand.
    auto restore = [&] {
        glPopAttrib();
        gl.glActiveTexture(GLenum(previousUnit));
        gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    };

    clearBlendPixelBuffer();
    const int w = int(m_width);
    const int h = int(m_height);
    QMCompositionImage input;
    // With acceleration on, the bitmap is ignored and the texture name is used.
    if (!isCoreImageAccelerated() && bitmap) {
        if (!m_inputTexture)
            m_inputTexture = makeTexture();
        glBindTexture(m_textureTarget, m_inputTexture);
        // RGB rows are packed: 17 pixels take 51 bytes, while the default alignment of 4 would
        // step 52 and skew the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(
            m_textureTarget, 0, 0, 0, w, h, hasAlpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, bitmap);
        input = image(m_inputTexture);
    } else if (name) {
        // Pictures without a bitmap in memory (movie frames that live only as textures) are
        // handed on as textures, or they would never show their compositions.
        input = image(name);
    } else {
        qmLog("error: can't alloc NSBitmapImageRep used for QMQuartzComposer");
        // Needed on each way out after glPushAttrib, or the attribute stack would fill up. The
        // published texture keeps its former contents here.
        restore();
        return false;
    }

    int count = 0;
    while (count < capacity && paths[count])
        ++count;
    for (std::vector<int>& layer : m_layers)
        layer.clear();
    // Within a layer the compositions keep the order in which they were passed.
    for (int i = 0; i < count; ++i)
        m_layers[renderingLayer(attributes[i])].push_back(i);

    bool result = false;
    bool renderedBefore = false;
    QMCompositionImage previousLayerImage;
    const QSizeF size(m_width, m_height);
    for (const std::vector<int>& layer : m_layers) {
        // An empty layer leaves nothing behind, so clearing it for nothing is skipped.
        if (layer.empty())
            continue;
        m_pixelBuffer->bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Each layer starts again from the original picture. A null current means that the latest
        // result lies in m_pixelBuffer and not in a texture.
        QMCompositionImage current = input;
        bool firstOfLayer = true;
        for (int i : layer) {
            QMCompositionRenderer* renderer = QMQCRenderer::sharedRendererForPath(*paths[i], size, this);
            if (!renderer) {
                qmLog("Can't load QCRenderer for path %s.", qPrintable(*paths[i]));
                continue;
            }
            // Done right before this drawing because the same file may occur more than once in the
            // list and then shares one renderer.
            if (attributes[i])
                updateRenderer(*renderer, *attributes[i], float(times[i]));
            double t = times[i];
            if (attributes[i]) {
                const auto duration = attributes[i]->constFind(durationInSecKey);
                if (duration != attributes[i]->constEnd()) {
                    const double seconds = duration.value().toDouble();
                    renderer->setNumber(durationInput, seconds);
                    // Compositions with a duration get seconds instead of progress: 0.25 of 8
                    // seconds is time 2. The interpolation above has already used the plain
                    // progress.
                    t = times[i] * seconds;
                }
            }
            // Bound again because loading a renderer may have drawn into a target of its own.
            m_pixelBuffer->bind();
            if (!renderer->hasInput(imageInput)) {
                // A composition without an image input draws over what is there, so the picture is
                // first laid under it. When the one before drew straight into the buffer, current
                // is null and the picture is already in place.
                if (!(renderedBefore && current.isNull())) {
                    if (!m_billboardRenderer)
                        m_billboardRenderer = QMQCRenderer::sharedRendererForPath(
                            compositionsFolder() + QLatin1Char('/') + billboardFile, size, this);
                    if (m_billboardRenderer) {
                        // The first composition of a later layer gets the previous layer's result
                        // as its backdrop; in all other cases it is the current picture.
                        const QMCompositionImage backdrop
                            = (firstOfLayer && renderedBefore) ? previousLayerImage : current;
                        m_billboardRenderer->setImage(imageInput, backdrop);
                        m_pixelBuffer->bind();
                        m_billboardRenderer->renderAtTime(0);
                    }
                }
            } else {
                // The composition before drew into the buffer, so its result must become a texture
                // before it can serve as an image.
                if (current.isNull())
                    current = copyBufferToTemporaryTexture();
                else if (current.texture == renderer->outputImage().texture)
                    // The same composition twice in a row would read what it writes.
                    current = copyOutputToTemporaryTexture(*renderer);
                renderer->setImage(imageInput, current);
            }
            m_pixelBuffer->bind();
            result = renderer->renderAtTime(t);
            renderedBefore = true;
            firstOfLayer = false;
            // A composition without the output has drawn into m_pixelBuffer, which the null image
            // records for the next step.
            current = renderer->hasOutput(outputImage) ? renderer->outputImage() : QMCompositionImage();
        }
        // Reached with a null image when the last drawing went into the buffer. If no composition
        // of the layer could be loaded, current is still the input and the plain picture is
        // blended.
        if (current.isNull())
            current = isCoreImageAccelerated() ? copyBufferToTemporaryTexture()
                                               : createImageFromOpenGLPixelBuffer();
        previousLayerImage = current;
        // Blended before the next layer starts, since that layer clears m_pixelBuffer and may
        // reuse the copy textures.
        blendImageIntoBlendPixelBuffer(current);
    }
    // Runs even without compositions; the published texture is then fully transparent and the
    // result false.
    updateTextureOnTargetContext();
    restore();
    return result;
}
