// The music's strip under the ruler: its edits with undo, its waveform at the timeline's scale
// and scroll, and the player that follows playback, silent when a file is gone.
#include "timeline_fixture.h"

#include "../media/test_movie_support.h"
#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMSoundtrackCommands.h"
#include "ui/timeline/QMSoundtrackPlayer.h"
#include "ui/timeline/QMSoundtrackStrip.h"

#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Adds to the timeline fixture a strip joined to the document, and a temporary folder for sound
// files that is removed with the fixture.
class SoundtrackStripTest : public TimelinePaneTest {
protected:
    void SetUp() override
    {
        TimelinePaneTest::SetUp();
        QStandardPaths::setTestModeEnabled(true); // outlines go to a test cache
    }
    // The test locations apply to the whole process, so they are switched off again for later
    // tests, but only once the pane and its strip are gone.
    void TearDown() override
    {
        pane.reset();
        QStandardPaths::setTestModeEnabled(false);
    }
    // Valid only while the pane exists, so a test has to call showStrip() first.
    QMSoundtrackStrip& strip() { return *pane->soundtrackStrip(); }
    // The pane with its strip given the document, as the window gives it.
    void showStrip()
    {
        showPane();
        strip().setDocument(document.get(), &alerts);
        ASSERT_NE(strip().commands(), nullptr);
    }
    QTemporaryDir dir;
};

// One second of a level, as the loader would hand it over.
QMWaveform level(float value, int seconds)
{
    // Makes a flat outline, symmetric about zero, with one minimum and one maximum per bucket; a
    // partial last bucket is dropped. Values are cut to whole 16-bit steps, so 0.5 becomes 16383
    // and reads back slightly under 0.5. The column test therefore allows a tolerance of 1e-3.
    QMWaveform w;
    w.samples = std::int64_t { seconds } * QMSoundtrackSampleRate;
    const std::size_t buckets = std::size_t(w.samples / QMWaveform::samplesPerBucket);
    w.minimum.assign(buckets, std::int16_t(-value * 32767));
    w.maximum.assign(buckets, std::int16_t(value * 32767));
    return w;
}

TEST(SoundtrackColumnsTest, PlacesTheFilesFromTheStartFrameAndLoopsToTheShowsEnd)
{
    const QMWaveform half = level(0.5f, 1);
    const QMWaveform quarter = level(0.25f, 1);
    QMSoundtrack soundtrack;
    soundtrack.files = { "a.flac", "b.flac" };
    soundtrack.startFrame = 25;
    struct Case {
        bool loop;
        int frame; // the column's frame
        float high; // 0: no sound there
    };
    // At 25 frames a second each one-second file covers 25 frames: the first 25 to 49, the second
    // 50 to 74. Looping starts the next pass at 75, so frame 100 is in the second file again, and
    // frame 149 is silent only because the show has ended.
    const Case cases[] = {
        { false, 0, 0 }, { false, 24, 0 }, { false, 25, 0.5f }, { false, 49, 0.5f }, { false, 50, 0.25f },
        { false, 74, 0.25f }, { false, 75, 0 }, { true, 75, 0.5f }, // the second pass
        { true, 100, 0.25f }, { true, 149, 0 }, // the show ends at 140
    };
    for (const Case& c : cases) {
        soundtrack.loop = c.loop;
        // Three columns are filled, starting at the case's frame, and only the first is checked.
        std::vector<QMSoundtrackStrip::Column> out(3);
        QMSoundtrackStrip::columns(soundtrack, { &half, &quarter }, 25, 140, c.frame, out);
        EXPECT_NEAR(out[0].high, c.high, 1e-3) << "frame " << c.frame << (c.loop ? " looped" : "");
        EXPECT_NEAR(out[0].low, -c.high, 1e-3) << "frame " << c.frame;
        EXPECT_EQ(out[0].sound, c.high > 0) << "frame " << c.frame;
    }
    // A file whose outline is not there yet takes no place.
    std::vector<QMSoundtrackStrip::Column> out(1);
    soundtrack.loop = false;
    // With the first outline absent, the second file moves up to the start frame, so frame 25
    // already has its level of 0.25.
    QMSoundtrackStrip::columns(soundtrack, { nullptr, &quarter }, 25, 140, 25, out);
    EXPECT_NEAR(out[0].high, 0.25f, 1e-3);
}

TEST(SoundtrackBeatsTest, BeatsFollowEachFileFromTheStartAndLoopWithTheMusic)
{
    const QMWaveform one = level(0.5f, 1);
    const QMWaveform two = level(0.5f, 2);
    QMBeats a;
    a.beats = { 0.2, 0.6 };
    QMBeats b;
    b.beats = { 0.5, 1.5 };
    QMSoundtrack soundtrack;
    soundtrack.files = { "a.flac", "b.flac" };
    soundtrack.startFrame = 10;
    // a: 10 + 5, 10 + 15; b starts a second later: 10 + 25 + 12.5 (13), 10 + 25 + 37.5 (48).
    EXPECT_EQ(QMSoundtrackStrip::beatFrames(soundtrack, { &a, &b }, { &one, &two }, 25, 60),
        (std::vector<int> { 15, 25, 48, 73 }));
    soundtrack.loop = true;
    // One pass is 1 + 2 seconds, or 75 frames, so the second starts at 85 and gives 85 + 5 = 90
    // and 85 + 15 = 100. The next beat, at 110 + 12.5, lies past the end at 110.
    EXPECT_EQ(QMSoundtrackStrip::beatFrames(soundtrack, { &a, &b }, { &one, &two }, 25, 110),
        (std::vector<int> { 15, 25, 48, 73, 90, 100 }));
    soundtrack.loop = false;
    // A file without beats adds none; one not read yet ends the list.
    EXPECT_EQ(QMSoundtrackStrip::beatFrames(soundtrack, { nullptr, &b }, { &one, &two }, 25, 60),
        (std::vector<int> { 48, 73 }));
    // Here it is the second file's outline that is absent. In the case above only the beats were,
    // so the first file's known length still placed the second file's beats at 48 and 73.
    EXPECT_EQ(QMSoundtrackStrip::beatFrames(soundtrack, { &a, &b }, { &one, nullptr }, 25, 60),
        (std::vector<int> { 15, 25 }));
    EXPECT_TRUE(QMSoundtrackStrip::beatFrames({}, {}, {}, 25, 60).empty());
}

TEST_F(SoundtrackStripTest, EditsAreUndoableSteps)
{
    openDemo();
    showStrip();
    QMSoundtrackCommands& commands = *strip().commands();
    UndoManager& undo = document->undoManager();
    using Edit = std::function<void()>;
    // The name is the undo title the edit has to carry, and the last member tells from the
    // soundtrack whether the edit is in effect.
    struct Case {
        const char* name;
        Edit edit;
        std::function<bool(const QMSoundtrack&)> done;
    };
    // The order matters, because every edit is redone before the next one starts: volume, loop,
    // fade and start frame are set on music that is already there, and removal comes last with
    // something to remove.
    const Case cases[] = {
        { "Add Music",
            [&] {
                commands.addFiles({ "/music/a.mp3", "/music/b.ogg" });
            },
            [](const QMSoundtrack& s) {
                return s.files == QStringList { "/music/a.mp3", "/music/b.ogg" };
            } },
        { "Music Volume", [&] { commands.setVolume(0.5); },
            [](const QMSoundtrack& s) { return s.volume == 0.5; } },
        { "Loop Music", [&] { commands.setLoop(true); }, [](const QMSoundtrack& s) { return s.loop; } },
        { "Music Fade-Out", [&] { commands.setFadeOutSeconds(3); },
            [](const QMSoundtrack& s) { return s.fadeOutSeconds == 3; } },
        { "Move Music", [&] { commands.setStartFrame(40); },
            [](const QMSoundtrack& s) { return s.startFrame == 40; } },
        { "Remove Music", [&] { commands.removeMusic(); },
            [](const QMSoundtrack& s) { return s.isEmpty(); } },
    };
    for (const Case& c : cases) {
        const QMSoundtrack before = document->soundtrack();
        c.edit();
        // Closes the edit's undo group, so that the undo below takes back this edit and the next
        // one starts a group of its own.
        undo.closeEventGroup();
        EXPECT_TRUE(c.done(document->soundtrack())) << c.name;
        EXPECT_EQ(undo.undoActionName(), QString::fromLatin1(c.name));
        undo.undo();
        EXPECT_EQ(document->soundtrack(), before) << c.name << " undone";
        undo.redo();
        EXPECT_TRUE(c.done(document->soundtrack())) << c.name << " redone";
        EXPECT_TRUE(document->isDocumentEdited());
    }

    // The menu offers removing only when there is music.
    QMenu menu;
    // The last edit removed the music, so the menu is filled for an empty soundtrack.
    strip().fillMenu(menu);
    const QList<QAction*> actions = menu.actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Add Music…"));
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Remove Music"));
    EXPECT_FALSE(actions[1]->isEnabled());

    // The chooser supplies the file names itself, so adding music runs here without a dialog
    // waiting for the user.
    strip().setFileChooser([] { return QStringList { "/music/c.wav" }; });
    strip().addMusic();
    EXPECT_EQ(document->soundtrack().files, QStringList { "/music/c.wav" });
}

TEST_F(SoundtrackStripTest, DrawsTheWaveformUnderTheRulerAtTheTimelinesScroll)
{
    if (!movietest::haveFfmpegCommand())
        GTEST_SKIP() << "the ffmpeg command makes the test sound";
    // Two seconds of silence, then a loud second.
    const QString file = dir.filePath("late.wav");
    // The commas inside the expression are escaped because ffmpeg's filter syntax uses a bare
    // comma to separate filters. The tone is a 300 Hz sine at 0.9 of full level.
    const std::string late = "if(gte(t\\,2)\\,0.9*sin(2*PI*300*t)\\,0)";
    ASSERT_TRUE(movietest::ffmpegCommand(
        "-f lavfi -i \"aevalsrc=" + late + "|" + late + ":s=48000:d=3\" '" + file.toStdString() + "'"));
    openDemo();
    showStrip();
    EXPECT_EQ(strip().geometry().top(), QMScaleViewWidget::rulerHeight) << "right under the ruler";
    EXPECT_EQ(strip().height(), QMSoundtrackStrip::stripHeight);
    EXPECT_EQ(strip().accessibleName(), QStringLiteral("Soundtrack"));

    strip().commands()->addFiles({ file });
    // The outline is made while events are processed, so the test polls for it. Each of the 2000
    // rounds sleeps 5 ms and handles events for up to about 5 ms, which bounds the wait to some 10
    // to 20 seconds.
    for (int i = 0; i < 2000 && !strip().waveforms().isDone(file); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    // Being done does not by itself mean that an outline exists, so the waveform is asked for
    // separately.
    ASSERT_TRUE(strip().waveforms().waveform(file)) << "outlined";
    QApplication::processEvents();

    // A column's waveform pixels in the strip's middle band, by frame.
    const auto loud = [&](int frame) {
        // The strip is painted afresh on each call, so the result follows the current offset. One
        // frame is one pixel wide here, counted from the end of the header; two rows at the top
        // and the bottom are left out.
        const QImage image = paint(strip());
        const int x = QMLeftTimeLineViewWidget::headerWidth + frame;
        int bright = 0;
        for (int y = 2; y < image.height() - 2; ++y)
            bright += image.pixelColor(x, y).blue() > 200 ? 1 : 0;
        return bright;
    };
    EXPECT_LE(loud(25), 1) << "silent at first: a line at most";
    EXPECT_GT(loud(60), QMSoundtrackStrip::stripHeight / 2) << "loud from second 2";

    // Scrolled by 30 frames, frame 60 is drawn where frame 30 was.
    strip().setOffset(30);
    // The argument is a column on screen, so with the offset of 30 column 30 shows frame 60, which
    // is loud, and column 10 shows frame 40, still in the silence.
    EXPECT_GT(loud(30), QMSoundtrackStrip::stripHeight / 2);
    EXPECT_LE(loud(10), 1);
}

TEST_F(SoundtrackStripTest, PlayingWithAMissingFileIsOneMessageAndASilentShow)
{
    // The test's own clock drives playback, so time passes only when it is advanced.
    openDemo(&clock);
    showStrip();
    QMSoundtrack soundtrack;
    soundtrack.files = { dir.filePath("gone.mp3") };
    strip().commands()->addFiles(soundtrack.files);
    // A copy taken before playing, to show at the end that the missing file is still listed in the
    // project.
    const QMSoundtrack saved = document->soundtrack();
    QMSoundtrackPlayer& player = *strip().player();

    timeline().play();
    // Polled directly, so the player reacts at once without the test waiting in an event loop.
    player.poll();
    EXPECT_FALSE(player.isSounding());
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].title, QStringLiteral("Soundtrack Missing"));
    EXPECT_TRUE(alerts.alerts()[0].message.contains("gone.mp3"));

    // Playback goes on; stopping and playing again says nothing more.
    clock.advance(1.0);
    EXPECT_GT(timeline().playhead(), 0);
    // The same call starts and stops playback: this one stops it, the next starts it again, and
    // the last one in the test leaves it stopped. The missing file is met a second time, yet the
    // alert count stays at 1.
    timeline().play();
    player.poll();
    timeline().play();
    player.poll();
    EXPECT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(document->soundtrack(), saved) << "nothing lost from the project";
    timeline().play();
}

} // namespace
