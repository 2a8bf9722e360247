// The library's preview without a view: 25 frames at 0.04 s on eight photos, one for a
// composition, restarted by each selection, and the timeline's own engine left alone.
#include "animation/behaviors/QMBehaviorMoveTo.h"
#include "document/QMBehaviorPreview.h"
#include "timeline/test_editing_fixture.h"

#include <cstring>

namespace {

class BehaviorPreviewTest : public TimeLineTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the preview is built from its tracks, pools and
        // clock.
        TimeLineTest::SetUp();
        pools.pictures = 8;
        // The factory notes the requested name but makes a move-to behavior for every name, so the
        // composition test needs no real composition.
        preview = std::make_unique<QMBehaviorPreview>(tracks(), pools, clock, [this](const QString& name) {
            made << name;
            return std::make_unique<QMBehaviorMoveTo>();
        });
        preview->setFrameHandler([this] { ++frames; });
    }
    // Destroys the preview while the members its two callbacks use through `this` still exist.
    void TearDown() override { preview.reset(); }

    std::unique_ptr<QMBehaviorPreview> preview;
    QStringList made;
    int frames = 0;
};

TEST_F(BehaviorPreviewTest, RunsTwentyFiveFramesAndStops)
{
    preview->setSelectedBehavior("QMBehaviorMoveTo", "Move To Point");
    ASSERT_TRUE(preview->isRunning());
    EXPECT_DOUBLE_EQ(clock.lastInterval(), 0.04);
    EXPECT_EQ(made, QStringList { "QMBehaviorMoveTo" });
    ASSERT_EQ(preview->previewOpenGLObjectsArray().size(), 1u);
    const QMOpenGLObjectList& objects = *preview->previewOpenGLObjectsArray().front();
    ASSERT_EQ(objects.size(), 8u);
    // Copied by value, because the ticks below change the object in place and the end state is
    // compared with this one.
    const QMOpenGLObjectDataType start = objects[3]->objectData();
    EXPECT_EQ(preview->previewAnimation()->behavior()->duration(), 25);

    // The limit of 40 lies well above the 25 expected frames, so a preview that fails to stop ends
    // in a failed check and not in an endless loop.
    for (int tick = 0; tick < 40 && preview->isRunning(); ++tick)
        clock.tick();
    EXPECT_FALSE(preview->isRunning());
    EXPECT_EQ(frames, 25);
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), 25);
    EXPECT_EQ(clock.timerCount(), 0);
    // The photos moved towards the point.
    const QMOpenGLObjectDataType end = objects[3]->objectData();
    EXPECT_NE(std::memcmp(&start, &end, sizeof start), 0);
}

TEST_F(BehaviorPreviewTest, CompositionShowsOneFrameAndNewSelectionRestarts)
{
    preview->setSelectedBehavior("QMBehaviorComposition", "Ripple");
    // More ticks than the one frame expected, to show that the later ones draw nothing.
    for (int tick = 0; tick < 5; ++tick)
        clock.tick();
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(preview->isRunning());

    preview->setSelectedBehavior("QMBehaviorMoveTo", "Move To Point");
    clock.tick();
    clock.tick();
    // Selecting the same behavior again in mid-run must also restart: the playhead returns to -1,
    // and a timer count of 1 shows that the old timer was not left running beside a new one.
    preview->setSelectedBehavior("QMBehaviorMoveTo", "Move To Point");
    EXPECT_EQ(preview->behaviorPreviewPlayhead(), -1);
    EXPECT_EQ(clock.timerCount(), 1);
    // No class: stopped.
    preview->setSelectedBehavior(QString(), QString());
    EXPECT_FALSE(preview->isRunning());
    EXPECT_EQ(clock.timerCount(), 0);
}

} // namespace
