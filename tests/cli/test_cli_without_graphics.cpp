// What only reads a project answers the same without any OpenGL driver: it neither starts the
// graphics nor decodes pictures. What draws says it cannot.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The test starts the built quillmere-cli as a separate process, once with the normal environment
// and once with one in which EGL finds no driver, and compares the results. The commands that only
// read a project, info and state, must print the same bytes both ways, and resave must write the
// same file. The frame command has to draw, so without graphics it must fail with a clear message
// and leave no picture behind.
struct CliRun {
    // Stays -1 when the program does not start, runs out of time or crashes, so none of these can
    // pass for a success or for an expected exit code.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// EGL through libglvnd finds no vendor library when pointed at one that does not exist.
CliRun runCli(const QStringList& arguments, bool withGraphics)
{
    QProcess cli;
    // Begins with a copy of the caller's environment, so the two kinds of run differ in the EGL
    // variable alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!withGraphics)
        environment.insert(
            QStringLiteral("__EGL_VENDOR_LIBRARY_FILENAMES"), QStringLiteral("/nonexistent/vendor.json"));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(QM_CLI_PATH), arguments);
    CliRun run;
    // Waits up to two minutes. On a timeout the QProcess destructor kills the program as the
    // function returns.
    if (!cli.waitForFinished(120000))
        return run;
    // QProcess gives a meaningful exit code only after a normal exit.
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput();
    run.err = cli.readAllStandardError();
    return run;
}

// A file that cannot be opened reads as empty, just like one that is empty, so callers comparing
// two files must also check that one of them has content.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(CliWithoutGraphics, ReadingCommandsAnswerAsWithGraphicsAndDrawingOnesRefuse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString project = dir.filePath(QStringLiteral("demo.quillmere"));
    ASSERT_EQ(runCli({ QStringLiteral("-q"), QStringLiteral("demo"), QStringLiteral("-o"), project }, true)
                  .exitCode,
        0);

    const QStringList reading[] = {
        { QStringLiteral("info"), project },
        { QStringLiteral("state"), project, QStringLiteral("--frame"), QStringLiteral("40") },
        { QStringLiteral("state"), project, QStringLiteral("--frame"), QStringLiteral("200") },
    };
    for (const QStringList& arguments : reading) {
        const CliRun with = runCli(arguments, true);
        const CliRun without = runCli(arguments, false);
        // The run with graphics is the yardstick, so its failure ends the test; comparing against
        // its output would then say nothing.
        ASSERT_EQ(with.exitCode, 0) << with.err.toStdString();
        EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
        EXPECT_FALSE(with.out.isEmpty());
        EXPECT_EQ(without.out, with.out) << arguments.join(' ').toStdString();
        EXPECT_FALSE(without.err.contains("OpenGL")) << without.err.toStdString();
    }

    // Resaving writes the same file either way.
    const QString withCopy = dir.filePath(QStringLiteral("with.quillmere"));
    const QString withoutCopy = dir.filePath(QStringLiteral("without.quillmere"));
    ASSERT_EQ(
        runCli({ QStringLiteral("resave"), project, QStringLiteral("-o"), withCopy }, true).exitCode, 0);
    const CliRun resaved
        = runCli({ QStringLiteral("resave"), project, QStringLiteral("-o"), withoutCopy }, false);
    EXPECT_EQ(resaved.exitCode, 0) << resaved.err.toStdString();
    // Needed before the comparison, since two unreadable copies would also compare equal.
    EXPECT_FALSE(contents(withCopy).isEmpty());
    EXPECT_EQ(contents(withoutCopy), contents(withCopy));

    const QString picture = dir.filePath(QStringLiteral("frame.png"));
    const CliRun frame = runCli({ QStringLiteral("frame"), project, QStringLiteral("--frame"),
                                    QStringLiteral("3"), QStringLiteral("-o"), picture },
        false);
    // 1 is the code of a failed run; the arguments themselves are in order.
    EXPECT_EQ(frame.exitCode, 1);
    EXPECT_TRUE(frame.err.contains("no OpenGL context could be made")) << frame.err.toStdString();
    EXPECT_FALSE(QFile::exists(picture));
}
