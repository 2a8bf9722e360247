/*
 * Turns the text of a composition file into a QMCompositionDocument, or into no document plus a
 * one-line reason. fromFile checks the kind and size of the file and hands its text to fromText,
 * which cuts out the leading comment, parses it as JSON, has readPorts check and collect the
 * ports, and keeps the rest as the shader. The first problem ends the work, so a caller gets a
 * complete document or none. GLSL itself is not checked here.
 */
#include "bundles/composition/QMCompositionDocument.h"

#include "bundles/composition/QMCompositionKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Case is ignored, so "Color" and "COLOUR" give the same type. An unknown or empty text gives no
// type, which makes readPorts refuse the port.
std::optional<QMPortType> portTypeFromHeader(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("color") || t == QLatin1String("colour"))
        return QMPortType::Color;
    if (t == QLatin1String("float") || t == QLatin1String("number"))
        return QMPortType::Number;
    if (t == QLatin1String("bool") || t == QLatin1String("boolean"))
        return QMPortType::Boolean;
    if (t == QLatin1String("long") || t == QLatin1String("index"))
        return QMPortType::Index;
    if (t == QLatin1String("text") || t == QLatin1String("string"))
        return QMPortType::String;
    if (t == QLatin1String("image"))
        return QMPortType::Image;
    return std::nullopt;
}

// Never fails: a missing value or one of the wrong JSON type becomes the type's neutral value.
QVariant defaultFor(QMPortType type, const QJsonValue& value)
{
    switch (type) {
    case QMPortType::Color: {
        QList<float> rgba { 0, 0, 0, 1 };
        const QJsonArray a = value.toArray();
        // Components the array lacks keep their preset, so [1, 0.5] becomes 1, 0.5, 0, 1 and a
        // missing array gives opaque black.
        for (qsizetype i = 0; i < 4 && i < a.size(); ++i)
            rgba[i] = float(a[i].toDouble());
        return QVariant::fromValue(rgba);
    }
    case QMPortType::Number:
        return value.toDouble(0);
    case QMPortType::Boolean:
        return value.toBool(false);
    case QMPortType::Index:
        // toInt takes whole numbers only: 2.5 gives 0, not 2.
        return value.toInt(0);
    case QMPortType::String:
        return value.toString();
    case QMPortType::Image:
        return {};
    }
    return {};
}

// Appends to ports as it goes, so after a false return the list may hold the ports before the bad
// one; fromText then drops the whole document. A missing list arrives as an empty array and is
// valid.
bool readPorts(const QJsonArray& array, bool outputs, std::vector<QMCompositionPort>& ports, QString& problem)
{
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        const QString key = o.value(QLatin1String("NAME")).toString();
        const std::optional<QMPortType> type = portTypeFromHeader(o.value(QLatin1String("TYPE")).toString());
        // An array element that is not an object reads as an empty one and so ends here too.
        if (key.isEmpty() || !type) {
            problem = QStringLiteral("a port without NAME or with an unknown TYPE");
            return false;
        }
        // Inputs become uniforms of the shader, so their names must be plain identifiers.
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        // GLSL reserves names starting with "gl_", which the pattern alone would let through.
        if (!identifier.match(key).hasMatch() || key.startsWith(QLatin1String("gl_"))) {
            problem = QStringLiteral("port name '%1' is not an identifier").arg(key);
            return false;
        }
        // Only the list being filled is searched, so an input and an output may share a key.
        for (const QMCompositionPort& existing : ports) {
            if (existing.key == key) {
                problem = QStringLiteral("port '%1' is published twice").arg(key);
                return false;
            }
        }
        QMCompositionPort port;
        port.key = key;
        port.type = *type;
        port.name = o.value(QLatin1String("LABEL")).toString(key);
        port.minimum = o.value(QLatin1String("MIN")).toDouble(0);
        // Without MAX an Index port gets the range 0 to 0 when MIN is missing too, the other types
        // 0 to 1.
        port.maximum = o.value(QLatin1String("MAX")).toDouble(*type == QMPortType::Index ? 0 : 1);
        port.defaultValue = defaultFor(*type, o.value(QLatin1String("DEFAULT")));
        if (outputs) {
            port.value = defaultFor(*type, o.value(QLatin1String("VALUE")));
            port.source = o.value(QLatin1String("SOURCE")).toString();
        }
        ports.push_back(port);
    }
    return true;
}

} // namespace

// These are not the header's spellings: portTypeFromHeader does not accept them.
QString QMCompositionDocument::portTypeName(QMPortType type)
{
    using namespace QMCompositionKeys;
    switch (type) {
    case QMPortType::Color:
        return typeColor;
    case QMPortType::Number:
        return typeNumber;
    case QMPortType::Boolean:
        return typeBoolean;
    case QMPortType::Index:
        return typeIndex;
    case QMPortType::String:
        return typeString;
    case QMPortType::Image:
        return typeImage;
    }
    return {};
}

std::optional<QMCompositionDocument> QMCompositionDocument::fromFile(const QString& path, QString* error)
{
    auto fail = [&](const QString& problem) -> std::optional<QMCompositionDocument> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, problem);
        return std::nullopt;
    };
    // Opening a FIFO or a device would wait for ever.
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile())
        return fail(QStringLiteral("it is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // The shader is compiled for every renderer: a huge one takes the compiler seconds and
    // gigabytes. Measured before and after reading, so a file that grows meanwhile is caught too.
    if (file.size() > maxFileSize)
        return fail(
            QStringLiteral("larger than %1 KB, more than a composition may be").arg(maxFileSize / 1024));
    const QByteArray bytes = file.readAll();
    if (bytes.size() > maxFileSize)
        return fail(
            QStringLiteral("larger than %1 KB, more than a composition may be").arg(maxFileSize / 1024));
    return fromText(QString::fromUtf8(bytes), path, error);
}

std::optional<QMCompositionDocument> QMCompositionDocument::fromText(
    const QString& text, const QString& path, QString* error)
{
    auto fail = [&](const QString& problem) -> std::optional<QMCompositionDocument> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, problem);
        return std::nullopt;
    };
    const qsizetype open = text.indexOf(QLatin1String("/*"));
    // Only white space may precede the comment; even a "#version" line before it is refused.
    if (open < 0 || !text.left(open).trimmed().isEmpty())
        return fail(QStringLiteral("no header comment at the start"));
    const qsizetype close = text.indexOf(QLatin1String("*/"), open + 2);
    if (close < 0)
        return fail(QStringLiteral("the header comment is not closed"));
    QJsonParseError parseError {};
    const QJsonDocument json
        = QJsonDocument::fromJson(text.mid(open + 2, close - open - 2).toUtf8(), &parseError);
    if (!json.isObject())
        return fail(QStringLiteral("the header is not a JSON object (%1)").arg(parseError.errorString()));
    const QJsonObject header = json.object();

    QMCompositionDocument document;
    document.m_path = path;
    document.m_description = header.value(QLatin1String("DESCRIPTION")).toString();
    QString problem;
    // Outputs are read only when the inputs were good, so problem holds the first fault found.
    if (!readPorts(header.value(QLatin1String("INPUTS")).toArray(), false, document.m_inputs, problem)
        || !readPorts(header.value(QLatin1String("OUTPUTS")).toArray(), true, document.m_outputs, problem))
        return fail(problem);
    document.m_shader = text.mid(close + 2);
    document.m_shaderFirstLine = int(text.left(close + 2).count(QLatin1Char('\n'))) + 1;
    if (document.m_shader.trimmed().isEmpty())
        return fail(QStringLiteral("no shader after the header"));
    return document;
}

// The pointer leads into the document's own list, so it must not be used after the document is
// gone. Null when no input has exactly this key.
const QMCompositionPort* QMCompositionDocument::input(const QString& key) const
{
    for (const QMCompositionPort& port : m_inputs)
        if (port.key == key)
            return &port;
    return nullptr;
}

const QMCompositionPort* QMCompositionDocument::output(const QString& key) const
{
    for (const QMCompositionPort& port : m_outputs)
        if (port.key == key)
            return &port;
    return nullptr;
}
