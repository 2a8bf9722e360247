// The frames of `frame`, `render`, `state` and of playback, compared byte for byte with the
// checksums in tests/data/frames/checksums.txt, which an earlier build wrote: a change to how
// frames are computed or drawn that alters a single pixel shows here. With
// QM_UPDATE_FRAME_CHECKSUMS=1 the test writes the list anew instead of comparing.
#include "document/QMFrameProducer.h"
#include "document/QMSession.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMTextureOptions.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Draws or prints a fixed set of cases, reduces each to a SHA-256 and hands it to check() under a
// name made from the command, project and arguments. The stored list is read once before the first
// test. In a normal run check() compares against it; in an updating run it only collects, and the
// list is written after the last test. Three tests start the real program as a child process,
// while the playback test drives session, view and timeline in this one. The case names are the
// keys of the list, so changing an argument or its order calls for new checksums.
const QString kDataDir = QStringLiteral(QM_TEST_DATA_DIR "/frames");
// Has to stay below kDataDir: globals of one source file are initialised in the order of their
// definitions.
const QString kListPath = kDataDir + QStringLiteral("/checksums.txt");

bool updating()
{
    // An unset variable or one that is not a number reads as 0, so comparing is the default.
    return qEnvironmentVariableIntValue("QM_UPDATE_FRAME_CHECKSUMS") == 1;
}

// One line per case: "<sha256> <case>".
QMap<QString, QString> readList()
{
    QMap<QString, QString> list;
    QFile file(kListPath);
    // A missing list is not reported here. It comes back empty, and each check() then fails for
    // want of a stored checksum.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return list;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The heading that TearDownTestSuite() writes starts with '#' and is skipped here.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splits at the first space only, since case names contain spaces themselves: "ab12 frame
        // demo.quillmere --frame 45" gives the key "frame demo.quillmere --frame 45" and the value
        // "ab12".
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        list.insert(line.mid(space + 1), line.left(space));
    }
    return list;
}

class FramesUnchangedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_list = readList(); }
    static void TearDownTestSuite()
    {
        // Without this return a comparing run would overwrite the list with an empty one, as
        // s_written is filled only when updating.
        if (!updating())
            return;
        QFile file(kListPath);
        // The old list is replaced as a whole, not merged. An updating run limited to some of the
        // tests would keep only their cases, so run the full suite for it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
        file.write("# sha256 of the frames of each case, written by a build before a refactoring\n");
        // QMap goes through its keys in sorted order, so the file does not depend on the order in
        // which the tests ran.
        for (auto it = s_written.cbegin(); it != s_written.cend(); ++it)
            file.write((it.value() + QLatin1Char(' ') + it.key() + QLatin1Char('\n')).toUtf8());
    }

    // Compares, or records when the list is being written.
    static void check(const QString& name, const QByteArray& digest)
    {
        const QString hex = QString::fromLatin1(digest.toHex());
        if (updating()) {
            s_written.insert(name, hex);
            return;
        }
        // Tells a new case from a changed one. The ASSERT leaves only check(), so the test goes on
        // with its next case.
        ASSERT_TRUE(s_list.contains(name)) << "no stored checksum for " << name.toStdString();
        EXPECT_EQ(hex, s_list.value(name)) << name.toStdString() << " changed";
    }

    static QByteArray sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }

    // Runs the real program with settings and data folders of its own.
    QByteArray cli(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both folders lie in the test's temporary directory, which keeps the user's own settings
        // out of the frames. The rest of the environment is passed on unchanged.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QM_CLI_PATH), QStringList { QStringLiteral("-q") } + arguments);
        // Waits up to 300,000 ms, five minutes. The exit code and the output are read only after
        // that.
        EXPECT_TRUE(process.waitForFinished(300000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    static QString project(const QString& name) { return kDataDir + QLatin1Char('/') + name; }

    // Each test gets a directory of its own, whereas the two maps are static because they must
    // last across all the tests.
    QTemporaryDir dir;
    static QMap<QString, QString> s_list;
    static QMap<QString, QString> s_written;
};

QMap<QString, QString> FramesUnchangedTest::s_list;
QMap<QString, QString> FramesUnchangedTest::s_written;

// These names are part of the case names, so a project added here needs checksums in the list
// before a comparing run can pass.
const QStringList kProjects { QStringLiteral("demo.quillmere"), QStringLiteral("demo-arrange.quillmere"),
    QStringLiteral("demo-motion.quillmere"), QStringLiteral("demo-turn.quillmere"),
    QStringLiteral("demo-look.quillmere"), QStringLiteral("demo-move.quillmere"),
    QStringLiteral("demo-camera-light.quillmere") };

TEST_F(FramesUnchangedTest, FramesOfTheFrameCommand)
{
    const QList<QStringList> cases {
        { QStringLiteral("--frame"), QStringLiteral("0"), QStringLiteral("--size"),
            QStringLiteral("322x250") },
        { QStringLiteral("--frame"), QStringLiteral("45") },
        { QStringLiteral("--frame"), QStringLiteral("120"), QStringLiteral("--size"),
            QStringLiteral("200x150") },
        { QStringLiteral("--frame"), QStringLiteral("210"), QStringLiteral("--size"),
            QStringLiteral("200x150"), QStringLiteral("--camera"), QStringLiteral("main") },
    };
    for (const QString& name : kProjects) {
        for (const QStringList& arguments : cases) {
            const QString out = dir.filePath(QStringLiteral("frame.png"));
            // All cases write to the same path. Removing the file first keeps a run that writes
            // nothing from being judged by the picture of the case before.
            QFile::remove(out);
            cli(QStringList { QStringLiteral("frame"), project(name) } + arguments
                + QStringList { QStringLiteral("-o"), out });
            // One fixed pixel layout is hashed instead of the PNG file, so a different compression
            // of the same picture changes nothing.
            const QImage image = QImage(out).convertToFormat(QImage::Format_RGBA8888);
            ASSERT_FALSE(image.isNull()) << name.toStdString();
            QByteArray pixels;
            // Only width * 4 bytes are taken from each row, so the hash does not depend on how
            // rows are laid out in memory. At 322x250 that is 1,288 bytes a row and 322,000 in
            // all.
            for (int y = 0; y < image.height(); ++y)
                pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
            check(QStringLiteral("frame %1 %2").arg(name, arguments.join(QLatin1Char(' '))), sha256(pixels));
        }
    }
}

TEST_F(FramesUnchangedTest, FramesOfTheRenderCommand)
{
    // Raw frames in the movie, so the file's bytes are the frames' bytes.
    const QList<QStringList> cases {
        { QStringLiteral("--from"), QStringLiteral("0"), QStringLiteral("--to"), QStringLiteral("40") },
        { QStringLiteral("--from"), QStringLiteral("100"), QStringLiteral("--to"), QStringLiteral("130"),
            QStringLiteral("--camera"), QStringLiteral("main") },
    };
    for (const QString& name : kProjects) {
        for (const QStringList& arguments : cases) {
            const QString out = dir.filePath(QStringLiteral("render.mov"));
            QFile::remove(out);
            cli(QStringList { QStringLiteral("render"), project(name), QStringLiteral("-o"), out,
                    QStringLiteral("--format"), QStringLiteral("4"), QStringLiteral("--size"),
                    QStringLiteral("160x120") }
                + arguments);
            QFile movie(out);
            ASSERT_TRUE(movie.open(QIODevice::ReadOnly)) << name.toStdString();
            // The hash covers the container's own bytes as well as the frames, so nothing that
            // varies from run to run may be written into this movie.
            const QByteArray bytes = movie.readAll();
            // At 3 bytes a pixel a frame takes 57,600 bytes, and 30 of them 1,728,000. The shorter
            // range, 100 to 130, has 31 frames and so lies above that, while a compressed or
            // cut-off movie would not.
            ASSERT_GT(bytes.size(), 160 * 120 * 3 * 30);
            check(QStringLiteral("render %1 %2").arg(name, arguments.join(QLatin1Char(' '))), sha256(bytes));
        }
    }
}

TEST_F(FramesUnchangedTest, ScenesOfTheStateCommand)
{
    for (const QString& name : kProjects) {
        for (const char* frame : { "0", "100", "230" }) {
            const QByteArray json = cli({ QStringLiteral("state"), project(name), QStringLiteral("--frame"),
                QString::fromLatin1(frame) });
            // Makes sure the output is the scene before it is hashed; otherwise an updating run
            // could store the checksum of some other text.
            ASSERT_TRUE(json.startsWith("{\"frame\":")) << json.left(80).toStdString();
            check(QStringLiteral("state %1 --frame %2").arg(name, QString::fromLatin1(frame)), sha256(json));
        }
    }
}

// Playback as the window does it: the playhead steps frame by frame and the document's own
// scene view draws each frame, with its editing aids, through the on-screen producer.
TEST_F(FramesUnchangedTest, FramesOfPlayback)
{
    ScopedTestSettings settings;
    RecordingAlertPresenter alerts;
    QMTextureOptions options = QMTextureOptions::current();
    options.pictures = true;
    QMTextureOptions::setCurrent(options);
    QMSession session(alerts);
    ASSERT_TRUE(session.setUpGraphics());
    GLServices* services = qmOpenGLGlobals().glServices.get();
    ASSERT_NE(services, nullptr);

    constexpr int kWidth = 200;
    constexpr int kHeight = 150;
    for (const QString& name : kProjects) {
        // Declared before the document and the producer, both of which are given this view, so
        // that it is destroyed after them.
        QMOpenGLView view(qmOpenGLGlobals(), nullptr, &session.applicationCenter());
        QMSessionDocument::Options documentOptions;
        documentOptions.framesPerSecond = 25;
        documentOptions.view = &view;
        QString error;
        std::unique_ptr<QMSessionDocument> document
            = session.openDocument(project(name), documentOptions, error);
        ASSERT_NE(document, nullptr) << error.toStdString();
        QMTimeLineController& timeline = document->timeLineController();
        QMFrameProducer producer(timeline, view);
        ASSERT_TRUE(services->makeCurrent());
        std::unique_ptr<GLOffscreenTarget> target = services->createOffscreenTarget(kWidth, kHeight);
        ASSERT_NE(target, nullptr);
        // Matches the size of the target, so that the view fills the picture that is read back.
        view.setBounds(QSizeF(kWidth, kHeight));

        // A single hash runs over all 251 frames of a project. A mismatch therefore names the
        // project but not the frame that changed.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        std::vector<uint8_t> pixels;
        for (int frame = 0; frame <= 250; ++frame) {
            timeline.setPlayhead(frame, true);
            // Asked for again at each step, so that drawing does not depend on which context was
            // left current by moving the playhead.
            ASSERT_TRUE(services->makeCurrent());
            target->bind();
            // Draws the frame the timeline reports, not the loop's counter, so a playhead that did
            // not move as told shows in the hash.
            producer.drawOnScreen(timeline.playhead());
            ASSERT_TRUE(target->readRGBA(pixels));
            target->unbind();
            hash.addData(
                QByteArrayView(reinterpret_cast<const char*>(pixels.data()), qsizetype(pixels.size())));
        }
        // The text "0-250" is written out by hand and has to be changed together with the loop's
        // limits, or the stored name would describe other frames.
        check(QStringLiteral("playback %1 0-250 %2x%3").arg(name).arg(kWidth).arg(kHeight), hash.result());
    }
}

} // namespace
