// An export runs while its document plays in the same process: the exported frames are those of
// an export from a still document, and the playhead and the scene on screen are those of a twin
// document that played the same time without exporting.
#include "document/QMMovieExport.h"
#include "document/QMSession.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMProgressPanel.h"
#include "rendering/QMTextureOptions.h"
#include "support/ManualClock.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Opens documents of one project on a hand-driven clock, runs the real exporter on them and
// compares the exported images, playheads, scene values, screen pixels and recorded cameras.
// open() ties a view, a document and a camera recorder together, and exportFrames() sends frames
// 60 to 100 into memory instead of a file. The panel passed to it can move the clock from inside
// the export, which is how playback and export come to overlap. All documents of a test share that
// clock, so a step taken during one export moves the others by the same time.
const QString kProject = QStringLiteral(QM_TEST_DATA_DIR "/frames/demo.quillmere");
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Keeps the frames in memory.
class KeepingWriter : public QMMovieWriter {
public:
    // Keeps only a reference, so the vector must outlive the writer; exportFrames() declares it
    // before the exporter for that reason.
    explicit KeepingWriter(std::vector<QMImage>& frames)
        : m_frames(frames)
    {
    }
    // The calls answer 0, and exportFrames() expects the status Finished from an export that got
    // these answers.
    int createVideoTrackWithFrameSize(float, float, std::int32_t, std::uint32_t, std::int32_t) override
    {
        return 0;
    }
    int addVideoFrameUsingImage(const QMImage& image) override
    {
        m_frames.push_back(image);
        return 0;
    }
    int closeVideoTrack() override { return 0; }
    int closeMovie() override { return 0; }
    QString lastError() const override { return {}; }

private:
    std::vector<QMImage>& m_frames;
};

// Each frame handed on lets the event loop run: here the playback clock moves on a frame.
class TickingPanel : public QMProgressPanel {
public:
    explicit TickingPanel(std::function<void()> tick)
        : m_tick(std::move(tick))
    {
    }
    void begin(const QString&) override { }
    // The exporter calls this in the middle of its work, so whatever m_tick sets off, here a step
    // of the clock, runs nested inside the export.
    void progress(int, int) override { m_tick(); }
    // Lets the export run to its last frame, which the count of 41 relies on.
    bool cancelled() override { return false; }
    void end() override { }

private:
    std::function<void()> m_tick;
};

// The window's side of a view: the cameras it is told, as its camera panel shows them.
class CameraRecorder : public QMOpenGLViewDelegate {
public:
    // Appends rather than replaces, so that two recordings compare equal only if the number and
    // order of the cameras match as well as their values.
    void takeCameraValueFrom(QMOpenGLView& view) override
    {
        const QMCameraType c = view.camera();
        cameras.push_back({ c.x, c.y, c.z, c.ax, c.ay, c.az, c.fovy });
    }
    void beginDragging(QMOpenGLView&) override { }

    std::vector<std::vector<float>> cameras;
};

class ExportWhilePlayingTest : public ::testing::Test {
protected:
    struct Shown {
        // Members are destroyed in reverse order, so the document goes before the view whose raw
        // pointer it was given.
        std::unique_ptr<QMOpenGLView> view;
        std::unique_ptr<QMSessionDocument> document;
        // Held by pointer because the view keeps the recorder's address, which must stay the same
        // when a Shown is moved.
        std::unique_ptr<CameraRecorder> panel = std::make_unique<CameraRecorder>();
        QMTimeLineController& timeline() { return document->timeLineController(); }
    };

    void SetUp() override
    {
        // The current options are static state. Changing a copy and setting it back switches
        // pictures on and leaves the other options as they were.
        QMTextureOptions options = QMTextureOptions::current();
        options.pictures = true;
        QMTextureOptions::setCurrent(options);
        ASSERT_TRUE(session.setUpGraphics());
        services = qmOpenGLGlobals().glServices.get();
        ASSERT_NE(services, nullptr);
    }

    Shown open()
    {
        Shown shown;
        shown.view = std::make_unique<QMOpenGLView>(qmOpenGLGlobals(), nullptr, &session.applicationCenter());
        shown.view->setBounds(QSizeF(kWidth, kHeight));
        QMSessionDocument::Options options;
        options.framesPerSecond = 25;
        options.view = shown.view.get();
        // Every document gets the fixture's one clock, without which the twin could not be
        // compared with the others.
        options.clock = &clock;
        QString error;
        shown.document = session.openDocument(kProject, options, error);
        EXPECT_NE(shown.document, nullptr) << error.toStdString();
        // The export's aspect, which an export gives the view it starts from.
        shown.view->setExportMovieAspectRatio(float(kWidth) / float(kHeight));
        // Set after the document is opened, so cameras told to the view during opening are not in
        // the recording.
        shown.view->setDraggingDelegate(shown.panel.get());
        return shown;
    }

    std::vector<QMImage> exportFrames(Shown& shown, QMProgressPanel* panel)
    {
        std::vector<QMImage> frames;
        QMMovieExport exporter(shown.timeline(), *shown.view, &alerts, panel);
        // The path is ignored and no file is written. The factory may capture the local vector by
        // reference because the exporter, declared after it, is destroyed first.
        exporter.setWriterFactory(
            [&frames](const QString&) { return std::make_unique<KeepingWriter>(frames); });
        QMExportSettings settings;
        settings.size = QSize(kWidth, kHeight);
        // Both ends are included: 60 to 100 is 41 frames, the number expected below.
        settings.firstFrame = 60;
        settings.lastFrame = 100;
        settings.camera = QMExportSettings::Camera::Main;
        const QMExportResult result
            = exporter.exportQuickTimeMovie(dir.filePath(QStringLiteral("export.mov")), settings);
        EXPECT_EQ(result.status, QMExportStatus::Finished);
        EXPECT_EQ(result.framesWritten, 41);
        return frames;
    }

    // What the document's own view shows now.
    std::vector<uint8_t> screen(QMOpenGLView& view)
    {
        std::vector<uint8_t> pixels;
        // The target is made of OpenGL objects, which can be created only while a context is
        // current.
        EXPECT_TRUE(services->makeCurrent());
        std::unique_ptr<GLOffscreenTarget> target = services->createOffscreenTarget(kWidth, kHeight);
        EXPECT_NE(target, nullptr);
        // EXPECT_NE does not stop the function, so the missing target is caught here. The caller
        // then gets an empty vector.
        if (!target)
            return pixels;
        target->bind();
        // Draws into the bound target, which has to stay bound until its pixels are read back.
        view.drawRect();
        EXPECT_TRUE(target->readRGBA(pixels));
        target->unbind();
        return pixels;
    }

    // Field by field (the lights' records have padding).
    static ::testing::AssertionResult sameScene(const QMSceneState& a, const QMSceneState& b)
    {
        const auto camera = [](const QMCameraType& c) {
            return std::vector<float> { c.x, c.y, c.z, c.ax, c.ay, c.az, c.fovy };
        };
        // Floats are compared exactly, without a tolerance: both scenes should come from the same
        // calculation for the same frame.
        if (camera(a.camera) != camera(b.camera))
            return ::testing::AssertionFailure() << "the cameras differ";
        // Lights are numbered from 1, so numLights itself is a valid index.
        for (int index = 1; index <= QMSceneState::numLights; ++index) {
            const QMLightType& l = a.light(index);
            const QMLightType& m = b.light(index);
            const std::vector<float> one { float(l.enabled), l.x, l.y, l.z, l.ax, l.ay, l.az, l.red, l.green,
                l.blue };
            const std::vector<float> other { float(m.enabled), m.x, m.y, m.z, m.ax, m.ay, m.az, m.red,
                m.green, m.blue };
            if (one != other)
                return ::testing::AssertionFailure() << "light " << index << " differs";
        }
        if (a.perspectiveAngle != b.perspectiveAngle || a.aspectRatio != b.aspectRatio)
            return ::testing::AssertionFailure() << "the projections differ";
        return ::testing::AssertionSuccess();
    }

    static void expectSameFrames(const std::vector<QMImage>& a, const std::vector<QMImage>& b)
    {
        // Must hold before the loop, which uses the indices of a on b. A failure leaves only this
        // helper, and the calling test goes on.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i].pixels, b[i].pixels) << "exported frame " << i;
    }

    ScopedTestSettings settings;
    // Declared before the session, which is built with it and so is destroyed first.
    RecordingAlertPresenter alerts;
    QMSession session { alerts };
    GLServices* services = nullptr;
    ManualClock clock;
    QTemporaryDir dir;
};

TEST_F(ExportWhilePlayingTest, AnExportLeavesAStillDocumentsPlayheadAndSceneAsTheyWere)
{
    Shown shown = open();
    ASSERT_NE(shown.document, nullptr);
    // Frame 150 lies outside the exported range, so a playhead or scene left behind by the export
    // would differ from it.
    shown.timeline().setPlayhead(150);
    const QMSceneState scene = shown.view->sceneState();
    const std::vector<uint8_t> before = screen(*shown.view);
    // Two failed readbacks would be equal, so an empty picture must end the test here.
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(shown.panel->cameras.empty()) << "the camera track moves the camera";
    // Emptied so that whatever is recorded from here on comes after the playhead was placed.
    shown.panel->cameras.clear();

    const std::vector<QMImage> frames = exportFrames(shown, nullptr);
    ASSERT_EQ(frames.size(), 41u);
    // If the range showed a still picture, an exporter that drew the same frame 41 times would go
    // unnoticed.
    EXPECT_NE(frames.front().pixels, frames.back().pixels) << "the show moves over the range";

    EXPECT_EQ(shown.timeline().playhead(), 150);
    EXPECT_TRUE(sameScene(shown.view->sceneState(), scene));
    EXPECT_EQ(screen(*shown.view), before);
    EXPECT_TRUE(shown.panel->cameras.empty()) << "the window was told of the export's cameras";
}

TEST_F(ExportWhilePlayingTest, PlaybackGoesOnDuringAnExportAndNeitherDisturbsTheOther)
{
    // Three documents of the same project play from the same frame on the same clock: one
    // exports while no time passes, one while playback goes on, the twin only plays.
    Shown still = open();
    Shown playing = open();
    Shown twin = open();
    for (Shown* shown : { &still, &playing, &twin }) {
        ASSERT_NE(shown->document, nullptr);
        shown->timeline().setPlayhead(20);
        shown->timeline().play();
        ASSERT_TRUE(shown->timeline().isPlaying());
    }
    clock.advance(0.2);
    // 0.2 seconds are 5 frames at 25 a second. Without this check a clock that moves nothing would
    // let the comparisons below pass.
    ASSERT_GT(playing.timeline().playhead(), 20);
    // No panel is passed, so the clock stands still during this export and its frames can serve as
    // the reference.
    const std::vector<QMImage> reference = exportFrames(still, nullptr);

    // 0.04 seconds is one frame at 25 a second. The clock is shared, so the still document and the
    // twin play on during this export too.
    TickingPanel ticking([this] { clock.advance(0.04); });
    const std::vector<QMImage> exported = exportFrames(playing, &ticking);
    expectSameFrames(exported, reference);

    // 41 frames of playback went by during the export.
    for (Shown* shown : { &still, &playing }) {
        EXPECT_TRUE(shown->timeline().isPlaying());
        // Starting from 20, the first 0.2 seconds add 5 frames and the export 41, which comes to
        // about 66. The limit of 60 leaves room for rounding and still proves that playback did
        // not stop.
        EXPECT_GE(shown->timeline().playhead(), 60);
        EXPECT_EQ(shown->timeline().playhead(), twin.timeline().playhead());
        EXPECT_TRUE(sameScene(shown->view->sceneState(), twin.view->sceneState()));
        EXPECT_EQ(screen(*shown->view), screen(*twin.view));
        // The camera panel followed the playback alone.
        EXPECT_EQ(shown->panel->cameras, twin.panel->cameras);
    }
    // And the frames after are the twin's too.
    clock.advance(0.4);
    // Another 0.4 seconds, or 10 frames, would bring out an offset that the export had left in the
    // playback.
    EXPECT_EQ(playing.timeline().playhead(), twin.timeline().playhead());
    EXPECT_TRUE(sameScene(playing.view->sceneState(), twin.view->sceneState()));
    EXPECT_EQ(screen(*playing.view), screen(*twin.view));
    for (Shown* shown : { &still, &playing, &twin })
        shown->timeline().play();
}

} // namespace
