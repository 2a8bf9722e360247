// The playhead, playback by the wall clock, repeat loops, jumps, marks and the ruler's clicks.
#include "test_editing_fixture.h"

#include "support/ManualClock.h"

// Sets the playhead, plays and jumps on a timeline whose clock the tests move by hand, so each
// expected frame follows from simple arithmetic. A test sets the time and then ticks; the tick
// turns the time since playback began into a frame, counted from the playhead at that moment.
// Whatever breaks the run, such as a loop, a jump or a click in the ruler, has to renew both the
// starting frame and the starting time. Marks and loop ends are shared between the timeline and
// its ruler, and a mark at 0 counts as not set.
TEST_F(TimeLineTest, PlayheadIsClampedToTheTimeline)
{
    // With 500 frames the last one is 499, so 500 itself is already out of range.
    const std::vector<std::pair<int, int>> cases
        = { { -5, 0 }, { 0, 0 }, { 250, 250 }, { 499, 499 }, { 500, 499 }, { 9000, 499 } };
    for (const auto& [asked, expected] : cases) {
        timeline->setPlayhead(asked);
        EXPECT_EQ(timeline->playhead(), expected) << asked;
    }
}

// A move of the playhead redraws a 200 wide strip around the old place and one around the new: 300
// gives 200 .. 400, and 320 gives 220 .. 420. When drawing is to be avoided, nine moves in a row
// are only counted and the tenth draws.
TEST_F(TimeLineTest, PlayheadRedrawsTwoStripsAndEveryTenthTimeWhenAvoidingDrawing)
{
    timeline->setPlayhead(300);
    display.dirtyRects.clear();
    timeline->setPlayhead(320);
    ASSERT_EQ(display.dirtyRects.size(), 2u);
    EXPECT_EQ(display.dirtyRects[0], QRectF(200, 0, 200, 56));
    EXPECT_EQ(display.dirtyRects[1], QRectF(220, 0, 200, 56));

    display.dirtyRects.clear();
    for (int i = 1; i <= 9; ++i)
        timeline->setPlayhead(320 + i, true);
    EXPECT_TRUE(display.dirtyRects.empty());
    EXPECT_EQ(timeline->avoidDrawingCounter(), 9);
    EXPECT_EQ(timeline->playhead(), 329); // the scene still follows every frame
    timeline->setPlayhead(330, true);
    ASSERT_EQ(display.dirtyRects.size(), 2u);
    // The old strip is centred on 320, where the playhead was last drawn, not on 329, where it
    // last stood. Otherwise its line at 320 would stay on the screen.
    EXPECT_EQ(display.dirtyRects[0].center().x(), 320);
    EXPECT_EQ(display.dirtyRects[1].center().x(), 330);
    EXPECT_EQ(timeline->avoidDrawingCounter(), 0);
}

TEST_F(TimeLineTest, PlayheadOutsideTheVisiblePartScrollsItToTheMiddle)
{
    add(behaviorItem(0, 1, 0, 1936)); // timeline 2000 wide, 500 visible
    // Centred in 500 visible frames: 1200 - 250 = 950. For 1999 the same sum gives 1749, more than
    // the 1500 that still fills the view.
    timeline->setPlayhead(1200);
    EXPECT_EQ(timeline->visibleRect().left(), 950);
    timeline->setPlayhead(1999);
    EXPECT_EQ(timeline->visibleRect().left(), 1500); // at most width - visible width
    timeline->setPlayhead(100);
    EXPECT_EQ(timeline->visibleRect().left(), 0); // at least 0
    // The third argument turns the scrolling off, so the playhead may stand outside the visible
    // part.
    timeline->setPlayhead(1200, false, true);
    EXPECT_EQ(timeline->visibleRect().left(), 0);
}

// Items are listed from the top down: the upper track first, then the lower track's behavior, then
// its media. An item is active from its start up to but not including its end, so the one at 10 ..
// 50 is there at 40 and gone at 50.
TEST_F(TimeLineTest, PlayheadAnimatesTheVisibleTracksActiveItems)
{
    tracks().addTrackAboveTrack(1, 2, 0, 3, { "Media Track 2", "Animation Layer" });
    add(filesItem(0, { "/a.jpg" }));
    QMAnimationGroup* early = add(behaviorItem(0, 1, 10, 40));
    QMAnimationGroup* late = add(behaviorItem(1, 1, 30, 40));
    QMAnimationGroup* media = timeline->itemForTrackMedia(0);

    const int arraySets = view.arraySets;
    timeline->setPlayhead(40);
    EXPECT_EQ(view.arraySets, arraySets + 1);
    ASSERT_EQ(view.objectArrays.size(), 2u);
    EXPECT_EQ(view.objectArrays[0]->size(), 3u);
    EXPECT_EQ(timeline->animationGroupsAtPlayhead(), (QMAnimationGroupPointers { late, early, media }));
    EXPECT_EQ(
        timeline->animationGroupsAtTime(50), (QMAnimationGroupPointers { late, media })); // end excluded
    EXPECT_EQ(tracks().lastOpenGLCacheTimeForTrack(0, 1000), 40);

    // A hidden track gives no items, although its item still covers the frame.
    tracks().setTrackVisible(false, 1);
    EXPECT_EQ(timeline->animationGroupsAtTime(40), (QMAnimationGroupPointers { early, media }));
}

// The frame comes from the time passed and not from the number of ticks, so a late tick skips
// frames and playback keeps its speed. The time in frames, less 0.25 and plus 0.48, is cut to a
// whole number: 0.04 s at 25 gives 1 - 0.25 + 0.48 = 1.23, thus one frame, and 0.01 s gives 0.48,
// thus none.
TEST_F(TimeLineTest, PlaybackFollowsTheWallClock)
{
    struct Case {
        int framesPerSecond;
        double elapsed;
        int expected;
        // Tells whether frames were skipped, not how many: a full second in one tick still gives
        // 1.
        int missed;
    };
    const std::vector<Case> cases = {
        { 25, 1.0, 125, 1 }, // 25 - 0.25 + 0.48 = 25.23
        { 25, 0.99, 124, 1 }, // 24.98
        { 25, 0.992, 125, 1 }, // 25.03
        { 25, 0.04, 101, 0 }, // one frame on: nothing skipped
        { 25, 0.08, 102, 1 },
        { 25, 0.01, 100, 0 },
        { 30, 1.0, 130, 1 },
    };
    for (const Case& c : cases) {
        // Has to come before SetUp, so that the new timeline starts with this rate.
        framesPerSecond = c.framesPerSecond;
        SetUp();
        timeline->setPlayhead(100);
        // Starting at 10 and not at 0 shows that only the time since play() counts.
        clock.setNow(10);
        timeline->play();
        EXPECT_DOUBLE_EQ(clock.lastInterval(), 1.0 / c.framesPerSecond);
        EXPECT_EQ(display.playStates, std::vector<bool> { true });
        clock.setNow(10 + c.elapsed);
        clock.tick();
        EXPECT_EQ(timeline->playhead(), c.expected) << c.elapsed;
        EXPECT_EQ(timeline->scaleView().missedFrameDuringPlayback(), c.missed) << c.elapsed;
    }
}

// Uses a clock that fires its timers by itself as it advances, in place of single ticks, to show
// that playback on time neither skips frames nor draws each of them.
TEST_F(TimeLineTest, SteadyTicksSkipNothingAndRedrawEveryTenthFrame)
{
    ManualClock steady;
    QMTimeLineServices services = timeline->services();
    // The controller is built anew, as it is given its clock on construction; the other services
    // stay those of the fixture.
    services.clock = &steady;
    timeline = std::make_unique<QMTimeLineController>(services);
    timeline->scrollViewSizeHasChanged(QRectF(0, 0, 500, 200));
    timeline->setPlayhead(100);
    // Counted after the playhead was set, which draws strips of its own.
    const size_t strips = display.dirtyRects.size();

    timeline->play();
    steady.advance(2.0);
    EXPECT_NEAR(timeline->playhead(), 150, 1);
    EXPECT_EQ(timeline->scaleView().missedFrameDuringPlayback(), 0);
    // Fifty frames with a redraw at every tenth make five, and one more is allowed for, at two
    // strips each.
    EXPECT_LE(display.dirtyRects.size() - strips, 2u * 6);
    // play() is a toggle. `steady` goes out of scope before the fixture's timeline does, so
    // playback is stopped here and no timer may be left pending.
    timeline->play();
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(steady.pendingTimers(), 0);
}

// Each Play starts the statistics anew: the frames shown, those the wall clock skipped, and the
// rate frames came at; they stay readable once playback stops.
TEST_F(TimeLineTest, PlaybackStatisticsCountShownAndDroppedFramesOfEachPlay)
{
    timeline->setPlayhead(100);
    clock.setNow(10);
    timeline->play();
    for (int k = 1; k <= 10; ++k) {
        clock.setNow(10 + k * 0.04);
        clock.tick();
    }
    // A reference to the live statistics, so the checks further down see each change, including
    // the reset by the next play().
    const QMPlaybackStatistics& stats = timeline->playbackStatistics();
    EXPECT_EQ(timeline->playhead(), 110);
    EXPECT_EQ(stats.framesShown(), 10);
    EXPECT_EQ(stats.framesDropped(), 0);
    EXPECT_NEAR(stats.framesPerSecond(), 25.0, 1e-6);
    // A tick a fifth of a second late: frame 115 follows 110, four are never shown.
    clock.setNow(10.6);
    clock.tick();
    EXPECT_EQ(timeline->playhead(), 115);
    EXPECT_EQ(stats.framesShown(), 11);
    EXPECT_EQ(stats.framesDropped(), 4);
    // The rate is the frames shown divided by the time since Play up to the latest of them, so the
    // late tick pulls it down to 18.3.
    EXPECT_NEAR(stats.framesPerSecond(), 11 / 0.6, 1e-6);
    EXPECT_EQ(stats.readout(), QStringLiteral("Playback: 18.3 fps, 4 dropped"));

    // A tick that comes before the next frame is due shows nothing.
    clock.setNow(10.601);
    clock.tick();
    EXPECT_EQ(stats.framesShown(), 11);

    timeline->play(); // stops
    EXPECT_EQ(stats.framesShown(), 11);
    EXPECT_EQ(stats.framesDropped(), 4);
    clock.setNow(20);
    timeline->play();
    EXPECT_EQ(stats.framesShown(), 0);
    EXPECT_EQ(stats.framesDropped(), 0);
    // Before the first frame there is no time to divide by, and the rate is 0.
    EXPECT_EQ(stats.framesPerSecond(), 0);
}

// Pictures drawn small while they were read again after a jump count from each Play.
TEST_F(TimeLineTest, PlaybackStatisticsCountPicturesShownSmallSincePlay)
{
    // The source keeps a running total that is never reset, so the statistics note its value at
    // Play and report the difference: 6 - 5 = 1, then 9 - 5 = 4.
    shownSmall = 5; // before this Play
    timeline->setPlayhead(100);
    clock.setNow(10);
    timeline->play();
    clock.setNow(10.04);
    clock.tick();
    const QMPlaybackStatistics& stats = timeline->playbackStatistics();
    EXPECT_EQ(stats.picturesShownSmall(), 0);
    // At zero the readout leaves the pictures out altogether; one and several differ in their
    // wording.
    EXPECT_EQ(stats.readout(), QStringLiteral("Playback: 25.0 fps, 0 dropped"));
    shownSmall = 6;
    clock.setNow(10.08);
    clock.tick();
    EXPECT_EQ(
        stats.readout(), QStringLiteral("Playback: 25.0 fps, 0 dropped, 1 picture shown at low resolution"));
    shownSmall = 9;
    clock.setNow(10.12);
    clock.tick();
    EXPECT_EQ(stats.picturesShownSmall(), 4);
    EXPECT_EQ(
        stats.readout(), QStringLiteral("Playback: 25.0 fps, 0 dropped, 4 pictures shown at low resolution"));

    timeline->play(); // stops
    clock.setNow(20);
    timeline->play();
    // The total is still 9, but this Play has taken it as its new starting value.
    EXPECT_EQ(stats.picturesShownSmall(), 0);
}

// The loop's end is still shown: 40 frames from 60 give 100, and only the tick that would give 101
// goes back to 50.
TEST_F(TimeLineTest, RepeatLoopRestartsPlaybackAtItsStart)
{
    timeline->scaleView().setRepeatLoopStart(50);
    timeline->scaleView().setRepeatLoopEnd(100);
    timeline->setPlayhead(60);
    timeline->play();

    clock.setNow(40.0 / 25);
    clock.tick();
    EXPECT_EQ(timeline->playhead(), 100);
    clock.setNow(41.0 / 25);
    clock.tick();
    EXPECT_EQ(timeline->playhead(), 50);
    EXPECT_TRUE(timeline->isPlaying());
    // Start frame and start time are renewed together. The following 0.4 s are then 10 frames from
    // 50, which gives 60; with the old values they would be counted from the first Play.
    EXPECT_EQ(timeline->playheadAtPlayStart(), 50);
    EXPECT_DOUBLE_EQ(timeline->timeAtPlayStart(), 41.0 / 25);
    clock.setNow(41.0 / 25 + 0.4);
    clock.tick();
    EXPECT_EQ(timeline->playhead(), 60);
}

// A loop ends playback only when its end is passed on the way. The playhead starts beyond 40 here,
// so it runs on: 60 + 25 = 85.
TEST_F(TimeLineTest, RepeatLoopBeforeThePlaybackStartDoesNotStopIt)
{
    timeline->scaleView().setRepeatLoopStart(10);
    timeline->scaleView().setRepeatLoopEnd(40);
    timeline->setPlayhead(60);
    timeline->play();
    clock.setNow(1.0);
    clock.tick();
    EXPECT_EQ(timeline->playhead(), 85);
}

TEST_F(TimeLineTest, PlaybackRestartsAtMarkInOrTheFirstAnimation)
{
    // In the second case both marks are 0 and thus unset, so playback runs to the end of the
    // timeline and goes back to the start of the first item.
    struct Case {
        const char* name;
        int markIn;
        int markOut;
        int start;
        int expectedRestart;
    };
    const std::vector<Case> cases = {
        { "reaching mark out", 20, 80, 30, 20 },
        { "reaching the end of the timeline", 0, 0, 480, 40 },
    };
    for (const Case& c : cases) {
        SetUp();
        add(behaviorItem(0, 1, 40, 20));
        timeline->setPlayhead(c.markOut);
        timeline->setMarkOutAtPlayhead();
        timeline->setPlayhead(c.markIn);
        timeline->setMarkInAtPlayhead();
        timeline->setPlayhead(c.start);
        timeline->play();
        // Three seconds are 75 frames, which takes 30 past mark out at 80 and 480 past the last
        // frame.
        clock.setNow(3.0);
        clock.tick(); // runs past mark out or the end
        clock.setNow(3.1);
        // The restart happens at this second tick. Had it come at 3.0, the 0.1 s since then would
        // have moved the playhead two frames on from the expected place.
        clock.tick();
        EXPECT_EQ(timeline->playhead(), c.expectedRestart) << c.name;
        EXPECT_TRUE(timeline->isPlaying()) << c.name;
        EXPECT_EQ(timeline->playheadAtPlayStart(), c.expectedRestart) << c.name;
    }
}

// Rewind and forward go three frames and are then held by the marks, or by the timeline where no
// mark is set: 41 - 3 = 38 becomes 40 at mark in. The last animation is entered at its last frame,
// so an item at 30 .. 80 gives 79.
TEST_F(TimeLineTest, JumpsRespectMarksAndTheTimeline)
{
    struct Case {
        const char* name;
        void (QMTimeLineController::*jump)();
        int markIn;
        int markOut;
        int playhead;
        int expected;
    };
    using C = QMTimeLineController;
    const std::vector<Case> cases = {
        { "rewind at 2", &C::fastRewind, 0, 0, 2, 0 },
        { "rewind stops at mark in", &C::fastRewind, 40, 0, 41, 40 },
        { "rewind", &C::fastRewind, 0, 0, 100, 97 },
        { "forward", &C::fastForward, 0, 0, 100, 103 },
        { "forward at the end", &C::fastForward, 0, 0, 498, 499 },
        { "forward stops at mark out", &C::fastForward, 0, 101, 100, 101 },
        { "first animation", &C::gotoFirstAnimation, 0, 0, 300, 30 },
        { "first: mark in", &C::gotoFirstAnimation, 5, 0, 300, 5 },
        { "last animation", &C::gotoLastAnimation, 0, 0, 0, 79 },
        { "last: mark out", &C::gotoLastAnimation, 0, 200, 0, 200 },
    };
    for (const Case& c : cases) {
        SetUp();
        add(behaviorItem(0, 1, 30, 50));
        // Mark out has to be set first. With mark in already at 40, setting mark out at 0 would
        // raise it to 40 instead of leaving it unset.
        timeline->setPlayhead(c.markOut);
        timeline->setMarkOutAtPlayhead();
        timeline->setPlayhead(c.markIn);
        timeline->setMarkInAtPlayhead();
        timeline->setPlayhead(c.playhead);
        (timeline.get()->*c.jump)();
        EXPECT_EQ(timeline->playhead(), c.expected) << c.name;
    }
}

// The length is a number of frames, so an item at 30 .. 80 gives 80, not its last frame 79. A mark
// out replaces that length in either direction, even when it lies past the last item.
TEST_F(TimeLineTest, TheSoundtrackHearsTheShowUpToMarkOutOrPastTheLastItem)
{
    // Through the interface the soundtrack is given, as it reads the show's length.
    struct Case {
        const char* name;
        int markOut;
        int expected;
    };
    const std::vector<Case> cases = {
        { "no mark out: past the last item", 0, 80 },
        { "mark out before the end", 60, 60 },
        { "mark out after the end", 200, 200 },
    };
    for (const Case& c : cases) {
        SetUp();
        add(behaviorItem(0, 1, 30, 50));
        timeline->setPlayhead(c.markOut);
        timeline->setMarkOutAtPlayhead();
        const QMSoundtrackTimeLine& soundtrack = *timeline;
        EXPECT_EQ(soundtrack.showFrames(), c.expected) << c.name;
        // Sound and picture have to run by the same clock, or they would drift apart.
        EXPECT_EQ(soundtrack.playbackClock(), &clock) << c.name;
    }
}

TEST_F(TimeLineTest, JumpWhilePlayingRestartsFromTheNewPlayhead)
{
    timeline->setPlayhead(100);
    timeline->play();
    clock.setNow(5);
    timeline->fastRewind();
    EXPECT_TRUE(timeline->isPlaying());
    // Without a new starting point the next tick would count from 100 at time 0 and undo the jump.
    EXPECT_EQ(timeline->playheadAtPlayStart(), 97);
    EXPECT_EQ(timeline->timeAtPlayStart(), 5);
    // The restart must replace the timer; a second one would tick playback twice.
    EXPECT_EQ(clock.timerCount(), 1);
}

// A mark that would pass the other is moved onto it, so mark in is never after a mark out that is
// set. Each mark is set from the playhead: out at 30 becomes 50, and in at 70 becomes 50.
TEST_F(TimeLineTest, MarksStayInOrder)
{
    timeline->setPlayhead(50);
    timeline->setMarkInAtPlayhead();
    timeline->setPlayhead(30);
    timeline->setMarkOutAtPlayhead();
    EXPECT_EQ(timeline->markOut(), 50); // mark in after the playhead
    timeline->setPlayhead(70);
    timeline->setMarkInAtPlayhead();
    EXPECT_EQ(timeline->markIn(), 50); // not beyond mark out
    // The ruler draws the marks from its own values, which have to follow every change here.
    EXPECT_EQ(timeline->scaleView().markIn(), 50);
    EXPECT_EQ(timeline->scaleView().markOut(), 50);
    timeline->clearMarkInMarkOut();
    EXPECT_EQ(timeline->markIn(), 0);
    EXPECT_EQ(timeline->scaleView().markOut(), 0);
}

TEST_F(TimeLineTest, RepeatLoopEnds)
{
    QMScaleView& ruler = timeline->scaleView();
    EXPECT_FALSE(ruler.hasRepeatLoop());
    timeline->setPlayhead(200);
    timeline->setRepeatLoopEndAtPlayhead();
    EXPECT_FALSE(ruler.hasRepeatLoop()); // an end alone makes no loop
    // Removes the end at 200, so that the start set next finds no end and gets the default one.
    timeline->clearRepeatLoop();
    timeline->setRepeatLoopStartAtPlayhead();
    // A start without an end makes a loop of 75 frames.
    EXPECT_EQ(ruler.repeatLoopEnd(), 275);
    // An end before the start of 200 pulls the start along, again 75 frames away. For the end at
    // 40 that would be -35, so the start is held at 0.
    ruler.setRepeatLoopEnd(150);
    EXPECT_EQ(ruler.repeatLoopStart(), 75);
    ruler.setRepeatLoopEnd(40);
    EXPECT_EQ(ruler.repeatLoopStart(), 0);
    EXPECT_TRUE(ruler.hasRepeatLoop());
}

TEST_F(TimeLineTest, RulerClicksAndDrags)
{
    QMScaleView& ruler = timeline->scaleView();
    EXPECT_EQ(QMScaleView::toolTip, "Click to set playhead, option-click and drag to set repeat loop");
    ruler.setFramesPerSecond(24);
    // The ruler does not take over a rate of 24 and stays at 25.
    EXPECT_EQ(ruler.framesPerSecond(), 25);

    ruler.mouseDown(120.7, true);
    // Fractions of a frame are cut off, not rounded.
    EXPECT_EQ(ruler.repeatLoopStart(), 120);
    ruler.mouseUp();
    EXPECT_FALSE(ruler.hasRepeatLoop()); // a click without a drag clears the loop

    ruler.mouseDown(120, true);
    // Dragging left of the press exchanges the ends, so the loop still has its start before its
    // end. False says that the pointer is within the visible part.
    EXPECT_FALSE(ruler.mouseDragged(60.5));
    ruler.mouseUp();
    EXPECT_EQ(ruler.repeatLoopStart(), 60);
    EXPECT_EQ(ruler.repeatLoopEnd(), 120);

    // Widens the timeline to 2000, so that 800 is a valid frame outside the view.
    add(behaviorItem(0, 1, 0, 1936));
    timeline->play();
    // A press in the ruler pauses playback for as long as the button is held, and the release
    // resumes it from wherever the playhead was dragged to.
    ruler.mouseDown(30, false);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->playhead(), 30);
    // True tells the caller that scrolling is needed; the ruler leaves the timing of it to
    // autoscroll().
    EXPECT_TRUE(ruler.mouseDragged(800)); // beyond the visible part
    EXPECT_EQ(timeline->playhead(), 800);
    EXPECT_EQ(timeline->visibleRect().left(), 0); // dragging does not scroll by itself
    ruler.autoscroll();
    // The view moves just far enough to have 800 at its right edge: 800 - 500.
    EXPECT_EQ(timeline->visibleRect().left(), 300);
    ruler.mouseUp();
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(timeline->playheadAtPlayStart(), 800);
}

// Both controllers use the same services and so hear each other's notifications. A timeline has to
// ignore its own, which is why the first post changes nothing.
TEST_F(TimeLineTest, AnotherDocumentGoingFullScreenStopsPlayback)
{
    QMTimeLineServices services = timeline->services();
    // The second controller gets no display, so it cannot add to what the fixture's display
    // records.
    services.display = nullptr;
    QMTimeLineController other(services);
    timeline->play();
    timeline->postDocumentWillGoFullScreen();
    EXPECT_TRUE(timeline->isPlaying());
    other.postDocumentWillGoFullScreen();
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimeLineTest, FrameRatePreferenceReachesTimelineAndRuler)
{
    framesPerSecond = 30;
    // The notification carries only its name, so the timeline has to fetch the new rate itself and
    // pass it on to the ruler.
    center.post(QString::fromLatin1(QMTimeLineView::framesPerSecondDidChangeNotification));
    EXPECT_EQ(timeline->framesPerSecond(), 30);
    EXPECT_EQ(timeline->scaleView().framesPerSecond(), 30);
}
