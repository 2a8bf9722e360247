// Reading composition files: the header's ports and the shader's first line.
#include "bundles/composition/QMCompositionDocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(CompositionDocument, ReadsPortsAndWhereTheShaderStarts)
{
    const QString text
        = QStringLiteral("/*{\n \"DESCRIPTION\": \"d\",\n \"INPUTS\": [\n"
                         "  {\"NAME\": \"Image\", \"TYPE\": \"image\"},\n"
                         "  {\"NAME\": \"n\", \"TYPE\": \"float\", \"MIN\": 2, \"MAX\": 5, \"DEFAULT\": 3},\n"
                         "  {\"NAME\": \"c\", \"TYPE\": \"color\", \"DEFAULT\": [1, 0.5, 0, 1]}],\n"
                         " \"OUTPUTS\": [{\"NAME\": \"nRange\", \"TYPE\": \"text\", \"VALUE\": \"0,10\"}]\n"
                         "}*/\nvoid main() {}\n");
    const auto document = QMCompositionDocument::fromText(text, "t.qtz");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->description(), "d");
    ASSERT_EQ(document->inputs().size(), 3u);
    // The header's "float" becomes the port type Number.
    EXPECT_EQ(document->inputs()[1].type, QMPortType::Number);
    EXPECT_EQ(document->inputs()[1].minimum, 2);
    EXPECT_EQ(document->inputs()[1].maximum, 5);
    EXPECT_EQ(document->inputs()[1].name, "n") << "the key stands in for a missing label";
    // A colour's default arrives as four floats in the order of the file. Exact comparison works
    // because 0, 0.5 and 1 have exact float values.
    EXPECT_EQ(document->inputs()[2].defaultValue.value<QList<float>>(), (QList<float> { 1, 0.5f, 0, 1 }));
    EXPECT_EQ(document->output("nRange")->value.toString(), "0,10");
    EXPECT_EQ(document->shaderFirstLine(), 8)
        << "the shader text begins right after the header, on its closing line";
}

TEST(CompositionDocument, RefusesDamagedFilesWithTheFileName)
{
    // Each text has one defect, paired with a fragment of the message it must give. Names are
    // checked in inputs and outputs alike: one must be a single identifier, and the prefix gl_ is
    // refused since GLSL reserves it. An empty header is accepted as such, so the case with "{ }"
    // fails for its blank shader.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        { "void main() {}", "no header comment" },
        { "/*{ \"INPUTS\": [] ", "not closed" },
        { "/*{ \"INPUTS\": [ }*/ void main() {}", "not a JSON object" },
        { "/*{ \"INPUTS\": [ {\"NAME\": \"a\", \"TYPE\": \"matrix\"} ] }*/ void main() {}", "unknown TYPE" },
        { "/*{ \"INPUTS\": [ {\"NAME\": \"a\", \"TYPE\": \"float\"}, {\"NAME\": \"a\", \"TYPE\": \"bool\"} ] "
          "}*/ x",
            "published twice" },
        { "/*{ }*/  \n ", "no shader" },
        { "/*{ \"INPUTS\": [ {\"NAME\": \"a; uniform float b\", \"TYPE\": \"float\"} ] }*/ x",
            "not an identifier" },
        { "/*{ \"OUTPUTS\": [ {\"NAME\": \"gl_Color\", \"TYPE\": \"float\"} ] }*/ x", "not an identifier" },
    };
    for (const auto& c : cases) {
        // Made anew for each case, so a message left from the previous one cannot satisfy the
        // checks.
        QString error;
        EXPECT_FALSE(QMCompositionDocument::fromText(QString::fromUtf8(c.text), "bad.qtz", &error)) << c.text;
        EXPECT_TRUE(error.startsWith("bad.qtz: ")) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.problem))) << error.toStdString();
    }
}

// A composition file is read only when it is a regular file of a sensible size: a shader of
// many megabytes would take the compiler seconds and gigabytes for every renderer.
TEST(CompositionDocument, RefusesFilesThatAreTooLargeOrNotRegular)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A valid composition, so that size or file type alone decides the outcome.
    const QByteArray header = "/*{ \"INPUTS\": [] }*/\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    const auto write = [&](const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes = header;
        // Pads with spaces to exactly the wanted size, which must be at least the header's length;
        // blanks after the shader do not change its meaning.
        bytes += QByteArray(size - header.size(), ' ');
        file.write(bytes);
        return path;
    };
    // The limit is inclusive: a file of exactly maxFileSize bytes is read, one byte more is
    // refused.
    const QString atLimit = write(QStringLiteral("at limit.qtz"), QMCompositionDocument::maxFileSize);
    const QString above = write(QStringLiteral("above.qtz"), QMCompositionDocument::maxFileSize + 1);
    const QString fifo = dir.filePath(QStringLiteral("pipe.qtz"));
    // Nobody writes to this pipe, so opening it for reading in the usual way would block forever.
    // The file type has to be found out before that, or the test would hang rather than fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QString error;
    EXPECT_TRUE(QMCompositionDocument::fromFile(atLimit, &error)) << error.toStdString();
    EXPECT_FALSE(QMCompositionDocument::fromFile(above, &error));
    // One error string serves all the calls, and comparing it whole shows that a refusal replaces
    // the earlier text instead of adding to it.
    EXPECT_EQ(error, above + QStringLiteral(": larger than 1024 KB, more than a composition may be"));
    EXPECT_FALSE(QMCompositionDocument::fromFile(fifo, &error));
    EXPECT_EQ(error, fifo + QStringLiteral(": it is not a regular file"));
}
