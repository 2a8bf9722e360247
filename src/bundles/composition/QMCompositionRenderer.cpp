/*
 * Compiles a composition's shader and draws it over the whole viewport with the stored input
 * values. create parses the file, and build fills m_inputs, links the program and looks up the
 * uniform locations; if either fails, the caller gets null. After that the typed setters only
 * store values, by index or by key, and renderAtTime sends them to the shader and draws. The
 * result lands in an off-screen target when the composition publishes OutputImage, otherwise in
 * the framebuffer the caller has bound. Building and drawing need a current OpenGL context.
 */
#include "bundles/composition/QMCompositionRenderer.h"

#include "bundles/composition/QMCompositionGL.h"
#include "bundles/composition/QMCompositionKeys.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"

#include <QRegularExpression>

namespace {

// The corners are already clip coordinates, so no matrix is applied. The varying maps -1 to 0 and
// 1 to 1, which gives the fragment shader a position from 0 to 1 across the viewport.
const char* const kVertexShader = "#version 120\n"
                                  "varying vec2 isf_FragNormCoord;\n"
                                  "void main() {\n"
                                  "    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);\n"
                                  "    isf_FragNormCoord = gl_Vertex.xy * 0.5 + 0.5;\n"
                                  "}\n";

// Shaders and programs have separate query calls, so the flag must match the kind of object.
QString infoLog(const QMCompositionGL& gl, GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        gl.glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        gl.glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the closing null character, so 1 also means an empty log.
    if (length <= 1)
        return {};
    QByteArray text(length, '\0');
    if (program)
        gl.glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        gl.glGetShaderInfoLog(object, length, nullptr, text.data());
    return QString::fromUtf8(text.constData()).trimmed();
}

// Drivers name the source string before the line ("0:12(5): error ..."); the file name reads better.
QString withFileName(const QString& log, const QString& path)
{
    // The multiline option lets ^ match at the start of each log line, not just the first. With
    // the path "a.qtz", "0:12(5): error" becomes "a.qtz:12(5): error"; lines of another form stay
    // as they are.
    static const QRegularExpression sourceNumber(
        QStringLiteral("^\\d+:(\\d+)"), QRegularExpression::MultilineOption);
    QString text = log;
    text.replace(sourceNumber, path + QStringLiteral(":\\1"));
    return text.replace(QLatin1Char('\n'), QLatin1String("; "));
}

// Returns 0 with the driver's message in log on failure, and leaves log untouched on success. The
// caller owns the returned shader and has to delete it.
GLuint compile(const QMCompositionGL& gl, GLenum type, const QByteArray& source, QString& log)
{
    const GLuint shader = gl.glCreateShader(type);
    const char* text = source.constData();
    const GLint length = GLint(source.size());
    gl.glShaderSource(shader, 1, &text, &length);
    gl.glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = infoLog(gl, shader, false);
        gl.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Looks for the names of known software rasterisers in the driver's renderer text. An empty text,
// which is also what a null from glGetString gives, counts as software.
bool isSoftwareRenderer()
{
    const QString renderer = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return renderer.contains(QLatin1String("llvmpipe"), Qt::CaseInsensitive)
        || renderer.contains(QLatin1String("softpipe"), Qt::CaseInsensitive)
        || renderer.contains(QLatin1String("swrast"), Qt::CaseInsensitive)
        || renderer.contains(QLatin1String("software"), Qt::CaseInsensitive) || renderer.isEmpty();
}

} // namespace

QMCompositionRenderer::QMCompositionRenderer(QMCompositionDocument document, GLServices& services)
    : m_document(std::move(document))
    , m_services(services)
{
}

std::unique_ptr<QMCompositionRenderer> QMCompositionRenderer::create(
    const QString& path, int width, int height, GLenum textureTarget, GLServices& services, QString* error)
{
    std::optional<QMCompositionDocument> document = QMCompositionDocument::fromFile(path, error);
    if (!document)
        return nullptr;
    // build, renderAtTime and the destructor use the entry point table without a null check, so a
    // renderer may only exist once this test has passed.
    if (width < 1 || height < 1 || !QMCompositionGL::current()) {
        if (error)
            *error = QStringLiteral("%1: no shaders in this OpenGL context").arg(path);
        return nullptr;
    }
    std::unique_ptr<QMCompositionRenderer> renderer(
        new QMCompositionRenderer(std::move(*document), services));
    renderer->m_width = width;
    renderer->m_height = height;
    renderer->m_target = textureTarget;
    // The destructor of the dropped renderer deletes a program that build may have left behind.
    if (!renderer->build(error))
        return nullptr;
    return renderer;
}

QMCompositionRenderer::~QMCompositionRenderer()
{
    m_output.reset();
    // m_program is set only in build, so the table exists here. The program is deleted only if the
    // context could be made current.
    if (m_program && m_services.ensureCurrent())
        QMCompositionGL::current()->glDeleteProgram(m_program);
}

QString QMCompositionRenderer::fragmentPrelude() const
{
    // A target other than GL_TEXTURE_2D is treated as a rectangle texture.
    const bool rectangle = m_target != GL_TEXTURE_2D;
    QString text = QStringLiteral("#version 120\n");
    if (rectangle)
        text += QStringLiteral("#extension GL_ARB_texture_rectangle : require\n");
    text
        += QStringLiteral("uniform float TIME;\nuniform vec2 RENDERSIZE;\nvarying vec2 isf_FragNormCoord;\n");
    // Reads m_inputs, so build has to fill it before asking for the prelude.
    for (const Input& input : m_inputs) {
        const QString& key = input.port.key;
        switch (input.port.type) {
        case QMPortType::Number:
            text += QStringLiteral("uniform float %1;\n").arg(key);
            break;
        case QMPortType::Color:
            text += QStringLiteral("uniform vec4 %1;\n").arg(key);
            break;
        case QMPortType::Boolean:
            text += QStringLiteral("uniform bool %1;\n").arg(key);
            break;
        case QMPortType::Index:
            text += QStringLiteral("uniform int %1;\n").arg(key);
            break;
        case QMPortType::Image:
            // An image input brings a second uniform for its pixel size: "Image" on a 2D target
            // gives sampler2D Image and vec2 _Image_imgSize. build looks the size up under the
            // same name.
            text += QStringLiteral("uniform %1 %2;\nuniform vec2 _%2_imgSize;\n")
                        .arg(rectangle ? QStringLiteral("sampler2DRect") : QStringLiteral("sampler2D"), key);
            break;
        case QMPortType::String:
            break; // texts stay on the CPU side
        }
    }
    // The picture to work on is read through these helpers, whatever the texture target; (0, 0)
    // of a normalised coordinate is the picture's first row.
    if (m_document.input(QMCompositionKeys::imageInput)) {
        // Rectangle textures are addressed in pixels and 2D textures from 0 to 1, so one helper of
        // each pair has to convert. For a picture of 200 by 100, the normalised point (0.5, 0.5)
        // is read at (100, 50) on a rectangle target, and pixel (100, 50) at (0.5, 0.5) on a 2D
        // one.
        if (rectangle)
            text += QStringLiteral(
                "vec4 IMG_NORM_PIXEL(vec2 c) { return texture2DRect(Image, c * _Image_imgSize); }\n"
                "vec4 IMG_PIXEL(vec2 p) { return texture2DRect(Image, p); }\n");
        else
            text += QStringLiteral(
                "vec4 IMG_NORM_PIXEL(vec2 c) { return texture2D(Image, c); }\n"
                "vec4 IMG_PIXEL(vec2 p) { return texture2D(Image, p / _Image_imgSize); }\n");
        text += QStringLiteral("vec4 IMG_THIS_PIXEL() { return IMG_NORM_PIXEL(isf_FragNormCoord); }\n");
    }
    // Version 1.20 counts the line after the directive as the given number plus one.
    text += QStringLiteral("#line %1\n").arg(m_document.shaderFirstLine() - 1);
    return text;
}

// On failure the object stays half built and is fit only for destruction, which is what create
// does with it.
bool QMCompositionRenderer::build(QString* error)
{
    const QMCompositionGL& gl = *QMCompositionGL::current();
    for (const QMCompositionPort& port : m_document.inputs()) {
        Input input;
        input.port = port;
        input.endKey = port.key + QMCompositionKeys::endValueSuffix;
        // The header's defaults become the current values, so inputs that no setter touches still
        // render with them.
        switch (port.type) {
        case QMPortType::Color: {
            const QList<float> rgba = port.defaultValue.value<QList<float>>();
            for (qsizetype i = 0; i < 4 && i < rgba.size(); ++i)
                input.color[i] = rgba[i];
            break;
        }
        case QMPortType::Number:
            input.number = port.defaultValue.toDouble();
            break;
        case QMPortType::Boolean:
            input.boolean = port.defaultValue.toBool();
            break;
        case QMPortType::Index:
            input.index = port.defaultValue.toInt();
            break;
        case QMPortType::String:
            input.text = port.defaultValue.toString();
            break;
        case QMPortType::Image:
            break;
        }
        // The inputs keep the header's order; the position here is the index that inputIndex
        // returns and the setters take.
        m_inputs.push_back(input);
    }

    QString log;
    const GLuint vertex = compile(gl, GL_VERTEX_SHADER, kVertexShader, log);
    // The fragment shader is tried only after the vertex shader has compiled, so log holds the
    // message of the one that failed.
    const GLuint fragment = vertex
        ? compile(gl, GL_FRAGMENT_SHADER, (fragmentPrelude() + m_document.shaderSource()).toUtf8(), log)
        : 0;
    if (!vertex || !fragment) {
        if (vertex)
            gl.glDeleteShader(vertex);
        if (error)
            *error = withFileName(log, m_document.path());
        return false;
    }
    m_program = gl.glCreateProgram();
    gl.glAttachShader(m_program, vertex);
    gl.glAttachShader(m_program, fragment);
    gl.glLinkProgram(m_program);
    // The shaders are attached, so this only marks them: OpenGL frees them together with the
    // program.
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(m_document.path(), infoLog(gl, m_program, true));
        return false;
    }
    // A uniform that the shader declares but does not use has the location -1. OpenGL ignores
    // values sent there, so renderAtTime needs no check.
    m_timeLocation = gl.glGetUniformLocation(m_program, "TIME");
    m_sizeLocation = gl.glGetUniformLocation(m_program, "RENDERSIZE");
    for (Input& input : m_inputs) {
        const QByteArray key = input.port.key.toUtf8();
        input.location = gl.glGetUniformLocation(m_program, key.constData());
        if (input.port.type == QMPortType::Image)
            input.sizeLocation = gl.glGetUniformLocation(m_program, ("_" + key + "_imgSize").constData());
    }

    // Whether m_output exists decides later where renderAtTime draws. Without this output it stays
    // empty.
    if (hasOutput(QMCompositionKeys::outputImage)) {
        // Making a target rebinds the default framebuffer; put back the caller's.
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        m_output = m_services.createOffscreenTarget(m_width, m_height, m_target);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        if (!m_output) {
            if (error)
                *error = QStringLiteral("%1: no off-screen target of %2 x %3")
                             .arg(m_document.path())
                             .arg(m_width)
                             .arg(m_height);
            return false;
        }
    }
    return true;
}

QStringList QMCompositionRenderer::inputKeys() const
{
    QStringList keys;
    for (const Input& input : m_inputs)
        keys << input.port.key;
    return keys;
}

QStringList QMCompositionRenderer::outputKeys() const
{
    QStringList keys;
    for (const QMCompositionPort& port : m_document.outputs())
        keys << port.key;
    return keys;
}

// Gives -1 for an unknown key, which the setters by index refuse.
int QMCompositionRenderer::inputIndex(const QString& key) const
{
    for (size_t i = 0; i < m_inputs.size(); ++i)
        if (m_inputs[i].port.key == key)
            return int(i);
    return -1;
}

// Leaves the surrounding setter with false if the index is out of range or the port has another
// type; otherwise declares input for the lines after it. The negative test comes first because the
// cast to size_t would turn -1 into a huge number.
#define QM_INPUT_OF_TYPE(kind)                                                                               \
    if (index < 0 || size_t(index) >= m_inputs.size() || m_inputs[size_t(index)].port.type != (kind))        \
        return false;                                                                                        \
    Input& input = m_inputs[size_t(index)];

// The value is stored as given, not limited to the port's minimum and maximum, and reaches the
// shader at the next renderAtTime.
bool QMCompositionRenderer::setNumber(int index, double value)
{
    QM_INPUT_OF_TYPE(QMPortType::Number)
    input.number = value;
    return true;
}

// rgba must point to four floats; they are copied.
bool QMCompositionRenderer::setColor(int index, const float rgba[4])
{
    QM_INPUT_OF_TYPE(QMPortType::Color)
    for (int i = 0; i < 4; ++i)
        input.color[i] = rgba[i];
    return true;
}

bool QMCompositionRenderer::setBoolean(int index, bool value)
{
    QM_INPUT_OF_TYPE(QMPortType::Boolean)
    input.boolean = value;
    return true;
}

bool QMCompositionRenderer::setIndex(int index, int value)
{
    QM_INPUT_OF_TYPE(QMPortType::Index)
    input.index = value;
    return true;
}

// The text can be read back through inputValue but has no uniform, so it does not change the
// drawing by itself.
bool QMCompositionRenderer::setString(int index, const QString& value)
{
    QM_INPUT_OF_TYPE(QMPortType::String)
    input.text = value;
    return true;
}

// The pixels are not copied here. The texture has to exist until the drawing is done and must suit
// the target given to create, because renderAtTime binds it there.
bool QMCompositionRenderer::setImage(int index, const QMCompositionImage& image)
{
    QM_INPUT_OF_TYPE(QMPortType::Image)
    input.image = image;
    return true;
}

#undef QM_INPUT_OF_TYPE

// An unknown key becomes index -1 and so returns false, just like a port of another type.
bool QMCompositionRenderer::setNumber(const QString& key, double value)
{
    return setNumber(inputIndex(key), value);
}

bool QMCompositionRenderer::setImage(const QString& key, const QMCompositionImage& image)
{
    return setImage(inputIndex(key), image);
}

// Returns the value in the same form as the port's default. An unknown key and an image input both
// give an invalid variant, so the result cannot tell them apart.
QVariant QMCompositionRenderer::inputValue(const QString& key) const
{
    const int index = inputIndex(key);
    if (index < 0)
        return {};
    const Input& input = m_inputs[size_t(index)];
    switch (input.port.type) {
    case QMPortType::Color:
        return QVariant::fromValue(
            QList<float> { input.color[0], input.color[1], input.color[2], input.color[3] });
    case QMPortType::Number:
        return input.number;
    case QMPortType::Boolean:
        return input.boolean;
    case QMPortType::Index:
        return input.index;
    case QMPortType::String:
        return input.text;
    case QMPortType::Image:
        return {};
    }
    return {};
}

// Draws one frame and puts the caller's OpenGL state back, so it can run in the middle of a scene.
// Without an off-screen target the caller's framebuffer must be bound beforehand.
bool QMCompositionRenderer::renderAtTime(double time)
{
    const QMCompositionGL& gl = *QMCompositionGL::current();
    GLint previousProgram = 0;
    GLint previousFramebuffer = 0;
    GLint previousUnit = GL_TEXTURE0;
    // glPushAttrib does not save the program or the framebuffer binding, so these are read here
    // and put back by hand.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    // The scene's fixed-function state stays as the caller left it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Culling and the depth, alpha, scissor and stencil tests could drop parts of the quad, and a
    // colour mask left by the caller could hide channels.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The target starts out transparent and blending is off, so the shader's colour and alpha are
    // stored unchanged.
    if (m_output) {
        m_output->bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_BLEND);
    } else {
        glViewport(0, 0, m_width, m_height);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
        // 0.5 = 0.75. With the colour factors it would be 0.25 + 0.25 = 0.5.
        gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    // The uniform calls write to the program in use, so this has to come before them.
    gl.glUseProgram(m_program);
    gl.glUniform1f(m_timeLocation, float(time));
    gl.glUniform2f(m_sizeLocation, float(m_width), float(m_height));
    // Only images use up texture units: the first image gets unit 0 and the second unit 1,
    // whatever other inputs stand between them.
    int unit = 0;
    for (const Input& input : m_inputs) {
        switch (input.port.type) {
        case QMPortType::Number:
            gl.glUniform1f(input.location, float(input.number));
            break;
        case QMPortType::Color:
            gl.glUniform4f(input.location, input.color[0], input.color[1], input.color[2], input.color[3]);
            break;
        case QMPortType::Boolean:
            gl.glUniform1i(input.location, input.boolean ? 1 : 0);
            break;
        case QMPortType::Index:
            gl.glUniform1i(input.location, input.index);
            break;
        case QMPortType::Image:
            gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(m_target, input.image.texture);
            // The sampler takes the plain unit number, not the GL_TEXTURE0 constant used to
            // activate the unit.
            gl.glUniform1i(input.location, unit);
            gl.glUniform2f(input.sizeLocation, float(input.image.width), float(input.image.height));
            ++unit;
            break;
        case QMPortType::String:
            break;
        }
    }
    // The vertex shader passes these corners through, so the quad covers the viewport exactly.
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();

    // The caller's framebuffer is bound again before the attributes are popped, so that the saved
    // draw buffer setting goes back to the framebuffer it came from. The pop also restores the
    // texture bindings changed above.
    gl.glUseProgram(GLuint(previousProgram));
    gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    gl.glActiveTexture(GLenum(previousUnit));
    glPopAttrib();
    return true;
}

// The texture belongs to this renderer: the next renderAtTime draws over it and the destructor
// releases its target. Without an off-screen target the returned image is empty.
QMCompositionImage QMCompositionRenderer::outputImage() const
{
    if (!m_output)
        return {};
    return { m_output->colorTexture(), m_target, m_width, m_height };
}

// The 0 returned without a target is also OpenGL's name for the default framebuffer, so callers
// must not take it for an off-screen one.
GLuint QMCompositionRenderer::outputFramebuffer() const
{
    return m_output ? m_output->framebuffer() : 0;
}

QVariant QMCompositionRenderer::outputValue(const QString& key) const
{
    const QMCompositionPort* port = m_document.output(key);
    if (!port)
        return {};
    // This value is worked out at the call from the current context, so one has to be current; on
    // llvmpipe it is false. Other outputs return the fixed VALUE of the header.
    if (port->source == QLatin1String("hardwareRenderer"))
        return !isSoftwareRenderer();
    return port->value;
}

// Builds one entry per input, under the port's key, with its description but not its current or
// default value.
Dictionary QMCompositionRenderer::attributes() const
{
    using namespace QMCompositionKeys;
    Dictionary attributes;
    for (const QMCompositionPort& port : m_document.inputs()) {
        Dictionary entry { { portTypeKey, QMCompositionDocument::portTypeName(port.type) },
            { portNameKey, port.name } };
        // Only numbers and indexes carry a range, so readers of an entry cannot count on finding
        // these two keys.
        if (port.type == QMPortType::Number || port.type == QMPortType::Index) {
            entry.insert(portMinimumKey, port.minimum);
            entry.insert(portMaximumKey, port.maximum);
        }
        attributes.insert(port.key, entry);
    }
    // The description is a plain text beside the port entries, so code that walks the result must
    // not expect a dictionary under this key. An empty description adds no key.
    if (!m_document.description().isEmpty())
        attributes.insert(descriptionKey, m_document.description());
    return attributes;
}
