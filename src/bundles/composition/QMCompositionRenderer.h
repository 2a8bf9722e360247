#pragma once
// One composition loaded for one size in the share group: its shader program, the current value
// of every published input, and, for a composition that publishes "OutputImage", the off-screen
// target that holds its result. Compositions without that output draw straight into the bound
// framebuffer, over what it holds. All calls need the share group current.
#include "bundles/composition/QMCompositionDocument.h"
#include "foundation/Dictionary.h"

#include <GL/gl.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class GLOffscreenTarget;
class GLServices;

// A picture handed between compositions: a texture of the share group, not owned.
struct QMCompositionImage {
    GLuint texture = 0;
    GLenum target = GL_TEXTURE_2D;
    int width = 0;
    int height = 0;
    bool isNull() const { return texture == 0; }
};

class QMCompositionRenderer {
public:
    // Reads and compiles the file for pictures of width x height in the given texture target.
    // None when the file cannot be read or its shader does not compile; the reason (with the file
    // name and, for shader errors, the file's line) goes to error.
    static std::unique_ptr<QMCompositionRenderer> create(const QString& path, int width, int height,
        GLenum textureTarget, GLServices& services, QString* error = nullptr);
    ~QMCompositionRenderer();
    QMCompositionRenderer(const QMCompositionRenderer&) = delete;
    QMCompositionRenderer& operator=(const QMCompositionRenderer&) = delete;

    const QMCompositionDocument& document() const { return m_document; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QStringList inputKeys() const;
    QStringList outputKeys() const;
    bool hasInput(const QString& key) const { return inputIndex(key) >= 0; }
    bool hasOutput(const QString& key) const { return m_document.output(key) != nullptr; }
    int inputIndex(const QString& key) const;
    int inputCount() const { return int(m_inputs.size()); }
    const QString& inputKey(int index) const { return m_inputs[size_t(index)].port.key; }
    QMPortType inputType(int index) const { return m_inputs[size_t(index)].port.type; }
    // The input's key joined with "__QMEndValue", made once so per-frame lookups allocate nothing.
    const QString& inputEndKey(int index) const { return m_inputs[size_t(index)].endKey; }

    // Setting inputs by index; a wrong index or type is refused (false).
    bool setNumber(int index, double value);
    bool setColor(int index, const float rgba[4]);
    bool setBoolean(int index, bool value);
    bool setIndex(int index, int value);
    bool setString(int index, const QString& value);
    bool setImage(int index, const QMCompositionImage& image);
    // The same by key.
    bool setNumber(const QString& key, double value);
    bool setImage(const QString& key, const QMCompositionImage& image);
    // The current value of an input (Color: QList<float>, Image: none).
    QVariant inputValue(const QString& key) const;

    // Draws at time t (seconds or progress, as the caller chose). False when OpenGL failed.
    bool renderAtTime(double time);
    // The result of the last rendering; null unless the composition publishes "OutputImage".
    QMCompositionImage outputImage() const;
    // The framebuffer holding that result (0 without one), to copy it from.
    GLuint outputFramebuffer() const;
    // A published output's value: the header's value, or what the engine fills in.
    QVariant outputValue(const QString& key) const;
    // Per input key a port description (type, name, minimum, maximum), and the description.
    Dictionary attributes() const;

private:
    struct Input {
        QMCompositionPort port;
        QString endKey;
        GLint location = -1;
        GLint sizeLocation = -1; // images: their size in pixels
        float color[4] = { 0, 0, 0, 1 };
        double number = 0;
        int index = 0;
        bool boolean = false;
        QString text;
        QMCompositionImage image;
    };

    QMCompositionRenderer(QMCompositionDocument document, GLServices& services);
    bool build(QString* error);
    QString fragmentPrelude() const;

    QMCompositionDocument m_document;
    GLServices& m_services;
    int m_width = 0;
    int m_height = 0;
    GLenum m_target = GL_TEXTURE_2D;
    GLuint m_program = 0;
    GLint m_timeLocation = -1;
    GLint m_sizeLocation = -1;
    std::vector<Input> m_inputs;
    std::unique_ptr<GLOffscreenTarget> m_output;
};
