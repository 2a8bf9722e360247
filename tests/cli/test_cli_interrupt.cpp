// quillmere-cli render stopped by SIGINT, SIGTERM or SIGHUP: the movie holds the frames so far,
// is playable, and replaces the old movie only then; the exit status says it was cut. Stopped
// twice, it ends at once and leaves no half-written file.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The video frames ffprobe counts in the movie, or -1 when it cannot read it.
int framesInMovie(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
            QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
            QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
            path });
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    const int frames = probe.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? frames : -1;
}

QByteArray signalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "SIGTERM";
}

class CliInterruptTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QProcess demo;
        demo.start(QStringLiteral(QM_CLI_PATH), { QStringLiteral("demo"), QStringLiteral("-o"), project() });
        ASSERT_TRUE(demo.waitForFinished(60000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    }
    QString project() const { return m_dir.filePath(QStringLiteral("demo.quillmere")); }
    QString movie() const { return m_dir.filePath(QStringLiteral("out.mov")); }

    QTemporaryDir m_dir;
};
} // namespace

TEST_P(CliInterruptTest, RenderStopsWithAPlayableMovieOfTheFramesSoFar)
{
    const int signal = GetParam();
    const QByteArray oldMovie = "an older movie that stays until the new one is whole";
    {
        QFile old(movie());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(oldMovie);
    }
    QProcess render;
    render.setProcessChannelMode(QProcess::SeparateChannels);
    // Far more frames than are drawn before the signal comes.
    render.start(QStringLiteral(QM_CLI_PATH),
        { QStringLiteral("render"), project(), QStringLiteral("-o"), movie(), QStringLiteral("--size"),
            QStringLiteral("160x120"), QStringLiteral("--from"), QStringLiteral("0"), QStringLiteral("--to"),
            QStringLiteral("100000") });
    ASSERT_TRUE(render.waitForStarted());
    // The export's progress line means frames are being written.
    QByteArray err;
    while (!err.contains("Export QuickTime Movie") && render.state() == QProcess::Running) {
        render.waitForReadyRead(1000);
        err += render.readAllStandardError();
    }
    ASSERT_EQ(render.state(), QProcess::Running) << err.toStdString();
    EXPECT_EQ(contents(movie()), oldMovie);

    ::kill(static_cast<pid_t>(render.processId()), signal);
    ASSERT_TRUE(render.waitForFinished(120000));
    err += render.readAllStandardError();
    EXPECT_EQ(render.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(render.exitCode(), 128 + signal) << err.toStdString();

    const QByteArray name = signalName(signal);
    const qsizetype at = err.indexOf("interrupted by " + name + ": " + movie().toUtf8() + " holds ");
    ASSERT_GE(at, 0) << err.toStdString();
    const int reported = err.mid(at).split(' ').value(5).toInt();
    EXPECT_GT(reported, 0) << err.toStdString();
    EXPECT_LT(reported, 100001);
    EXPECT_EQ(framesInMovie(movie()), reported);
    // Nothing is left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("demo.quillmere"), QStringLiteral("out.mov") }));
}

TEST_P(CliInterruptTest, RenderStoppedTwiceEndsLeavingNoPartialFile)
{
    const int signal = GetParam();
    QProcess render;
    render.setProcessChannelMode(QProcess::SeparateChannels);
    render.start(QStringLiteral(QM_CLI_PATH),
        { QStringLiteral("render"), project(), QStringLiteral("-o"), movie(), QStringLiteral("--size"),
            QStringLiteral("160x120"), QStringLiteral("--from"), QStringLiteral("0"), QStringLiteral("--to"),
            QStringLiteral("100000") });
    ASSERT_TRUE(render.waitForStarted());
    QByteArray err;
    while (!err.contains("Export QuickTime Movie") && render.state() == QProcess::Running) {
        render.waitForReadyRead(1000);
        err += render.readAllStandardError();
    }
    ASSERT_EQ(render.state(), QProcess::Running) << err.toStdString();
    // A half-written movie lies hidden beside the target meanwhile.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    ::kill(static_cast<pid_t>(render.processId()), signal);
    ::kill(static_cast<pid_t>(render.processId()), signal);
    ASSERT_TRUE(render.waitForFinished(120000));
    err += render.readAllStandardError();
    // However far the first request got, nothing but the project and a whole movie remains.
    QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("out.mov"));
    EXPECT_EQ(left, QStringList { QStringLiteral("demo.quillmere") }) << err.toStdString();
    if (QFile::exists(movie())) {
        EXPECT_GT(framesInMovie(movie()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, CliInterruptTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
    [](const ::testing::TestParamInfo<int>& param) { return signalName(param.param).toStdString(); });
