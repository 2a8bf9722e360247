#pragma once
// A composition file as read from disk: a JSON header of published inputs and outputs in the
// leading comment block, then the GLSL fragment shader. No OpenGL here.
#include "foundation/Dictionary.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

enum class QMPortType { Color, Number, Boolean, Index, String, Image };

struct QMCompositionPort {
    QString key;
    QMPortType type = QMPortType::Number;
    QString name; // shown to the user; the key when the header gives none
    double minimum = 0;
    double maximum = 1;
    QVariant defaultValue; // Color: QList<float> of four; Number: double; Boolean: bool; Index: int
    QVariant value; // published outputs only: their fixed value
    QString source; // published outputs only: a value the engine fills in ("hardwareRenderer")
};

class QMCompositionDocument {
public:
    // The parsed file, or none with the reason in error ("file: what is wrong").
    // Files above this size are refused: no composition needs a shader of more.
    static constexpr qint64 maxFileSize = 1024 * 1024;
    static std::optional<QMCompositionDocument> fromFile(const QString& path, QString* error = nullptr);
    static std::optional<QMCompositionDocument> fromText(
        const QString& text, const QString& path, QString* error = nullptr);

    const QString& path() const { return m_path; }
    const QString& description() const { return m_description; }
    const std::vector<QMCompositionPort>& inputs() const { return m_inputs; }
    const std::vector<QMCompositionPort>& outputs() const { return m_outputs; }
    const QMCompositionPort* input(const QString& key) const;
    const QMCompositionPort* output(const QString& key) const;
    // The shader text and the file line where it starts (1-based).
    const QString& shaderSource() const { return m_shader; }
    int shaderFirstLine() const { return m_shaderFirstLine; }

    static QString portTypeName(QMPortType type); // the stored QMPortType... text

private:
    QString m_path;
    QString m_description;
    std::vector<QMCompositionPort> m_inputs;
    std::vector<QMCompositionPort> m_outputs;
    QString m_shader;
    int m_shaderFirstLine = 1;
};
