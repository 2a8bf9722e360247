// Movie export through the real engine, scene view and movie writer, headless: every format's
// file as libavformat sees it, the range from the marks or the arguments, cancelling, the alert
// for a file that cannot be made, and what the export puts back afterwards.
#include "../media/test_movie_support.h"
#include "animation/behaviors/QMBehaviorLayer.h"
#include "document/QMDocumentTexturePools.h"
#include "document/QMFrameProducer.h"
#include "document/QMMovieExport.h"
#include "media/QMQTMovie.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMProgressPanel.h"
#include "rendering/QMTexture.h"
#include "show/QMTexturePoolProvider.h"
#include "support/FullDisk.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"
#include "timeline/QMTimeLineController.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Counts frames; says "Cancel" once a number of frames is done.
class CancellingPanel : public QMProgressPanel {
public:
    // A cancelAfter of 0 means no cancelling, because cancelled() wants a positive limit. The
    // failure tests pass 0 so that a stop can come from the writer alone.
    explicit CancellingPanel(int cancelAfter)
        : m_cancelAfter(cancelAfter)
    {
    }
    void begin(const QString& title) override { titles.push_back(title); }
    // The length of steps doubles as the count of progress calls, which cancelled() compares with
    // the limit.
    void progress(int index, int count) override { steps.emplace_back(index, count); }
    // With a limit of 3 this turns true once the third progress call is recorded and stays true
    // afterwards, so it does not matter how often the export asks.
    bool cancelled() override { return m_cancelAfter > 0 && int(steps.size()) >= m_cancelAfter; }
    // Counted rather than flagged, so a test expecting 1 catches a panel closed twice as well as
    // one left open.
    void end() override { ++ends; }

    QStringList titles;
    std::vector<std::pair<int, int>> steps;
    int ends = 0;

private:
    int m_cancelAfter;
};

// A writer that takes frames in memory and fails at a given frame (1 for the first), as a full
// disk would.
class FailingWriter : public QMMovieWriter {
public:
    // The count is raised before it is compared, so it is at least 1 by then and a failAtFrame of
    // 0 matches no frame. The pixel comparison test uses that to get a writer that takes
    // everything.
    explicit FailingWriter(int failAtFrame)
        : m_failAtFrame(failAtFrame)
    {
    }
    int createVideoTrackWithFrameSize(float, float, std::int32_t, std::uint32_t, std::int32_t) override
    {
        ++tracksCreated;
        return 0;
    }
    // Counts the offer before deciding, so the refused frame is in framesOffered but not in
    // frames. Failing at 3 gives three offers and two kept images.
    int addVideoFrameUsingImage(const QMImage& image) override
    {
        ++framesOffered;
        // Equality, not "at least": a fourth frame would be accepted again. A final count of
        // exactly 3 therefore shows that the export stopped by itself and did not run on into
        // further errors.
        if (framesOffered == m_failAtFrame) {
            // The text has to be set before the nonzero return, since the caller learns the reason
            // from lastError().
            m_error = QStringLiteral("AddMediaSample error (No space left on device)");
            return -28;
        }
        frames.push_back(image);
        return 0;
    }
    int closeVideoTrack() override
    {
        // Shared with closeMovie(), so a writer that was closed properly ends with 2: one for the
        // track and one for the movie.
        ++closes;
        return 0;
    }
    int closeMovie() override
    {
        ++closes;
        return 0;
    }
    // Empty until a frame has been refused, and kept from then on, including through the two close
    // calls.
    QString lastError() const override { return m_error; }

    int tracksCreated = 0;
    int framesOffered = 0;
    int closes = 0;
    std::vector<QMImage> frames;

private:
    int m_failAtFrame;
    QString m_error;
};

// The two colours lie 200 apart in red and 190 in blue, far beyond the tolerance of 40 used when
// comparing, so compression loss cannot turn one into the other.
const movietest::Rgb kTopColour { 230, 30, 30 };
const movietest::Rgb kLowerColour { 30, 40, 220 };

class ExportTest : public ::testing::Test {
protected:
    // The suite owns the services through a raw pointer, released here and deleted in
    // TearDownTestSuite(). If create() yields null, the first assertion in SetUp() reports it.
    static void SetUpTestSuite() { services = GLServices::create(GLServices::Backend::EGL).release(); }
    static void TearDownTestSuite()
    {
        delete services;
        // ExportFormatTest inherits this static and runs the same set-up and tear-down as a suite
        // of its own, so the pointer must not be left dangling between the two suites.
        services = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(services, nullptr) << "headless EGL must work on this machine";
        ASSERT_TRUE(services->makeCurrent());
        // The globals are filled in by hand here, and it must happen before the main view is
        // constructed with them further down. The frame producer in the last test gets the same
        // globals.
        globals.QM_TEXTURE_TARGET = GL_TEXTURE_RECTANGLE_ARB;
        globals.QM_OPENGL_EXTENSIONS.rectangleTextures = 1;
        globals.QM_OPENGL_EXTENSIONS.textureUnits = 8;

        // A picture whose upper half differs from its lower half, so orientation shows.
        QImage picture(64, 64, QImage::Format_RGB888);
        for (int y = 0; y < 64; ++y) {
            const movietest::Rgb& c = y < 32 ? kTopColour : kLowerColour;
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
        // PNG is lossless, so the exact colours reach the engine and any deviation found later
        // comes from drawing or encoding.
        picturePath = dir.filePath(QStringLiteral("picture.png"));
        ASSERT_TRUE(picture.save(picturePath));

        // Created before the timeline, because the timeline's services take its raw pointer.
        mainView = std::make_unique<QMOpenGLView>(globals, services);
        mainView->setBounds(QSizeF(720, 576));
        // The services are filled with plain pointers to fixture members, so those members have to
        // outlive the timeline. The order of the member declarations below takes care of that.
        QMTimeLineServices timelineServices;
        timelineServices.alertPresenter = &alerts;
        timelineServices.texturePoolProvider = &pools;
        timelineServices.openGLView = mainView.get();
        timeline = std::make_unique<QMTimeLineController>(timelineServices);
        timeline->scrollViewSizeHasChanged(QRectF(0, 0, 500, 200));

        // The rectangle's x and width are frames: this picture starts at 0 and is 10 wide, so it
        // covers frames 0 to 9. Tests that look at pixels stay within them.
        auto pictures = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 10, 23));
        pictures->setMediaFilenames({ picturePath });
        pictures->setTrack(0);
        ASSERT_NE(timeline->addAnimation(pictures), nullptr);
        // A container on a second track: the last animated frame is 59.
        timeline->mainMenuAddTrack();
        // Starting at 0 with a width of 60, the container ends at frame 59. It lengthens the show
        // past the picture without adding a second image to it.
        auto container = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 60, 23));
        container->setLayerBehavior(std::make_unique<QMBehaviorLayer>());
        container->setTrack(1);
        container->setLayer(1);
        ASSERT_NE(timeline->addAnimation(container), nullptr);
        // The range test builds on this number: without a usable mark out it expects the export to
        // end at 59.
        ASSERT_EQ(timeline->lastAnimatedFrame(), 59);
    }

    // Each mark is taken from the playhead, so the playhead has to move first and is left at the
    // mark in. A test that checks the playhead must place it after this call. The assertions leave
    // this helper, not the calling test, though the failure is still recorded.
    void setMarks(int in, int out)
    {
        timeline->setPlayhead(out);
        timeline->setMarkOutAtPlayhead();
        timeline->setPlayhead(in);
        timeline->setMarkInAtPlayhead();
        ASSERT_EQ(timeline->markIn(), in);
        ASSERT_EQ(timeline->markOut(), out);
    }

    // Hands the fixture's alert recorder to the export, so a test can count the alerts afterwards.
    // Without a panel argument the export runs with a null panel.
    QMExportResult run(
        const QString& path, const QMExportSettings& settings, QMProgressPanel* panel = nullptr)
    {
        return qmExportMovie(settings, path, *timeline, *mainView, &alerts, panel);
    }

    // One set of services for the whole suite. It is deleted after the last fixture is gone, so
    // the views built on it are destroyed first.
    static GLServices* services;
    QMOpenGLGlobals globals;
    QTemporaryDir dir;
    QString picturePath;
    // Members are destroyed in reverse order of declaration: the timeline goes first, then the
    // view, the pools and this recorder, all of which the timeline was given by pointer. Keep the
    // timeline last when adding members.
    RecordingAlertPresenter alerts;
    QMDocumentTexturePools pools;
    std::unique_ptr<QMOpenGLView> mainView;
    std::unique_ptr<QMTimeLineController> timeline;
};

GLServices* ExportTest::services = nullptr;

struct FormatCase {
    std::string name;
    int tag;
    // Four characters plus the terminating zero, with trailing spaces where the code is shorter,
    // as in "dvc ". The test's cast to a five-element array depends on this length.
    const char* codecTag;
    AVCodecID codec;
    // Length of one frame in units of 1/600 second: 600 / 25 = 24, and 600 / 30 = 20 for the
    // format with 30 frames per second.
    int duration;
};

class ExportFormatTest : public ExportTest, public ::testing::WithParamInterface<FormatCase> { };

TEST_P(ExportFormatTest, MovieHasTheFormatsCodecTimeBaseDurationsAndUprightFrames)
{
    const FormatCase& c = GetParam();
    QMExportSettings settings;
    settings.size = QSize(720, 576);
    settings.formatTag = c.tag;
    // Both ends are included, so 0 to 5 makes six frames. All of them lie within the picture's
    // ten.
    settings.firstFrame = 0;
    settings.lastFrame = 5;
    const QString path = dir.filePath(QString::fromStdString(c.name) + ".mov");
    const QMExportResult result = run(path, settings);
    EXPECT_EQ(result.status, QMExportStatus::Finished);
    EXPECT_EQ(result.framesWritten, 6);

    const movietest::Probe probe = movietest::probeMovie(path);
    ASSERT_TRUE(probe.opened);
    EXPECT_NE(probe.formatName.find("mov"), std::string::npos);
    // The probe helper wants a reference to a five-character array, while the parameter is a plain
    // pointer. The cast holds because the literals in the list below are four characters and a
    // zero.
    EXPECT_EQ(probe.codecTag, movietest::ffmpegTag(*reinterpret_cast<const char(*)[5]>(c.codecTag)));
    EXPECT_EQ(probe.codecId, c.codec);
    EXPECT_EQ(probe.timeBase.num, 1);
    // Both frame rates divide 600 evenly, which is why whole numbers of units can be compared
    // below without rounding.
    EXPECT_EQ(probe.timeBase.den, 600);
    EXPECT_EQ(probe.packets, 6);
    // Distances between neighbours are compared instead of absolute times, so the check does not
    // depend on the stamp of the first sample. It starts at 1 because sample 0 has no predecessor.
    for (size_t i = 1; i < probe.timestamps.size(); ++i)
        EXPECT_EQ(probe.timestamps[i] - probe.timestamps[i - 1], c.duration) << "sample " << i;

    // The picture at the frame's centre: its upper half above, its lower half below.
    QMQTMovie movie(path);
    // The image is held by reference, so the movie object must stay alive until the pixels have
    // been read.
    const QMImage& frame = movie.movieImageForTime(0);
    ASSERT_TRUE(frame.isValid());
    const int cx = frame.width / 2;
    const int cy = frame.height / 2;
    // Fifteen rows above and below the centre stay clear of the colour edge, where scaling and
    // compression mix the two halves. The tolerance of 40 leaves room for the lossy codecs.
    EXPECT_TRUE(movietest::near(movietest::pixelAt(frame, cx, cy - 15), kTopColour, 40));
    EXPECT_TRUE(movietest::near(movietest::pixelAt(frame, cx, cy + 15), kLowerColour, 40));
}

// The second value is the menu tag and the last the expected frame length. Tags 2 and 3 share the
// DV codec and differ in their four-character code and rate, so the codec check alone would not
// tell them apart.
INSTANTIATE_TEST_SUITE_P(Formats, ExportFormatTest,
    ::testing::Values(FormatCase { "mp4v", 0, "mp4v", AV_CODEC_ID_MPEG4, 24 },
        FormatCase { "avc1", 1, "avc1", AV_CODEC_ID_H264, 24 },
        FormatCase { "dvcp", 2, "dvcp", AV_CODEC_ID_DVVIDEO, 24 },
        FormatCase { "dvc", 3, "dvc ", AV_CODEC_ID_DVVIDEO, 20 },
        FormatCase { "raw", 4, "raw ", AV_CODEC_ID_RAWVIDEO, 24 }),
    movietest::CaseName());

TEST_F(ExportTest, RangeFollowsTheMarksOrTheArguments)
{
    struct Case {
        const char* name;
        int markIn;
        int markOut;
        // An empty value stands for an argument not given, which leaves that end of the range to
        // the marks.
        std::optional<int> from;
        std::optional<int> to;
        int first;
        int last;
    };
    // The mark out itself is not exported: marks 10 and 50 give frames 10 to 49, which is 40
    // packets. A mark out of 0 or 1 falls back to the last animated frame, giving 0 to 59 and 60
    // packets. A given start of 45 keeps the end from the marks, so 45 to 49 leaves five.
    const Case cases[] = {
        { "marks", 10, 50, {}, {}, 10, 49 },
        { "mark out 1: last animated frame", 0, 1, {}, {}, 0, 59 },
        { "mark out 0: last animated frame", 0, 0, {}, {}, 0, 59 },
        { "a piece of the range", 10, 50, 20, 24, 20, 24 },
        { "from only", 10, 50, 45, {}, 45, 49 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The timeline lives through all the cases, so marks of the previous one have to go. For a
        // mark out of 0 nothing is set afterwards, which tests the cleared state itself.
        timeline->clearMarkInMarkOut();
        if (c.markOut > 0)
            setMarks(c.markIn, c.markOut);
        QMExportSettings settings;
        settings.size = QSize(64, 48);
        settings.firstFrame = c.from;
        settings.lastFrame = c.to;
        // The cases share one file name, so the packet count also shows that the earlier movie was
        // replaced: after 40 packets in the first case the second must find exactly 60.
        const QString path = dir.filePath(QStringLiteral("range.mov"));
        const QMExportResult result = run(path, settings);
        EXPECT_EQ(result.firstFrame, c.first);
        EXPECT_EQ(result.lastFrame, c.last);
        // Last minus first plus one, since both ends are exported.
        EXPECT_EQ(movietest::probeMovie(path).packets, c.last - c.first + 1);
    }
}

TEST_F(ExportTest, CancelLeavesAPlayableMovieAndRestoresPlayheadAndCamera)
{
    setMarks(10, 50);
    // Set after the marks, which move the playhead, and outside their range of 10 to 49. No
    // exported frame could leave it at 7 by accident.
    timeline->setPlayhead(7);
    const QMCameraType camera { 1, 2, 30, 5, 0, 0, 45 };
    mainView->setCamera(camera);

    // The third progress call makes the panel ask for a stop, and that frame is still written,
    // hence three frames and three steps below.
    CancellingPanel panel(3);
    QMExportSettings settings;
    settings.size = QSize(160, 120);
    const QString path = dir.filePath(QStringLiteral("cancelled.mov"));
    const QMExportResult result = run(path, settings, &panel);
    EXPECT_EQ(result.status, QMExportStatus::Cancelled);
    EXPECT_EQ(result.framesWritten, 3);
    ASSERT_EQ(panel.steps.size(), 3u);
    // The index shown to the user starts at 1, and the count is the whole planned range, 50 - 10 =
    // 40, not the number of frames that get done.
    EXPECT_EQ(panel.steps.front(), std::make_pair(1, 40));
    EXPECT_EQ(panel.ends, 1);

    const movietest::Probe probe = movietest::probeMovie(path);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.packets, 3);
    QMQTMovie movie(path);
    // Three frames of 24 units make 72, so the cancelled movie is properly closed with the length
    // of what it holds and not of the planned 40 frames.
    EXPECT_EQ(movie.movieDuration(), 3 * 24);
    // The third frame starts at 2 * 24 = 48.
    EXPECT_TRUE(movie.movieImageForTime(2 * 24).isValid()) << "the last frame made decodes";

    EXPECT_EQ(timeline->playhead(), 7);
    const QMCameraType after = mainView->camera();
    // Compared byte by byte, so the camera has to come back exactly and not merely within a
    // rounding error.
    EXPECT_EQ(std::memcmp(&after, &camera, sizeof camera), 0);
    EXPECT_FALSE(mainView->isDrawDisabled());
    // The view still has the shape of the exported size, 160 / 120 = 1.333, after the export. It
    // is not among the things checked as put back, unlike the playhead and the camera.
    EXPECT_FLOAT_EQ(mainView->exportMovieAspectRatio(), 160.0f / 120.0f);
}

TEST_F(ExportTest, CameraStartsFromTheDefaultOrTheMainView)
{
    // Seen from far away the picture is small; from the default camera it is larger.
    mainView->setCamera(QMCameraType { 0, 0, 80, 0, 0, 0, 45 });
    // Exports frame 0 with the given starting camera and measures how tall the picture appears:
    // the number of rows in the middle column that show its top colour. That is the upper half of
    // the picture, which is enough to compare two sizes.
    auto pictureHeight = [&](QMExportSettings::Camera camera) {
        QMExportSettings settings;
        settings.size = QSize(160, 120);
        settings.firstFrame = 0;
        settings.lastFrame = 0;
        // The raw format keeps compression from blurring the colour edge, which would disturb the
        // row count.
        settings.formatTag = 4;
        settings.camera = camera;
        const QString path = dir.filePath(QStringLiteral("camera.mov"));
        EXPECT_EQ(run(path, settings).framesWritten, 1);
        QMQTMovie movie(path);
        const QMImage& frame = movie.movieImageForTime(0);
        int rows = 0;
        for (int y = 0; y < frame.height; ++y)
            rows += movietest::near(movietest::pixelAt(frame, frame.width / 2, y), kTopColour, 40) ? 1 : 0;
        return rows;
    };
    const int fromDefault = pictureHeight(QMExportSettings::Camera::Default);
    const int fromMain = pictureHeight(QMExportSettings::Camera::Main);
    // Without this check a picture missing from the main camera's frame would count 0 rows and
    // make the next comparison pass for nearly any result.
    EXPECT_GT(fromMain, 0);
    // A factor of two, so a difference of a row or so from rounding does not count: with 10 rows
    // from the main view, the default must give at least 21.
    EXPECT_GT(fromDefault, 2 * fromMain);
}

TEST_F(ExportTest, FileThatCannotBeCreatedShowsTheAlertAndWritesNothing)
{
    // The parent folders do not exist. The export is expected to fail and not to create them.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/show.mov"));
    QMExportSettings settings;
    settings.size = QSize(64, 48);
    const QMExportResult result = run(path, settings);
    EXPECT_EQ(result.status, QMExportStatus::CannotCreateFile);
    EXPECT_EQ(result.framesWritten, 0);
    EXPECT_FALSE(QFile::exists(path));
    // Exactly one alert, so the same failure is not reported to the user twice.
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, QStringLiteral("Export To QuickTime Error"));
    EXPECT_EQ(alerts.lastAlert()->message,
        QStringLiteral("Can't create file '%1'. Check file and folder names for any non standard characters, "
                       "and don't use filenames longer than 31 characters including extension.")
            .arg(QMMovieExport::abbreviatedPath(path)));
    EXPECT_EQ(alerts.lastAlert()->buttons, QStringList { QStringLiteral("Cancel") });

    // A path inside the home folder is shown with a tilde in its place.
    EXPECT_EQ(
        QMMovieExport::abbreviatedPath(QDir::homePath() + "/Movies/a.mov"), QStringLiteral("~/Movies/a.mov"));
    // Here the home path is only the beginning of a longer folder name: a home of /home/u gives
    // /home/ux/a.mov. The abbreviation must match whole path components, or this would wrongly
    // become ~x/a.mov.
    EXPECT_EQ(QMMovieExport::abbreviatedPath(QDir::homePath() + "x/a.mov"), QDir::homePath() + "x/a.mov");
}

// A folder that takes no new files: a read-only file system mounted for the test when the tests
// run as root (whom permissions do not stop), else a folder without write permission.
class ReadOnlyFolder {
public:
    ReadOnlyFolder()
    {
        if (::geteuid() == 0) {
            // The mount covers the temporary folder at the same path, so path() is valid in both
            // branches. An exit code other than 0 leaves m_mounted false, and usable() then
            // reports it.
            m_mounted = QProcess::execute(QStringLiteral("mount"),
                            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("ro,size=64k"), QStringLiteral("tmpfs"), m_dir.path() })
                == 0;
        } else {
            // Reading and entering remain allowed, so the test can still list the folder
            // afterwards. Creating a file in it is refused.
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    // The body runs before m_dir is destroyed. The mount has to go and the write permission has to
    // return at this point, so that the temporary folder can then remove itself.
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { m_dir.path() });
        else
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A copy would unmount the same folder a second time.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    QString path() const { return m_dir.path(); }
    // Root needs the mount to have worked, because permissions do not hold it back. For other
    // users the changed permissions are enough.
    bool usable() const { return m_mounted || ::geteuid() != 0; }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// The alert says why the file cannot be made: a read-only folder or a folder in the file's place
// is named as such, not blamed on the file name.
TEST_F(ExportTest, AFileThatCannotBeCreatedIsExplainedByItsCause)
{
    ReadOnlyFolder readOnly;
    ASSERT_TRUE(readOnly.usable()) << "could not make a read-only folder";
    // The object must stay in scope for the whole test, since its destructor makes the folder
    // writable again.
    const QString intoReadOnly = QDir(readOnly.path()).filePath(QStringLiteral("show.mov"));
    const QString folderInstead = dir.filePath(QStringLiteral("already a folder.mov"));
    // A folder with a movie's name occupies the place where the file should go.
    ASSERT_TRUE(QDir().mkpath(folderInstead));
    // The system's own error text is part of the expected message. It differs with the way the
    // folder was made read-only: the mount for root, the permissions for others.
    const QString readOnlyReason
        = ::geteuid() == 0 ? QStringLiteral("Read-only file system") : QStringLiteral("Permission denied");
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        { intoReadOnly,
            QStringLiteral("Can't create file '%1': the folder '%2' does not take new files (%3).")
                .arg(QMMovieExport::abbreviatedPath(intoReadOnly),
                    QMMovieExport::abbreviatedPath(readOnly.path()), readOnlyReason) },
        { folderInstead,
            QStringLiteral("Can't create file '%1': it is a folder. Choose a file name inside it.")
                .arg(QMMovieExport::abbreviatedPath(folderInstead)) },
    };
    QMExportSettings settings;
    settings.size = QSize(64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Drops the previous case's alert, so the count of one below is about this case.
        alerts.clear();
        const QMExportResult result = run(c.path, settings);
        EXPECT_EQ(result.status, QMExportStatus::CannotCreateFile);
        EXPECT_EQ(result.framesWritten, 0);
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.lastAlert()->message, c.message);
    }
    // Hidden files are listed too, so a temporary file left behind by the failed attempt would be
    // found.
    EXPECT_TRUE(QDir(readOnly.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(folderInstead).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ExportTest, AWriterFailureStopsTheExportThereAndIsReported)
{
    timeline->setPlayhead(7);
    const QMCameraType camera { 1, 2, 30, 5, 0, 0, 45 };
    mainView->setCamera(camera);
    CancellingPanel panel(0);
    // Built directly instead of through run(), because the writer has to be replaced before the
    // export starts.
    QMMovieExport exporter(*timeline, *mainView, &alerts, &panel);
    int framesOffered = 0;
    int closes = 0;
    // Counted as the writer goes, which is before the export returns.
    struct Counting : FailingWriter {
        // The references bind to the test's own variables, which are declared before the exporter
        // and outlive the writer.
        Counting(int& offered, int& closed)
            : FailingWriter(3)
            , offeredOut(offered)
            , closedOut(closed)
        {
        }
        ~Counting() override
        {
            // The base class part still exists while this destructor runs, so its counters can be
            // read. The export owns the writer, so the test has no other way to reach them
            // afterwards.
            offeredOut = framesOffered;
            closedOut = closes;
        }
        int& offeredOut;
        int& closedOut;
    };
    exporter.setWriterFactory(
        [&](const QString&) { return std::unique_ptr<QMMovieWriter>(new Counting(framesOffered, closes)); });
    QMExportSettings settings;
    settings.size = QSize(64, 48);
    settings.firstFrame = 10;
    settings.lastFrame = 30;
    const QMExportResult result
        = exporter.exportQuickTimeMovie(dir.filePath(QStringLiteral("full.mov")), settings);

    EXPECT_EQ(result.status, QMExportStatus::WriteFailed);
    EXPECT_EQ(framesOffered, 3) << "the loop stopped at the failing frame";
    // The progress for the refused frame is reported as well: three steps, though just two frames
    // were written.
    EXPECT_EQ(panel.steps.size(), 3u);
    EXPECT_EQ(result.framesWritten, 2);
    // Both the track and the movie are closed although a frame failed, so the frames accepted
    // before it are not lost.
    EXPECT_EQ(closes, 2) << "the movie is finished with the frames written";
    EXPECT_EQ(panel.ends, 1);
    EXPECT_EQ(result.error, QStringLiteral("AddMediaSample error (No space left on device)"));
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, QStringLiteral("Export To QuickTime Error"));
    EXPECT_TRUE(alerts.lastAlert()->message.contains(result.error))
        << alerts.lastAlert()->message.toStdString();
    EXPECT_EQ(alerts.lastAlert()->buttons, QStringList { QStringLiteral("Cancel") });
    // Nothing moved in the document.
    EXPECT_EQ(timeline->playhead(), 7);
    const QMCameraType after = mainView->camera();
    EXPECT_EQ(std::memcmp(&after, &camera, sizeof camera), 0);
    EXPECT_FALSE(mainView->isDrawDisabled());
}

// The movie writer meets the full disk behind the export loop, on a later frame than the one
// handed to it: the export still stops with the alert and the writer's reason.
TEST_F(ExportTest, AFullDiskStopsTheExportWithTheWritersReason)
{
    timeline->setPlayhead(7);
    // A raw frame takes 160 * 120 * 3 = 57,600 bytes, so two of them, 115,200, already exceed
    // these 65,536. Forty frames cannot fit.
    FullDisk disk(64 * 1024);
    const QString path = disk.filePath(QStringLiteral("full.mov"));
    CancellingPanel panel(0);
    QMExportSettings settings;
    settings.size = QSize(160, 120);
    settings.formatTag = 4; // raw: each frame is 57 600 bytes
    settings.firstFrame = 0;
    settings.lastFrame = 39;
    // This and the matching empty() enclose the export, so the checks afterwards run with the
    // condition lifted.
    disk.full();
    const QMExportResult result = run(path, settings, &panel);
    disk.empty();

    EXPECT_EQ(result.status, QMExportStatus::WriteFailed);
    // An upper bound instead of an exact number, since the error may surface some frames after the
    // one that caused it.
    EXPECT_LT(result.framesWritten, 40);
    EXPECT_LT(panel.steps.size(), 40u) << "the loop stopped";
    EXPECT_EQ(panel.ends, 1);
    // The two kinds of test disk make the system give different reasons. Only the end of the text
    // is compared, because the beginning depends on which step of the writer failed.
    EXPECT_TRUE(result.error.endsWith(disk.isTmpfs() ? QStringLiteral(" error (No space left on device)")
                                                     : QStringLiteral(" error (File too large)")))
        << result.error.toStdString();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, QStringLiteral("Export To QuickTime Error"));
    EXPECT_TRUE(alerts.lastAlert()->message.contains(result.error))
        << alerts.lastAlert()->message.toStdString();
    // A movie of the frames so far is promised only when one is there.
    const bool movieLeft = QFile::exists(path);
    // Comparing two truth values checks both directions: the sentence must be there when a file
    // exists and must be missing when none does. The next check does the same for the opposite
    // message.
    EXPECT_EQ(alerts.lastAlert()->message.contains(QStringLiteral("The movie holds the")), movieLeft)
        << alerts.lastAlert()->message.toStdString();
    EXPECT_EQ(alerts.lastAlert()->message.endsWith(
                  QStringLiteral("No movie was left there; a file it held before is unchanged.")),
        !movieLeft)
        << alerts.lastAlert()->message.toStdString();
    EXPECT_EQ(timeline->playhead(), 7);
    EXPECT_FALSE(mainView->isDrawDisabled());
}

// Export, the frame command's producer and playback (the playhead moved, the main view drawn)
// give the same picture for the same frame.
TEST_F(ExportTest, ExportFrameAndPlaybackDrawTheSamePixels)
{
    // Within the picture's frames 0 to 9, so there is something to compare.
    constexpr int kFrame = 5;
    const QSize size(160, 120);
    // Frame 40 lies beyond the picture. The export must move to frame 5 by itself to show it, and
    // must return here afterwards.
    timeline->setPlayhead(40);

    QMExportSettings settings;
    settings.size = size;
    settings.firstFrame = kFrame;
    settings.lastFrame = kFrame;
    QMImage exported;
    {
        QMMovieExport exporter(*timeline, *mainView, &alerts);
        // The writer is gone after the export: keep what it took.
        std::vector<QMImage> taken;
        exporter.setWriterFactory([&](const QString&) {
            // With a failing frame of 0 the base writer accepts every image and stores it.
            struct Keeping : FailingWriter {
                explicit Keeping(std::vector<QMImage>& out)
                    : FailingWriter(0)
                    , kept(out)
                {
                }
                // Copies the images out while the base part is still intact. The vector it writes
                // to is declared before the export call and outlives the writer.
                ~Keeping() override { kept = frames; }
                std::vector<QMImage>& kept;
            };
            return std::unique_ptr<QMMovieWriter>(new Keeping(taken));
        });
        ASSERT_EQ(exporter.exportQuickTimeMovie(dir.filePath("same.mov"), settings).status,
            QMExportStatus::Finished);
        ASSERT_EQ(taken.size(), 1u);
        exported = taken.front();
    }
    ASSERT_EQ(timeline->playhead(), 40);

    QImage produced;
    {
        // Draws with the globals and services alone and does not take the main view, so agreement
        // here shows that two separate drawing paths match.
        QMFrameProducer producer(*timeline, globals, services);
        ASSERT_TRUE(producer.setSize(size));
        ASSERT_TRUE(producer.produceImage(kFrame, produced));
    }
    ASSERT_EQ(produced.size(), size);

    timeline->setPlayhead(kFrame);
    // The coordinate system and the aspect ratio indicators are aids for the editor and do not
    // belong in an exported frame. Left on, they could make the played picture differ.
    mainView->setDrawCoordSystem(false);
    mainView->setDrawAspectRatioIndicators(false);
    QImage played;
    ASSERT_TRUE(qmRenderFrameToImage(*mainView, size.width(), size.height(), played));

    // Guards against agreement on nothing: three black images would pass every comparison in the
    // loop.
    int lit = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = produced.pixel(x, y);
            // The capture is bottom row first.
            const std::uint8_t* e
                = exported.pixels.data() + (std::size_t(size.height() - 1 - y) * size.width() + x) * 4;
            // Image row y is row 119 - y of the capture, with four bytes to a pixel, so the top
            // left pixel starts at byte 119 * 160 * 4 = 76,160. Rebuilding both values with qRgb
            // leaves alpha out of the comparison.
            ASSERT_EQ(qRgb(e[0], e[1], e[2]), qRgb(qRed(p), qGreen(p), qBlue(p))) << x << "," << y;
            ASSERT_EQ(played.pixel(x, y), p) << x << "," << y;
            // A pixel counts as lit when its channels add up to more than 60. The picture's
            // colours reach 290, so black or nearly black background stays out.
            lit += qRed(p) + qGreen(p) + qBlue(p) > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100) << "the picture is in the frame";
}

} // namespace
