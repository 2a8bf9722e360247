/*
 * Checks the base behavior's seize table, timing, per-object buffer, dictionary form and older
 * hooks, along with the registry that creates behaviors by name. Most tests build a plain
 * QMBehavior, feed it small hand-worked numbers and compare the results. Tests that touch
 * per-object state first size the internal buffer, either directly or by running frame 0, because
 * the later calls read and write its records. Tests of messages redirect the global log and print
 * sinks for their own scope.
 */
#include "AnimationTestFakes.h"

#include "animation/QMBehavior.h"
#include "animation/QMBehaviorRegistry.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

namespace {

// Collects log and print lines while it is in scope. Declare it before the calls under test, and
// keep one at a time: a second one takes over the sinks.
struct LineCapture {
    LineCapture()
    {
        qmSetLogSink([this](const std::string& line) { logged.push_back(line); });
        qmSetPrintSink([this](const std::string& line) { printed.push_back(line); });
    }
    ~LineCapture()
    {
        // The sinks captured this object, so they must be detached before its vectors are
        // destroyed.
        qmSetLogSink(nullptr);
        qmSetPrintSink(nullptr);
    }
    std::vector<std::string> logged;
    std::vector<std::string> printed;
};

// Appends each point at the current count, so the points must be given in time order. A failed
// ASSERT leaves this helper but not the calling test.
void addPoints(QMBehavior& b, std::initializer_list<QMSeizePoint> points)
{
    for (const QMSeizePoint& p : points)
        ASSERT_TRUE(b.insertSeizePoint(p, b.numSeizePoints()));
}

} // namespace

TEST(BehaviorDefaults, InitValuesAndUnusedSeizeEntries)
{
    QMBehavior b;
    EXPECT_EQ(b.duration(), 0);
    EXPECT_EQ(b.smoothType(), 3);
    EXPECT_FLOAT_EQ(b.shapeSpeed(), 1);
    EXPECT_TRUE(b.individualDurations());
    EXPECT_EQ(b.numSeizePoints(), 0);
    EXPECT_EQ(b.internalBufferSize(), 0);
    EXPECT_EQ(b.title(), "QMBehavior");
    EXPECT_EQ(b.behaviorType(), 1);
    EXPECT_FALSE(b.supportsSeizePoints());
    EXPECT_TRUE(b.supportsTimingOptions());
    // The preset entries become visible once a count is loaded.
    b.initWithDictionary({ { "NumberOfSeizePoints", qint64(3) } });
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(1).time, 20);
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(1).level, 0.5f);
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(2).time, 50);
}

TEST(BehaviorSeize, LevelForTime)
{
    // With no points the level is 1 at every time tried, so a behavior without a seize table holds
    // the whole group.
    QMBehavior none;
    for (int t : { -5, 0, 17, 1000 })
        EXPECT_FLOAT_EQ(none.seizeLevelForTime(t), 1);

    QMBehavior b;
    addPoints(b, { { 10, 0.5f }, { 30, 1 } });
    // Before the first point the level rises from 0 at time 0: time 5 gives 5 / 10 * 0.5 = 0.25.
    // Between points it is linear, so time 20 is halfway from 0.5 to 1, and after the last point
    // it stays there.
    EXPECT_FLOAT_EQ(b.seizeLevelForTime(0), 0);
    EXPECT_FLOAT_EQ(b.seizeLevelForTime(5), 0.25f);
    EXPECT_FLOAT_EQ(b.seizeLevelForTime(10), 0.5f);
    EXPECT_FLOAT_EQ(b.seizeLevelForTime(20), 0.75f);
    EXPECT_FLOAT_EQ(b.seizeLevelForTime(40), 1);

    QMBehavior atZero;
    // A point at time 0 takes the place of the implied start at level 0, so time 10 gives the
    // middle of 0.4 and 0.8.
    addPoints(atZero, { { 0, 0.4f }, { 20, 0.8f } });
    EXPECT_FLOAT_EQ(atZero.seizeLevelForTime(0), 0.4f);
    EXPECT_FLOAT_EQ(atZero.seizeLevelForTime(10), 0.6f);
}

TEST(BehaviorSeize, HeldObjectsFollowLevel)
{
    ObjectSet objects(10);
    QMBehavior b;
    addPoints(b, { { 0, 0.35f } });
    // Level 0.35 over ten objects holds indices 0 to 3, four objects, so the share is not rounded
    // down to three.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(b.isSeizedObjectAtIndex(i, objects.list, 0, 9, 0), i <= 3) << i;
    QMBehavior all;
    EXPECT_TRUE(all.isSeizedObjectAtIndex(9, objects.list, 0, 9, 0));
}

TEST(BehaviorSeize, EditingStaysInsideTable)
{
    QMBehavior b;
    EXPECT_FALSE(b.setSeizePoint({ 1, 1 }, 1)); // beyond the count
    EXPECT_TRUE(b.setSeizePoint({ 1, 1 }, 0)); // at the count: stored, count unchanged
    EXPECT_EQ(b.numSeizePoints(), 0);
    EXPECT_FALSE(b.removeSeizePointAtIndex(0));
    EXPECT_FALSE(b.insertSeizePoint({ 1, 1 }, -1));

    addPoints(b, { { 10, 0.1f }, { 30, 0.3f } });
    // Inserting in the middle moves the point at 30 from index 1 to 2; removing index 0 later
    // closes the gap again.
    ASSERT_TRUE(b.insertSeizePoint({ 20, 0.2f }, 1));
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(1).time, 20);
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(2).time, 30);
    ASSERT_TRUE(b.removeSeizePointAtIndex(0));
    EXPECT_EQ(b.numSeizePoints(), 2);
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(0).time, 20);
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(5).time, 0); // out of range reads (0, 0)

    QMBehavior full;
    for (int k = 0; k < QMBehavior::maxSeizePoints; ++k)
        ASSERT_TRUE(full.insertSeizePoint({ static_cast<float>(k), 1 }, k));
    // A full table refuses an insert at the front as well as at the end. Setting at the count,
    // which works in a shorter table, is refused here because index 32 lies past the last entry.
    EXPECT_FALSE(full.insertSeizePoint({ 99, 1 }, 32));
    EXPECT_FALSE(full.insertSeizePoint({ 99, 1 }, 0));
    EXPECT_FALSE(full.setSeizePoint({ 99, 1 }, 32));
    EXPECT_EQ(full.numSeizePoints(), 32);
    EXPECT_FLOAT_EQ(full.seizePointAtIndex(0).time, 0);
}

TEST(BehaviorSeize, IndexSearches)
{
    QMBehavior b;
    b.setDuration(100);
    addPoints(b, { { 0, 0.2f }, { 40, 0.6f }, { 100, 1 } });
    // Both searches are strict: a point exactly at the given time counts neither as before nor as
    // after it. At 40 the neighbours are therefore 0 and 2.
    EXPECT_EQ(b.indexOfSeizePointBeforeTime(40), 0);
    EXPECT_EQ(b.indexOfSeizePointBeforeTime(41), 1);
    EXPECT_EQ(b.indexOfSeizePointBeforeTime(0), -1);
    EXPECT_EQ(b.indexOfSeizePointAfterTime(40), 2);
    EXPECT_EQ(b.indexOfSeizePointAfterTime(100), -1);
    // The end points are picked around their clamped places 3 and duration - 4.
    EXPECT_EQ(b.indexOfSeizePointAroundTime(7), 0);
    // The reach is 4 frames from the clamped place: 7 is 4 away from 3 and matches, 7.5 does not.
    // At the other end 100 - 4 = 96, so 92 just matches.
    EXPECT_EQ(b.indexOfSeizePointAroundTime(7.5f), -1);
    EXPECT_EQ(b.indexOfSeizePointAroundTime(92), 2);
    EXPECT_EQ(b.indexOfSeizePointAroundTime(44), 1);
    // Here the level has to match too, within 0.2: the point at 0.6 accepts 0.8 and refuses 0.81.
    EXPECT_EQ(b.indexOfSeizePointAtTime(44, 0.8f), 1);
    EXPECT_EQ(b.indexOfSeizePointAtTime(44, 0.81f), -1);
    // The result is the place to insert at, between the points at 0 and 40. Time 38 is too close
    // to the point at 40 and gives -1, while an empty table has no neighbour to keep away from.
    EXPECT_EQ(b.indexForNewSeizePointAtTime(20), 1);
    EXPECT_EQ(b.indexForNewSeizePointAtTime(38), -1);
    EXPECT_EQ(QMBehavior().indexForNewSeizePointAtTime(38), 0);
}

TEST(BehaviorSeize, AdjustedTimeKeepsSevenFramesApart)
{
    QMBehavior b;
    b.setDuration(60);
    addPoints(b, { { 10, 0.2f }, { 30, 0.5f }, { 50, 1 } });
    struct Case {
        float time;
        int index;
        float expected;
    };
    // A point stops 7 frames short of each neighbour: index 0 asked for 40 ends at 30 - 7 = 23,
    // and index 1 asked for 12 ends at 10 + 7 = 17. The outer sides are bounded by 0 and the
    // duration, so 70 becomes 60. Times already in range are unchanged.
    for (const Case& c : std::vector<Case> { { -5, 0, 0 }, { 40, 0, 23 }, { 12, 1, 17 }, { 48, 1, 43 },
             { 20, 1, 20 }, { 35, 2, 37 }, { 70, 2, 60 }, { 55, 2, 55 } })
        EXPECT_FLOAT_EQ(b.adjustedTime(c.time, c.index), c.expected) << c.time << " at " << c.index;
}

TEST(BehaviorSeize, SetDurationScalesTimes)
{
    QMBehavior b;
    addPoints(b, { { 10, 0.5f }, { 30, 1 } });
    // The scale is new duration over old, which does not exist for an old duration of 0. The next
    // call goes from 50 to 100 and doubles 10 and 30.
    b.setDuration(50); // from 0: nothing to scale
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(1).time, 30);
    b.setDuration(100);
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(0).time, 20);
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(1).time, 60);
    EXPECT_EQ(b.duration(), 100);
    EXPECT_EQ(b.lastAnimatedFrame(), -100);
}

TEST(BehaviorTiming, Smoothing)
{
    struct Case {
        int type;
        float x;
        float expected;
    };
    // Type 1 starts slowly, 2.5 * 0.1 * 0.1 = 0.025, and type 2 is its mirror at the end, 1 -
    // 0.025 = 0.975 for 0.9. Type 3 eases both ends: 2 * 0.25 * 0.25 = 0.125, and 1 - 0.125 for
    // 0.75. Types 0 and 7 return the progress unchanged.
    for (const Case& c : std::vector<Case> { { 0, 0.3f, 0.3f }, { 7, 0.3f, 0.3f }, { 1, 0.1f, 0.025f },
             { 1, 0.2f, 0.1f }, { 1, 1, 1 }, { 2, 0.4f, 0.45f }, { 2, 0.8f, 0.9f }, { 2, 0.9f, 0.975f },
             { 3, 0.25f, 0.125f }, { 3, 0.5f, 0.5f }, { 3, 0.75f, 0.875f }, { 3, 1, 1 } })
        EXPECT_NEAR(QMBehavior::squaredSmoothedTime(c.x, c.type), c.expected, 1e-6) << c.type << " " << c.x;
}

TEST(BehaviorTiming, RelativeTimeOfObject)
{
    ObjectSet objects(1);
    QMBehavior b;
    b.setDuration(50);
    ASSERT_TRUE(b.allocInternalBufferForSize(1));
    // Integer 0 of a record is the frame at which the object's movement started.
    b.setIntBuffer(0, 0, 10);
    // Frames are counted inclusively: 29 - 10 + 1 = 20. With individual durations the object has
    // the 50 - 10 = 40 frames left, giving 0.5.
    EXPECT_FLOAT_EQ(b.relativeTimeOfObject(0, 29), 0.5f);
    b.setIndividualDurations(false);
    // Without individual durations each object gets the full 50 frames, so 20 / 50 = 0.4. The
    // shape speed multiplies this, and speed 3 would give 1.2 but is cut to 1.
    EXPECT_FLOAT_EQ(b.relativeTimeOfObject(0, 29), 0.4f);
    b.setShapeSpeed(2);
    EXPECT_FLOAT_EQ(b.relativeTimeOfObject(0, 29), 0.8f);
    b.setShapeSpeed(3);
    EXPECT_FLOAT_EQ(b.relativeTimeOfObject(0, 29), 1);
    // A frame before the start gives a negative progress, so callers must not rely on a range of 0
    // to 1.
    EXPECT_LT(b.relativeTimeOfObject(0, 0), 0); // no lower bound
}

TEST(BehaviorTiming, CountingHelpers)
{
    struct Case {
        int n;
        int accelerations;
        int decelerations;
    };
    for (const Case& c : std::vector<Case> {
             { -3, 0, 0 }, { 0, 0, 0 }, { 1, 0, 1 }, { 2, 2, 3 }, { 5, 6, 15 }, { 6, 12, 21 } }) {
        // Matches h * (h + 1) with h = n / 2 in whole numbers: 5 gives 2 * 3 = 6 and 6 gives 3 * 4
        // = 12.
        EXPECT_EQ(QMBehavior::numAccelerationsForDuration(c.n), c.accelerations) << c.n;
        // The sum 1 + 2 + ... + n, so 5 gives 15; zero and negative durations count as 0.
        EXPECT_EQ(QMBehavior::numDecelerationsForDuration(c.n), c.decelerations) << c.n;
    }
}

TEST(BehaviorBuffer, WrittenBitsShareTheFirstWord)
{
    QMBehavior b;
    EXPECT_FALSE(b.allocInternalBufferForSize(0));
    ASSERT_TRUE(b.allocInternalBufferForSize(2));
    EXPECT_FALSE(b.hasBuffer(3, 1));
    ASSERT_TRUE(b.setBuffer(3, 1, { 1.5f, -2, 4 }));
    ASSERT_TRUE(b.setBuffer(19, 1, { 7, 8, 9 }));
    // Checks all twenty slots, so a write that also marked a neighbour's bit would show up.
    for (int slot = 0; slot < 20; ++slot)
        EXPECT_EQ(b.hasBuffer(slot, 1), slot == 3 || slot == 19) << slot;
    // The written bits belong to one record: slot 3 of object 0 is untouched by the write for
    // object 1.
    EXPECT_FALSE(b.hasBuffer(3, 0));
    QMVector v {};
    ASSERT_TRUE(b.getBuffer(3, 1, v));
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.z, 4);

    // Growing keeps the values but clears the written bits.
    ASSERT_TRUE(b.allocInternalBufferForSize(5));
    // After growing, code that asks hasBuffer before reading treats old values as unset, even
    // though getBuffer still returns them.
    EXPECT_FALSE(b.hasBuffer(3, 1));
    ASSERT_TRUE(b.getBuffer(19, 1, v));
    EXPECT_FLOAT_EQ(v.y, 8);
    EXPECT_EQ(b.internalBufferSize(), 5);
    ASSERT_TRUE(b.allocInternalBufferForSize(3)); // shrinking in use only
    EXPECT_EQ(b.internalBufferSize(), 3);
}

TEST(BehaviorBuffer, IntegerBuffers)
{
    QMBehavior b;
    ASSERT_TRUE(b.allocInternalBufferForSize(1));
    ASSERT_TRUE(b.setIntBuffer(0, 0, 12));
    ASSERT_TRUE(b.setIntBuffer(1, 0, -7));
    // Just integers 0 and 1 exist, although the vector slot that holds them has a third component.
    EXPECT_FALSE(b.setIntBuffer(2, 0, 99));
    int value = 5;
    EXPECT_FALSE(b.getIntBuffer(2, 0, value));
    // A failed read leaves the caller's variable alone, so a default set beforehand survives.
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(b.getIntBuffer(0, 0, value));
    EXPECT_EQ(value, 12);
    ASSERT_TRUE(b.getIntBuffer(1, 0, value));
    EXPECT_EQ(value, -7);
    QMVector slot {};
    // The integers live in vector slot 9, so storing one also marks that slot as written. Using
    // slot 9 for a vector would overwrite them.
    ASSERT_TRUE(b.getBuffer(9, 0, slot));
    EXPECT_FLOAT_EQ(slot.z, 0); // k = 2 stored nothing
    EXPECT_TRUE(b.hasBuffer(9, 0));
}

TEST(BehaviorBuffer, FailuresLogAndLeaveValues)
{
    LineCapture lines;
    QMBehavior b;
    ASSERT_TRUE(b.allocInternalBufferForSize(2));
    QMVector v { 1, 2, 3 };
    // Record 2 is one past the end of a buffer of size 2.
    EXPECT_FALSE(b.setBuffer(1, 2, v));
    EXPECT_FALSE(b.getBuffer(1, 7, v));
    EXPECT_FALSE(b.hasBuffer(1, 2));
    EXPECT_FALSE(b.setBuffer(20, 0, v));
    EXPECT_FALSE(b.getBuffer(20, 0, v));
    EXPECT_FALSE(b.hasBuffer(20, 0));
    // Slot 0 shares its storage with the written bits, so the setter rejects it with the same
    // message as a slot that does not exist.
    EXPECT_FALSE(b.setBuffer(0, 0, v)); // would overwrite the written bits
    EXPECT_FLOAT_EQ(v.x, 1);
    EXPECT_FLOAT_EQ(v.z, 3);
    // The whole list is compared, so each failure must log exactly one line, in call order, and
    // the successful allocation none.
    EXPECT_EQ(lines.logged,
        (std::vector<std::string> {
            "QMBehavior setBuffer:atIndex:value: internal buffer too small for given index 2.",
            "QMBehavior getBuffer:atIndex:value: internal buffer too small for given index 7.",
            "QMBehavior hasBuffer:atIndex: internal buffer too small for given index.",
            "QMBehavior setBuffer:atIndex:value: unknown buffer type.",
            "QMBehavior getBuffer:atIndex:value: unknown buffer type.",
            "QMBehavior hasBuffer:atIndex: unknown buffer type.",
            "QMBehavior setBuffer:atIndex:value: unknown buffer type.",
        }));
}

TEST(BehaviorBuffer, StatusRoundTripAndShortBuffer)
{
    QMBehavior a;
    std::vector<uint8_t> bytes;
    // Without a buffer there is nothing to write: the call fails and the output stays empty.
    EXPECT_FALSE(a.writeBehaviorStatusTo(bytes));
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(a.allocInternalBufferForSize(3));
    a.setBuffer(5, 2, { 1, 2, 3 });
    a.setIntBuffer(0, 1, 42);
    bytes.push_back(0xAB); // appended after what is there
    ASSERT_TRUE(a.writeBehaviorStatusTo(bytes));
    ASSERT_EQ(bytes.size(), 1 + 3 * sizeof(QMBehaviorObjectRecord));
    // Reading expects the first record at the first byte, so the extra leading byte has to go.
    bytes.erase(bytes.begin());

    QMBehavior b;
    // Reading does not allocate; the receiver must already have its records.
    EXPECT_FALSE(b.readBehaviorStatusFrom(bytes)); // no buffer yet
    ASSERT_TRUE(b.allocInternalBufferForSize(3));
    ASSERT_TRUE(b.readBehaviorStatusFrom(bytes));
    QMVector v {};
    ASSERT_TRUE(b.getBuffer(5, 2, v));
    EXPECT_FLOAT_EQ(v.y, 2);
    EXPECT_TRUE(b.hasBuffer(5, 2));
    int start = 0;
    b.getIntBuffer(0, 1, start);
    EXPECT_EQ(start, 42);

    bytes.resize(bytes.size() - 1);
    // Puts a different value in the slot, so a partial read of the shortened data would be
    // noticed.
    b.setBuffer(5, 2, { 9, 9, 9 });
    // One missing byte rejects the data as a whole, and the 9s stay.
    EXPECT_FALSE(b.readBehaviorStatusFrom(bytes));
    b.getBuffer(5, 2, v);
    EXPECT_FLOAT_EQ(v.x, 9);
}

TEST(BehaviorObjects, NewInitRecordsStartState)
{
    ObjectSet objects(2);
    const float p0[3] = { 1, 2, 3 };
    const float p1[3] = { 4, 5, 6 };
    const float face[3] = { 0, 1, 1 };
    const float centre[3] = { 7, 7, 7 };
    objects.list[0]->setPosition(p0);
    objects.list[1]->setPosition(p1);
    objects.list[1]->setFaceto(face);
    objects.list[1]->setShapeCentre(centre);
    QMBehavior b;
    ASSERT_TRUE(b.allocInternalBufferForSize(2));
    // Leaves an old value in slot 2 to show that a new start resets it to zero.
    b.setBuffer(2, 1, { 9, 9, 9 });
    // Object 1 goes first on purpose: slot 7 of record 0 then holds (4, 5, 6), and the later start
    // of object 0 does not replace it.
    b.setNewInitForObjectAtIndex(1, objects.list, 12);
    b.setNewInitForObjectAtIndex(0, objects.list, 14);
    QMVector v {};
    int start = 0;
    b.getIntBuffer(0, 1, start);
    EXPECT_EQ(start, 12);
    // Slot 1 holds the position the object had when its movement started.
    b.getBuffer(1, 1, v);
    EXPECT_FLOAT_EQ(v.x, 4);
    b.getBuffer(2, 1, v);
    EXPECT_FLOAT_EQ(v.x, 0);
    for (int slot : { 3, 4 }) {
        b.getBuffer(slot, 1, v);
        EXPECT_FLOAT_EQ(v.z, 1);
    }
    for (int slot : { 5, 6 }) {
        b.getBuffer(slot, 1, v);
        EXPECT_FLOAT_EQ(v.y, 1);
    }
    b.getBuffer(8, 1, v);
    EXPECT_FLOAT_EQ(v.x, 7);
    // Slot 7 of record 0 keeps the first initialised object's position.
    b.getBuffer(7, 0, v);
    EXPECT_FLOAT_EQ(v.x, 4);
    EXPECT_FALSE(b.hasBuffer(7, 1));
}

TEST(BehaviorObjects, ConvertReachesTargetOverProgress)
{
    ObjectSet objects(1);
    const float start[3] = { 1, 0, -2 };
    objects.list[0]->setPosition(start);
    QMBehavior b;
    ASSERT_TRUE(b.allocInternalBufferForSize(1));
    b.setNewInitForObjectAtIndex(0, objects.list, 0);

    QMVector sum { 0, 0, 0 };
    // Each change is what was added since the previous call: 1, 1 and 2 on every axis, together
    // the displacement of 4. The running total is kept in the behavior's buffer, so the calls must
    // follow one another.
    for (float p : { 0.25f, 0.5f, 1.0f }) {
        // Made anew on each pass because the call overwrites the target with the displacement, (5,
        // 4, 2) - (1, 0, -2).
        QMVector destination { 5, 4, 2 };
        QMVector position {};
        QMVector change {};
        b.convertObjectAtIndex(0, objects.list, destination, position, change, p, true);
        sum = { sum.x + change.x, sum.y + change.y, sum.z + change.z };
        EXPECT_FLOAT_EQ(destination.x, 4); // now the whole displacement
        EXPECT_FLOAT_EQ(position.y, 4 * p);
        EXPECT_FLOAT_EQ(sum.x, 4 * p);
    }
    EXPECT_FLOAT_EQ(start[0] + sum.x, 5);
    EXPECT_FLOAT_EQ(start[1] + sum.y, 4);
    EXPECT_FLOAT_EQ(start[2] + sum.z, 2);

    // Relative targets are measured from the held objects' centre taken at frame 0.
    QMBehavior relative;
    QMObjectChange changes[1] {};
    QMTrackChange track {};
    // Frame 0 must run first here: it allocates the buffer and takes the centre that the relative
    // target is added to.
    relative.buildArrayOfChanges(changes, objects.list, 0, 0, track, 0);
    EXPECT_FLOAT_EQ(relative.shapeCentre().z, -2);
    relative.setNewInitForObjectAtIndex(0, objects.list, 0);
    QMVector destination { 0, 0, 1 };
    QMVector position {};
    QMVector change {};
    // The centre (1, 0, -2) plus (0, 0, 1) gives the target (1, 0, -1), one unit from the object
    // along z, so the change is the given offset itself.
    relative.convertObjectAtIndex(0, objects.list, destination, position, change, 1, false);
    EXPECT_FLOAT_EQ(change.x, 0);
    EXPECT_FLOAT_EQ(change.z, 1);
}

TEST(BehaviorObjects, FrameZeroPreparesBuffer)
{
    ObjectSet objects(3);
    QMBehavior b;
    QMObjectChange changes[3] {};
    QMTrackChange track {};
    b.buildArrayOfChanges(changes, objects.list, 0, 2, track, 0);
    ASSERT_EQ(b.internalBufferSize(), 3);
    for (int i = 0; i < 3; ++i) {
        int start = 0;
        int last = 0;
        b.getIntBuffer(0, i, start);
        b.getIntBuffer(1, i, last);
        // With -100 as the last frame, a behavior that tests time - 1 > last, as
        // MoveToTargetBehavior does, takes a new start at frame 0; with -1 it would not.
        EXPECT_EQ(start, -100);
        EXPECT_EQ(last, -100);
    }
    EXPECT_FLOAT_EQ(b.shapeCentre().z, -0.0f);
    QMBehavior empty;
    empty.buildArrayOfChanges({}, {}, 0, -1, track, 0);
    // Even an empty range gets one record.
    EXPECT_EQ(empty.internalBufferSize(), 1);
}

TEST(BehaviorGeometry, Helpers)
{
    ObjectSet objects(3);
    const float a[3] = { -1, 0, 4 };
    const float b[3] = { 3, 2, 0 };
    const float c[3] = { 0, 10, 1 };
    objects.list[0]->setPosition(a);
    objects.list[1]->setPosition(b);
    objects.list[2]->setPosition(c);

    // The middle of the bounding box: x runs from -1 to 3, y from 0 to 2 and z from 0 to 4.
    QMVector box = QMBehavior::centreOfOpenGLObjects(objects.list, 0, 1);
    EXPECT_FLOAT_EQ(box.x, 1);
    EXPECT_FLOAT_EQ(box.y, 1);
    EXPECT_FLOAT_EQ(box.z, 2);
    box = QMBehavior::centreOfOpenGLObjects(objects.list, 2, 1);
    EXPECT_FLOAT_EQ(box.x, 0);
    box = QMBehavior::centreOfOpenGLObjects(objects.list, 1, 40); // clipped to the list
    // Objects 1 and 2 span y from 2 to 10, so the middle is 6.
    EXPECT_FLOAT_EQ(box.y, 6);

    QMVector mean {};
    // This one averages the positions instead: y is (0 + 2 + 10) / 3 = 4, where a box over all
    // three would give 5.
    ASSERT_TRUE(QMBehavior::calcObjectsCentre(objects.list, mean));
    EXPECT_FLOAT_EQ(mean.x, 2.0f / 3);
    EXPECT_FLOAT_EQ(mean.y, 4);
    // An empty list fails and also clears the result, so the earlier mean does not remain.
    EXPECT_FALSE(QMBehavior::calcObjectsCentre({}, mean));
    EXPECT_FLOAT_EQ(mean.x, 0);

    QMVector v { 1, 0, 0 };
    // Angles are in degrees; a quarter turn about z takes x to y.
    QMBehavior::rotateVector(v, { 0, 0, 90 });
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
    v = { 1, 0, 0 };
    QMBehavior::rotateVector(v, { 0, 90, 90 }); // y first takes x to -z, which z leaves alone
    EXPECT_NEAR(v.z, -1, 1e-6);

    QMBehavior behavior;
    QMVector change {};
    behavior.convertFace({ 0, 0, 11 }, change, 1, objects.list, 0); // current faceto (0, 0, 1)
    // The change is a tenth of the difference times the progress: (11 - 1) * 1 / 10 = 1. The next
    // case gives 2 * 0.5 / 10 = 0.1.
    EXPECT_FLOAT_EQ(change.z, 1);
    behavior.convertFace({ 2, 0, 1 }, change, 0.5f, objects.list, 0);
    EXPECT_FLOAT_EQ(change.x, 0.1f);
}

TEST(BehaviorDictionary, RoundTripWithValueTypes)
{
    QMBehavior a;
    addPoints(a, { { 10, 0.5f }, { 30.5f, 1 } });
    a.setSmoothType(1);
    a.setFadein(4.75f);
    a.setFadeout(2);
    a.setShapeSpeed(1.5f);
    a.setIndividualDurations(false);
    a.setFaceType(2);
    a.setFaceFadein(0.25f);
    a.setStartRotation({ 10, 20, 30 });
    a.setEndRotation({ -1, 0, 1 });
    const Dictionary d = a.encodedDictionary();

    EXPECT_EQ(d.value("Class").toString(), "QMBehavior");
    // The stored types matter on loading: the next test shows a SmoothType given as text being
    // ignored.
    EXPECT_EQ(d.value("NumberOfSeizePoints").typeId(), QMetaType::LongLong);
    EXPECT_EQ(d.value("SmoothType").typeId(), QMetaType::LongLong);
    EXPECT_EQ(d.value("FadeIn").typeId(), QMetaType::Double);
    EXPECT_EQ(d.value("IndividualDurations").typeId(), QMetaType::Bool);
    EXPECT_EQ(d.value("SeizePoint 1").toString(), QMStringFrom2Float(30.5f, 1));
    EXPECT_EQ(d.value("StartRotation").toString(), QMStringFrom3Float(10, 20, 30));
    // Entries are written up to the count, so preset values beyond it do not reach the dictionary.
    EXPECT_FALSE(d.contains("SeizePoint 2"));

    QMBehavior b;
    b.initWithDictionary(d);
    // Comparing whole dictionaries catches a key that is written but not read back.
    EXPECT_EQ(b.encodedDictionary(), d);
    EXPECT_EQ(b.fadein(), 4); // read back truncated
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(1).time, 30.5f);
}

TEST(BehaviorDictionary, AbsentWrongAndOutOfRangeValues)
{
    QMBehavior b;
    b.setIndividualDurations(false);
    b.setSmoothType(2);
    b.setShapeSpeed(3);
    b.setStartRotation({ 1, 2, 3 });
    addPoints(b, { { 5, 0.5f }, { 15, 0.7f } });
    // Each option was set away from its default above, so a kept value differs from a reset one.
    // No count is given, so the table still has two points and both entries are looked up.
    b.initWithDictionary({ { "FadeIn", 3.0 }, { "SmoothType", QString("1") },
        { "ShapeSpeed", QString("fast") }, { "StartRotation", QString("{4,5}") },
        { "SeizePoint 0", QString("nonsense") }, { "SeizePoint 1", QString("{16,0.75}") } });
    EXPECT_FALSE(b.individualDurations()); // absent
    EXPECT_EQ(b.smoothType(), 2); // wrong type
    EXPECT_FLOAT_EQ(b.shapeSpeed(), 3);
    EXPECT_FLOAT_EQ(b.startRotation().x, 1); // partial text
    EXPECT_FLOAT_EQ(b.startRotation().z, 3);
    EXPECT_EQ(b.fadein(), 3);
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(0).time, 5); // text that does not parse
    EXPECT_FLOAT_EQ(b.seizePointAtIndex(1).level, 0.75f);

    // Counts are kept inside the 32-entry table.
    Dictionary many { { "NumberOfSeizePoints", qint64(40) } };
    // Offers eight entries more than the table holds; index 31 is the last one stored.
    for (int k = 0; k < 40; ++k)
        many.insert(QString("SeizePoint %1").arg(k), QMStringFrom2Float(float(k), 1));
    QMBehavior c;
    c.initWithDictionary(many);
    EXPECT_EQ(c.numSeizePoints(), 32);
    EXPECT_FLOAT_EQ(c.seizePointAtIndex(31).time, 31);
    c.initWithDictionary({ { "NumberOfSeizePoints", qint64(-4) } });
    EXPECT_EQ(c.numSeizePoints(), 0);
    // With the count back at 0 the level is 1 again, as for a behavior that never had points.
    EXPECT_FLOAT_EQ(c.seizeLevelForTime(3), 1);

    // Reals no float can hold keep the option, so the project can still be saved.
    c.setShapeSpeed(2);
    c.setFadein(4);
    // 1e300 is beyond the largest float, about 3.4e38, and infinity has no whole number to
    // truncate to.
    c.initWithDictionary({ { "ShapeSpeed", 1e300 }, { "FadeIn", std::numeric_limits<double>::infinity() } });
    EXPECT_FLOAT_EQ(c.shapeSpeed(), 2);
    EXPECT_EQ(c.fadein(), 4);
}

namespace {
// Reports type 2, which lets animateObjects do its work; the base class reports 1 and is skipped.
class LegacyTypeBehavior : public QMBehavior {
public:
    int behaviorType() const override { return 2; }
};
} // namespace

TEST(BehaviorLegacy, HooksAndPrintedLines)
{
    LineCapture lines;
    QMBehavior b;
    // Both hooks return the behavior itself, so calls can be chained, and they print nothing.
    EXPECT_EQ(&b.animateNextStep(nullptr, 3), &b);
    EXPECT_EQ(&b.setWay({ 1, 2, 3 }, 0), &b);
    b.setFaceto({ 0, 0, 1 }, 0);
    b.setUp({ 0, 1, 0 }, 0);
    // These lines go to the print sink with their newline included, while the log stays empty.
    EXPECT_EQ(lines.printed,
        (std::vector<std::string> {
            "OLD METHOD setFaceto:forObjectAtIndex:\n", "OLD METHOD setUp:forObjectAtIndex:\n" }));
    EXPECT_TRUE(lines.logged.empty());

    ObjectSet objects(4);
    b.setDuration(10);
    b.animateObjects(objects.list, 0); // type 1: nothing
    EXPECT_EQ(b.duration(), 10);
    EXPECT_EQ(b.internalBufferSize(), 0);
    LegacyTypeBehavior legacy;
    legacy.setDuration(10);
    // The frame 0 call sizes the buffer to the four objects and takes one frame off the duration.
    // The call for frame 1 leaves the duration at 9, so the reduction is not repeated on each
    // frame.
    legacy.animateObjects(objects.list, 0);
    EXPECT_EQ(legacy.duration(), 9);
    EXPECT_EQ(legacy.lastAnimatedFrame(), -1);
    EXPECT_EQ(legacy.internalBufferSize(), 4);
    legacy.animateObjects(objects.list, 1);
    EXPECT_EQ(legacy.duration(), 9);
}

TEST(BehaviorRegistry, CreatesRegisteredClasses)
{
    ClassRegistry<QMBehavior>& registry = QMBehaviorRegistry();
    EXPECT_EQ(&registry, &QMBehaviorRegistry());
    // The registry is one shared object, so this entry remains for tests that run later in the
    // same process; its name must not match another registered class.
    registry.registerClass("TestLegacyTypeBehavior", [] { return std::make_unique<LegacyTypeBehavior>(); });
    std::unique_ptr<QMBehavior> made = registry.create("TestLegacyTypeBehavior");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->behaviorType(), 2);
    // An unknown name gives an empty pointer, which callers have to check before use.
    EXPECT_FALSE(registry.create("NoSuchBehavior"));
}
