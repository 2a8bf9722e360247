// Pan and zoom inside the pictures, and transitions from one picture to the next, driven
// through the engine on one track of stacked pictures.
#include "test_behaviors_look_support.h"

#include "animation/behaviors/QMBehaviorPanZoom.h"
#include "animation/behaviors/QMBehaviorTitle.h"
#include "animation/behaviors/QMBehaviorTransition.h"
#include "animation/behaviors/QMPictureTurns.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Framing = QMBehaviorPanZoom::Framing;

// Checks a square window: size is compared with both width and height, since a framing takes the
// same fraction of the picture on both sides. The text in what tells the calls of one test apart
// when one fails.
void expectWindow(const QMTextureWindowType& w, float x, float y, float size, const char* what)
{
    EXPECT_NEAR(w.x, x, 1e-5f) << what;
    EXPECT_NEAR(w.y, y, 1e-5f) << what;
    EXPECT_NEAR(w.width, size, 1e-5f) << what;
    EXPECT_NEAR(w.height, size, 1e-5f) << what;
}

// The window must have an area and lie within 0 … 1 on both axes. The small tolerance is needed
// because x + width is a float sum and may round to just above 1 for a window that touches the
// edge.
bool insidePicture(const QMTextureWindowType& w)
{
    const float eps = 1e-6f;
    return w.x >= -eps && w.y >= -eps && w.width > 0 && w.height > 0 && w.x + w.width <= 1 + eps
        && w.y + w.height <= 1 + eps;
}

} // namespace

TEST(PictureTurns, TurnsCoverEveryFrameOnceInOrder)
{
    // The lengths include ones that the counts do not divide (7 frames for 2 pictures, 101 for 3)
    // and ones with fewer frames than pictures (1 or 7 frames for 8), where some turns get no
    // frame at all.
    for (const int duration : { 1, 7, 25, 100, 101 })
        for (const int n : { 1, 2, 3, 8 }) {
            int expected = 0;
            for (int t = 0; t < duration; ++t) {
                // expected holds the turn of the frame before, so the turn may stay or go forward
                // but not back. The two functions must also agree: frame t lies at or after the
                // first frame of turn k and before that of turn k + 1.
                const int k = QMPictureTurns::turnAtFrame(t, n, duration);
                ASSERT_GE(k, expected) << duration << " " << n << " " << t;
                ASSERT_LE(k, n - 1);
                EXPECT_GE(t, QMPictureTurns::firstFrameOfTurn(k, n, duration));
                if (k < n - 1) {
                    EXPECT_LT(t, QMPictureTurns::firstFrameOfTurn(k + 1, n, duration));
                }
                expected = k;
            }
            // With fewer frames than pictures the last turn may not be reached, so it is asked for
            // from one frame per picture on.
            if (duration >= n) {
                EXPECT_EQ(QMPictureTurns::turnAtFrame(duration - 1, n, duration), n - 1)
                    << duration << " " << n;
            }
        }
}

// A framing is a centre and a zoom; its window is 1 / zoom wide with the corner half a width
// before the centre. Centre 0.25 at zoom 2 gives size 0.5 and corner 0.25 - 0.25 = 0.
TEST(BehaviorPanZoom, WindowMovesFromTheStartToTheEndFraming)
{
    LookScene scene(2);
    QMBehaviorPanZoom pan;
    pan.setRandomFraming(false);
    pan.setSmoothType(0); // linear, so the middle is half way
    pan.setStartFraming({ 0.5f, 0.5f, 1 });
    pan.setEndFraming({ 0.25f, 0.25f, 2 }); // the upper left quarter
    // With 21 frames the last one is 20, so frame 10 is exactly 10 / 20 = 0.5 of the way.
    scene.addItem(pan, 0, 21);
    scene.animate(0);
    expectWindow(scene.data(0).textureWindow, 0, 0, 1, "start");
    scene.animate(10);
    // The window's size moves evenly, not the zoom: half way from 1 to 0.5 is 0.75, whereas a zoom
    // of 1.5 would give 0.667.
    expectWindow(scene.data(0).textureWindow, 0, 0, 0.75f, "middle");
    scene.animate(20);
    expectWindow(scene.data(0).textureWindow, 0, 0, 0.5f, "end");
    expectWindow(scene.data(1).textureWindow, 0, 0, 0.5f, "all at once: the second picture too");
    // Nothing else of the object changes: it stays where it is, whole and visible.
    EXPECT_EQ(scene.data(0).alpha, 1.0f);
    EXPECT_EQ(scene.data(0).textureWindow.veiled, 0);
    EXPECT_EQ(scene.data(0).textureWindow.partWidth, 1.0f);
}

TEST(BehaviorPanZoom, FramingsNearTheEdgeAreMovedInsideThePicture)
{
    struct Case {
        Framing framing;
        float x, y, size;
    };
    // The zoom is limited first, then the corner is moved to between 0 and 1 - size. For centre
    // (0.9, 0.1) at zoom 4 the size is 0.25; x = 0.9 - 0.125 = 0.775 is pulled back to 0.75, and y
    // = 0.1 - 0.125 = -0.025 is raised to 0.
    const Case cases[] = {
        { { 0.5f, 0.5f, 1 }, 0, 0, 1 }, { { 0, 0, 2 }, 0, 0, 0.5f }, { { 1, 1, 2 }, 0.5f, 0.5f, 0.5f },
        { { 0.9f, 0.1f, 4 }, 0.75f, 0, 0.25f },
        { { 0.3f, 0.6f, 0.5f }, 0, 0, 1 }, // below 1 it would show beyond the picture
        { { 0.5f, 0.5f, 100 }, 0.5f - 0.0625f, 0.5f - 0.0625f, 0.125f }, // at most 8
    };
    for (const Case& c : cases) {
        float x, y, w, h;
        QMBehaviorPanZoom::windowOfFraming(c.framing, x, y, w, h);
        EXPECT_NEAR(x, c.x, 1e-6f) << c.framing.centreX << " " << c.framing.zoom;
        EXPECT_NEAR(y, c.y, 1e-6f);
        EXPECT_NEAR(w, c.size, 1e-6f);
        EXPECT_EQ(w, h);
    }
}

TEST(BehaviorPanZoom, RandomFramingIsTastefulStableAndVaried)
{
    const int pictures = 40;
    LookScene scene(pictures);
    QMBehaviorPanZoom pan; // random framing by default
    scene.addItem(pan, 0, 30);
    int zoomingIn = 0;
    // Each picture is asked twice with nothing changed in between. The framing has to depend on
    // the picture's index and the seed alone, or the picture would jump between frames.
    for (int i = 0; i < pictures; ++i) {
        Framing start;
        Framing end;
        pan.framingsOfPicture(i, start, end);
        // One side is the whole picture, the other 1.15 times closer.
        EXPECT_FLOAT_EQ(std::min(start.zoom, end.zoom), 1.0f) << i;
        EXPECT_FLOAT_EQ(std::max(start.zoom, end.zoom), QMBehaviorPanZoom::tastefulZoom) << i;
        // The comparison counts as 1 when the picture zooms in and as 0 when it zooms out.
        zoomingIn += end.zoom > start.zoom;
        Framing again;
        Framing againEnd;
        pan.framingsOfPicture(i, again, againEnd);
        EXPECT_EQ(againEnd.centreX, end.centreX) << "the same every time it is asked";
    }
    // Both directions must be well represented: of 40 pictures, more than 8 and fewer than 32 zoom
    // in.
    EXPECT_GT(zoomingIn, pictures / 5);
    EXPECT_LT(zoomingIn, pictures - pictures / 5);
    // The first frame, two on the way and the last of the 30, so that the windows between the two
    // framings are checked to stay inside as well as the ends.
    for (const int t : { 0, 7, 15, 29 }) {
        scene.animate(t);
        for (int i = 0; i < pictures; ++i)
            EXPECT_TRUE(insidePicture(scene.data(i).textureWindow)) << "picture " << i << " frame " << t;
    }
    // Different pictures get different points.
    EXPECT_NE(scene.data(0).textureWindow.x, scene.data(1).textureWindow.x);
    // Another variation moves the points.
    Framing a, b, c, d;
    // One differing centre is enough. At zoom 1 the window is the whole picture wherever its
    // centre lies, so the seed need not show on that side.
    pan.framingsOfPicture(3, a, b);
    pan.setRandomSeed(2);
    pan.framingsOfPicture(3, c, d);
    EXPECT_TRUE(a.centreX != c.centreX || b.centreX != d.centreX);
}

// A share is finished on its own last frame, not on the first frame of the next one: picture 0 has
// gone 19 / 19 of its way at frame 19, while picture 1 still shows its start framing.
TEST(BehaviorPanZoom, InTurnEachPictureMovesDuringItsOwnShare)
{
    LookScene scene(2);
    QMBehaviorPanZoom pan;
    pan.setRandomFraming(false);
    pan.setSmoothType(0);
    pan.setInTurn(true);
    pan.setStartFraming({ 0.5f, 0.5f, 1 });
    pan.setEndFraming({ 0.5f, 0.5f, 2 });
    scene.addItem(pan, 0, 40); // picture 0: frames 0 … 19, picture 1: 20 … 39
    scene.animate(19);
    expectWindow(scene.data(0).textureWindow, 0.25f, 0.25f, 0.5f, "first done");
    expectWindow(scene.data(1).textureWindow, 0, 0, 1, "second not started");
    scene.animate(39);
    expectWindow(scene.data(1).textureWindow, 0.25f, 0.25f, 0.5f, "second done");
}

TEST(BehaviorPanZoom, EasingShapesTheProgress)
{
    // Linear reaches a quarter of the way at a quarter of the time; "both" (3) only an eighth.
    for (const auto& [smooth, fraction] : { std::pair { 0, 0.25f }, std::pair { 3, 0.125f } }) {
        LookScene scene(1);
        QMBehaviorPanZoom pan;
        pan.setRandomFraming(false);
        pan.setSmoothType(smooth);
        pan.setStartFraming({ 0.5f, 0.5f, 1 });
        pan.setEndFraming({ 0.5f, 0.5f, 2 }); // size 1 → 0.5
        // With 41 frames, frame 10 is exactly 10 / 40, a quarter of the time.
        scene.addItem(pan, 0, 41);
        scene.animate(10);
        // The size falls by 0.5 over the whole way, so linear gives 1 - 0.5 · 0.25 = 0.875 and
        // "both" gives 1 - 0.5 · 0.125 = 0.9375.
        EXPECT_NEAR(scene.data(0).textureWindow.width, 1 - 0.5f * fraction, 1e-5f) << smooth;
    }
}

TEST(BehaviorTransition, MomentsJoinEachPictureToTheNext)
{
    QMBehaviorTransition t;
    t.setDuration(60);
    t.setLength(10);
    struct Case {
        int time, outgoing, incoming;
        float progress;
    };
    // Three pictures, 20 frames each; the changes run over frames 15 … 24 and 35 … 44.
    const Case cases[] = {
        { 0, 0, 0, 0 },
        { 14, 0, 0, 0 },
        { 15, 0, 1, 0 },
        { 20, 0, 1, 0.5f },
        { 24, 0, 1, 0.9f },
        { 25, 1, 1, 0 },
        { 40, 1, 2, 0.5f },
        { 59, 2, 2, 0 },
    };
    for (const Case& c : cases) {
        const QMBehaviorTransition::Moment m = t.momentAtFrame(c.time, 3);
        EXPECT_EQ(m.outgoing, c.outgoing) << c.time;
        EXPECT_EQ(m.incoming, c.incoming) << c.time;
        EXPECT_NEAR(m.progress, c.progress, 1e-6f) << c.time;
    }
    // A change longer than a picture's share is cut to the share.
    t.setLength(200);
    // Cut to 20 frames, the change around frame 20 runs over frames 10 … 29: frame 20 is (20 - 10)
    // / 20 = 0.5 of the way, frame 10 is the first with picture 1 coming in and frame 9 still
    // rests on picture 0.
    EXPECT_NEAR(t.momentAtFrame(20, 3).progress, 0.5f, 1e-6f);
    EXPECT_EQ(t.momentAtFrame(10, 3).incoming, 1);
    EXPECT_EQ(t.momentAtFrame(9, 3).incoming, 0);
}

TEST(BehaviorTransition, EachStyleAtTheMiddleOfTheChange)
{
    struct Case {
        int style;
        int direction;
        // outgoing, incoming: drawn (not veiled)?
        bool outgoingShown, incomingShown;
        float incomingAlpha;
        float outgoingWash, incomingWash;
        QMTextureWindowType outgoingWindow, incomingWindow; // the part and shift fields
        float outgoingTurn, incomingTurn; // angle.y
    };
    // The part fields say which piece of the picture's area is drawn, the shift which piece of its
    // content appears there. A push to the left at half way draws the left half 0 … 0.5 with
    // content from 0.5 … 1, a shift of 0.5; the incoming one fills the right half with its own
    // left half, a shift of -0.5.
    QMTextureWindowType whole = QMFullTextureWindow;
    QMTextureWindowType rightHalf = whole;
    rightHalf.partX = 0.5f;
    rightHalf.partWidth = 0.5f;
    QMTextureWindowType leftHalf = whole;
    leftHalf.partWidth = 0.5f;
    QMTextureWindowType pushedOut = leftHalf; // left half showing the right
    pushedOut.shiftX = 0.5f;
    QMTextureWindowType pushedIn = rightHalf;
    pushedIn.shiftX = -0.5f;
    // Dip to black and card flip hand over at the middle: there the outgoing picture is already
    // veiled and the incoming one drawn, fully washed or turned edge-on at -90 degrees. The other
    // styles draw both at once, and a crossfade fades in the incoming picture while the outgoing
    // one keeps alpha 1.
    const Case cases[] = {
        { QMBehaviorTransition::Crossfade, 0, true, true, 0.5f, 0, 0, whole, whole, 0, 0 },
        { QMBehaviorTransition::DipToBlack, 0, false, true, 1, 1, 1, whole, whole, 0, 0 },
        { QMBehaviorTransition::Wipe, QMBehaviorTransition::Left, true, true, 1, 0, 0, whole, rightHalf, 0,
            0 },
        { QMBehaviorTransition::Wipe, QMBehaviorTransition::Right, true, true, 1, 0, 0, whole, leftHalf, 0,
            0 },
        { QMBehaviorTransition::Push, QMBehaviorTransition::Left, true, true, 1, 0, 0, pushedOut, pushedIn, 0,
            0 },
        { QMBehaviorTransition::CardFlip, QMBehaviorTransition::Right, false, true, 1, 0, 0, whole, whole, 90,
            -90 },
    };
    for (const Case& c : cases) {
        LookScene scene(3);
        QMBehaviorTransition t;
        t.setStyle(c.style);
        t.setDirection(c.direction);
        t.setLength(10);
        scene.addItem(t, 0, 60);
        // A stack: each later picture a little further back.
        scene.animate(0);
        // The depth is read at frame 0, long before the change begins at 15. Picture 1 has to
        // start behind picture 0, or finding it in front later would not show that the transition
        // moved it.
        const float behind = scene.data(0).localPosition.z - scene.data(1).localPosition.z;
        ASSERT_GT(behind, 0);
        scene.animate(20); // the middle of the change from picture 0 to 1
        const QMOpenGLObjectDataType& out = scene.data(0);
        const QMOpenGLObjectDataType& in = scene.data(1);
        EXPECT_EQ(out.textureWindow.veiled == 0, c.outgoingShown) << c.style;
        EXPECT_EQ(in.textureWindow.veiled == 0, c.incomingShown) << c.style;
        EXPECT_EQ(scene.data(2).textureWindow.veiled, 1) << "the third waits";
        EXPECT_NEAR(in.alpha, c.incomingAlpha, 1e-5f) << c.style;
        EXPECT_EQ(out.alpha, 1.0f) << c.style;
        EXPECT_NEAR(out.textureWindow.washAmount, c.outgoingWash, 1e-5f) << c.style;
        EXPECT_NEAR(in.textureWindow.washAmount, c.incomingWash, 1e-5f) << c.style;
        for (const auto& [got, want] : { std::pair { out.textureWindow, c.outgoingWindow },
                 std::pair { in.textureWindow, c.incomingWindow } }) {
            EXPECT_NEAR(got.partX, want.partX, 1e-5f) << c.style << " " << c.direction;
            EXPECT_NEAR(got.partWidth, want.partWidth, 1e-5f) << c.style;
            EXPECT_NEAR(got.shiftX, want.shiftX, 1e-5f) << c.style;
            // The directions in the table are horizontal, so the vertical part stays whole.
            EXPECT_NEAR(got.partY, 0, 1e-5f) << c.style;
            EXPECT_NEAR(got.partHeight, 1, 1e-5f) << c.style;
        }
        EXPECT_NEAR(out.angle.y, c.outgoingTurn, 1e-4f) << c.style;
        EXPECT_NEAR(in.angle.y, c.incomingTurn, 1e-4f) << c.style;
        // The incoming picture is brought just in front of the outgoing one, along its facing.
        EXPECT_NEAR(in.localPosition.z - out.localPosition.z, QMBehaviorTransition::frontOffset, 1e-6f)
            << c.style << " from " << behind << " behind";
    }
}

TEST(BehaviorTransition, AfterTheChangeEverythingIsAsTheItemFoundIt)
{
    for (const int style : { 0, 1, 2, 3, 4, 5 }) {
        LookScene scene(2);
        QMBehaviorTransition t;
        t.setStyle(style);
        t.setLength(10);
        scene.addItem(t, 0, 40);
        scene.animate(0);
        // Both depths are read at rest: with two shares of 20 frames and length 10 the change runs
        // over frames 15 … 24. During it the incoming picture is moved to the front, and
        // afterwards it has to be back at z1.
        const float z0 = scene.data(0).localPosition.z;
        const float z1 = scene.data(1).localPosition.z;
        // Stepping through all frames, as playback does, carries anything a change left behind on
        // to the end, where it would show.
        for (int f = 0; f < 40; ++f)
            scene.animate(f);
        const QMOpenGLObjectDataType& first = scene.data(0);
        const QMOpenGLObjectDataType& second = scene.data(1);
        EXPECT_EQ(first.textureWindow.veiled, 1) << style;
        EXPECT_EQ(second.textureWindow.veiled, 0) << style;
        EXPECT_FLOAT_EQ(second.alpha, 1) << style;
        EXPECT_FLOAT_EQ(second.angle.y, 0) << style;
        EXPECT_FLOAT_EQ(second.textureWindow.washAmount, 0) << style;
        EXPECT_FLOAT_EQ(second.textureWindow.partWidth, 1) << style;
        EXPECT_FLOAT_EQ(second.localPosition.z, z1) << style;
        EXPECT_FLOAT_EQ(first.localPosition.z, z0) << style;
        // Jumping back (the engine restarts from time zero) gives the first frame again.
        scene.animate(0);
        EXPECT_EQ(scene.data(0).textureWindow.veiled, 0) << style;
        EXPECT_EQ(scene.data(1).textureWindow.veiled, 1) << style;
    }
}

TEST(BehaviorTransition, KeepsThePanAndZoomWindowOfALayerAbove)
{
    LookScene scene(2);
    QMBehaviorPanZoom pan;
    pan.setRandomFraming(false);
    pan.setEndFraming({ 0.5f, 0.5f, 2 });
    QMBehaviorTransition t;
    t.setStyle(QMBehaviorTransition::Push);
    // Three layers are the track row and one for each behavior, and the three set bits make them
    // all active.
    scene.model.setNumLayersOfTrack(scene.track, 3);
    scene.model.setLayerActiveForTrack(scene.track, 0b111);
    scene.addItem(pan, 0, 40, 1);
    scene.addItem(t, 0, 40, 2);
    // The length is left at its default: whatever it is, the change is centred on the cut at frame
    // 20, so the push is half done here.
    scene.animate(20);
    const QMTextureWindowType& w = scene.data(0).textureWindow;
    // Both behaviors write to the same window record: pan and zoom its size and corner, the
    // transition its part and shift. A transition that put in a whole new window would set width
    // back to 1.
    EXPECT_LT(w.width, 1.0f);
    EXPECT_NEAR(w.partWidth, 0.5f, 1e-5f);
}

TEST(BehaviorTitle, HeldPicturesCarryTheTitleUntilTheItemsLastFrame)
{
    LookScene scene(2);
    QMBehaviorTitle title;
    title.setText(QStringLiteral("Summer"));
    scene.addItem(title, 0, 20);
    scene.animate(0);
    ASSERT_NE(scene.data(0).titleText, nullptr);
    EXPECT_EQ(*scene.data(0).titleText, QStringLiteral("Summer"));
    // This compares the pointers and not the words: the pictures share one string.
    EXPECT_EQ(scene.data(1).titleText, scene.data(0).titleText);
    EXPECT_EQ(QMTitleStyle::decode(*scene.data(0).titleStyle), title.style());
    // The item covers frames 0 … 19. The title is still there on 18 and is taken off on 19, the
    // item's own last frame, as no later frame would call the behavior to do it.
    scene.animate(18);
    EXPECT_NE(scene.data(0).titleText, nullptr);
    scene.animate(19);
    EXPECT_EQ(scene.data(0).titleText, nullptr) << "gone with the item";
    EXPECT_EQ(scene.data(0).titleStyle, nullptr);
    // Asked to stay, it does, with its own text.
    LookScene staying(1);
    QMBehaviorTitle kept;
    kept.setKeepAfterEnd(true);
    kept.setText(QStringLiteral("Winter"));
    staying.addItem(kept, 0, 20);
    staying.animate(19);
    ASSERT_NE(staying.data(0).titleText, nullptr);
    EXPECT_EQ(*staying.data(0).titleText, QStringLiteral("Winter"));
}

TEST(BehaviorTitle, CaptionsAskForTheirPicturesOwnTexts)
{
    // A caption goes to fields of its own, so it can stand next to a title. What it stores is a
    // marker for the kind of text, such as the file name, and not the text of one particular
    // picture.
    LookScene scene(1);
    QMBehaviorCaption caption;
    scene.addItem(caption, 0, 20);
    scene.animate(5);
    ASSERT_NE(scene.data(0).captionText, nullptr);
    EXPECT_EQ(*scene.data(0).captionText, QMTitleSource::fileName);
    EXPECT_EQ(QMTitleStyle::decode(*scene.data(0).captionStyle).placement, QMTitleStyle::BelowPicture);
    // The source is changed between two frames. Frame 6 follows directly on 5 and has to pick up
    // the new marker without a restart.
    caption.setSource(QMBehaviorTitle::Date);
    scene.animate(6);
    EXPECT_EQ(*scene.data(0).captionText, QMTitleSource::date);
    // An empty own text shows nothing.
    QMBehaviorTitle empty;
    empty.setText(QString());
    LookScene other(1);
    other.addItem(empty, 0, 20);
    other.animate(3);
    EXPECT_EQ(other.data(0).titleText, nullptr);
    // Title and caption side by side on one picture.
    EXPECT_EQ(scene.data(0).titleText, nullptr);
}

TEST(BehaviorTransition, NamedTurnStartsPlaceEachChangeAndFollowTheItemsLength)
{
    QMBehaviorTransition t;
    t.setDuration(60);
    t.setLength(6);
    t.setTurnStarts({ 12, 40 }); // pictures of 12, 28 and 20 frames
    struct Case {
        int time, outgoing, incoming;
        float progress;
    };
    // Two starts divide the item among three pictures. A change of 6 frames around frame 12 covers
    // 9 … 14, so 12 is (12 - 9) / 6 = 0.5 of the way and 15 rests on picture 1; the one around 40
    // begins at 37.
    const Case cases[] = {
        { 8, 0, 0, 0 },
        { 9, 0, 1, 0 },
        { 12, 0, 1, 0.5f },
        { 15, 1, 1, 0 },
        { 37, 1, 2, 0 },
        { 40, 1, 2, 0.5f },
        { 59, 2, 2, 0 },
    };
    for (const Case& c : cases) {
        const QMBehaviorTransition::Moment m = t.momentAtFrame(c.time, 3);
        EXPECT_EQ(m.outgoing, c.outgoing) << c.time;
        EXPECT_EQ(m.incoming, c.incoming) << c.time;
        EXPECT_NEAR(m.progress, c.progress, 1e-6f) << c.time;
    }
    // Kept in the file; resizing the item moves them with it, as seize points move.
    QMBehaviorTransition read;
    read.initWithDictionary(t.encodedDictionary());
    EXPECT_EQ(read.turnStarts(), (std::vector<int> { 12, 40 }));
    read.setDuration(60); // as the item gives it on loading: nothing moves
    EXPECT_EQ(read.turnStarts(), (std::vector<int> { 12, 40 }));
    // Going from 60 to 120 frames doubles the starts: 12 · 120 / 60 = 24 and 40 · 120 / 60 = 80.
    read.setDuration(120);
    EXPECT_EQ(read.turnStarts(), (std::vector<int> { 24, 80 }));
    // A list that does not fit the pictures (another count, out of order, past the end) leaves the
    // equal shares; an item without one is written as before.
    for (const std::vector<int>& unfit :
        { std::vector<int> { 12 }, std::vector<int> { 40, 12 }, std::vector<int> { 12, 60 } }) {
        // With equal shares the cuts are at 20 and 40. A change of 6 frames then covers 17 … 22,
        // so picture 1 is coming in at frame 20 and rests at 25.
        t.setTurnStarts(unfit);
        EXPECT_EQ(t.momentAtFrame(20, 3).incoming, 1) << unfit.size();
        EXPECT_EQ(t.momentAtFrame(25, 3).outgoing, 1) << unfit.size();
    }
    t.setTurnStarts({});
    EXPECT_FALSE(t.encodedDictionary().contains(QStringLiteral("TurnStarts")));
    Dictionary broken = read.encodedDictionary();
    // One entry that is not a number spoils the whole list: the 5 is not taken over either, and
    // the starts held before stay.
    broken.insert(QStringLiteral("TurnStarts"), QVariantList { 5, QStringLiteral("x") });
    read.initWithDictionary(broken);
    EXPECT_EQ(read.turnStarts(), (std::vector<int> { 24, 80 })) << "a damaged list is not read";
}

// Progress is counted within the named share: picture 0 has done 9 / 9 at frame 9, where an equal
// share of 20 frames would have it at 9 / 19. Picture 1 takes 30 frames and ends with the item.
TEST(BehaviorPanZoom, InTurnFollowsNamedTurnStarts)
{
    LookScene scene(2);
    QMBehaviorPanZoom pan;
    pan.setRandomFraming(false);
    pan.setSmoothType(0);
    pan.setInTurn(true);
    pan.setStartFraming({ 0.5f, 0.5f, 1 });
    pan.setEndFraming({ 0.5f, 0.5f, 2 });
    pan.setTurnStarts({ 10 }); // picture 0: frames 0 … 9, picture 1: 10 … 39
    scene.addItem(pan, 0, 40);
    scene.animate(9);
    expectWindow(scene.data(0).textureWindow, 0.25f, 0.25f, 0.5f, "first done at its own end");
    scene.animate(39);
    expectWindow(scene.data(1).textureWindow, 0.25f, 0.25f, 0.5f, "second done");
}
