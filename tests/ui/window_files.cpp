// The document window's files under a real X server (skipped on "offscreen"): the export
// dialogue's movie carries the project's music, as the command line's render does.
#include "../media/test_movie_support.h"

#include "document/QMDemoProject.h"
#include "document/QMSession.h"
#include "foundation/UndoManager.h"
#include "rendering/QMStderrProgressPanel.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"
#include "ui/export/QMExportController.h"
#include "ui/window/QMDocumentHandle.h"
#include "ui/window/QMDocumentWindow.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SessionHandle : public QMDocumentHandle {
public:
    explicit SessionHandle(std::unique_ptr<QMSessionDocument> d)
        : m_document(std::move(d))
    {
    }
    QMDocument& document() override { return m_document->document(); }
    QMSessionDocument* sessionDocument() override { return m_document.get(); }

private:
    std::unique_ptr<QMSessionDocument> m_document;
};

class WindowGLFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_TRUE(dir.isValid());
        session = std::make_unique<QMSession>(alerts, &progress);
        if (!session->setUpGraphics())
            GTEST_SKIP() << "no OpenGL";
        window = new QMDocumentWindow(alerts, progress, {});
        QMSessionDocument::Options options;
        options.view = &window->openGLView();
        window->setDocument(std::make_unique<SessionHandle>(session->newDocument(options)), QString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QMDemoProject::build(*window->document()));
        window->document()->undoManager().closeEventGroup();
    }
    void TearDown() override
    {
        delete window;
        session.reset();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Runs File › Export Movie… with the dialogue answered by choosing the file.
    void exportThroughTheDialogue(const QString& movie)
    {
        window->setExportDialogueHook([movie](QMExportFileDialog& panel) {
            QTimer::singleShot(0, &panel, [&panel, movie] {
                panel.selectFile(movie);
                panel.accept();
            });
        });
        window->exportMovie();
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
    RecordingAlertPresenter alerts;
    QMStderrProgressPanel progress;
    std::unique_ptr<QMSession> session;
    QMDocumentWindow* window = nullptr;
};

TEST_F(WindowGLFiles, TheExportDialoguesMovieCarriesTheProjectsMusic)
{
    if (!movietest::haveFfmpegCommand())
        GTEST_SKIP() << "the ffmpeg command makes the test sound";
    ASSERT_TRUE(movietest::ffmpegCommand(
        "-f lavfi -i sine=frequency=440:duration=12 -ac 2 '" + path("tone.flac").toStdString() + "'"));
    QMDocument& document = *window->document();
    // Saved beside the music, which the project names relative to its folder.
    ASSERT_TRUE(window->saveDocumentAs(path("show.quillmere")));
    QMSoundtrack soundtrack;
    soundtrack.files = QStringList { QStringLiteral("tone.flac") };
    document.setSoundtrack(soundtrack);
    document.setMovieExportSize(QSizeF(160, 120));

    const QString movie = path("show.mov");
    exportThroughTheDialogue(movie);
    EXPECT_TRUE(alerts.alerts().empty()) << alerts.lastAlert()->message.toStdString();

    const movietest::Probe probe = movietest::probeMovie(movie);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.width, 160);
    const auto [first, last] = QMMovieExport::exportRange(*window->timeLineController(), {});
    const int frames = last - first + 1;
    ASSERT_GT(frames, 25);
    EXPECT_EQ(probe.packets, frames);
    EXPECT_NE(probe.audioCodec, AV_CODEC_ID_NONE) << "the movie has a sound stream";
    EXPECT_NEAR(probe.audioSeconds, frames / 25.0, 0.1) << "as long as the show";
}

} // namespace
