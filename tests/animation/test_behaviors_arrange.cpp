/*
 * Runs the arranging behaviors through the real engine and checks where the pictures end up. The
 * table-driven test covers lineup, wall, cube and cylinder places; the single tests cover divisor
 * counts, late joining, facing, the container, the shrinking box and the ring formula. A scene
 * keeps only a pointer to its behavior, so the behavior must live as long as the scene is
 * animated. Start positions have to be copied before the first animateTo, which moves the
 * pictures.
 */
#include "test_behaviors_arrange_track.h"

#include "animation/behaviors/QMBehaviorBox.h"
#include "animation/behaviors/QMBehaviorCube.h"
#include "animation/behaviors/QMBehaviorCylinder.h"
#include "animation/behaviors/QMBehaviorLayer.h"
#include "animation/behaviors/QMBehaviorLineup.h"
#include "animation/behaviors/QMBehaviorWall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>

namespace {

// A row may list just some of its pictures; those left out are not checked.
struct ExpectedPlace {
    int index;
    QMVector target; // relative to the behavior's centre
};

// Holds a factory rather than a behavior, so that each test run gets a fresh one with no state
// left from another run.
struct FormationCase {
    std::string name;
    std::function<std::unique_ptr<QMBehavior>()> make;
    int numObjects;
    std::vector<ExpectedPlace> places;
};

std::unique_ptr<QMBehavior> lineup(int axis)
{
    auto b = std::make_unique<QMBehaviorLineup>();
    b->setAxis(axis);
    return b;
}

// Four pictures fill one 2 by 2 layer, so with eight pictures index 4 starts the second layer, at
// z near -1.25 instead of 1.25.
std::unique_ptr<QMBehavior> cube2x2()
{
    auto b = std::make_unique<QMBehaviorCube>();
    b->setColumns(2);
    b->setRows(2);
    return b;
}

std::unique_ptr<QMBehavior> cylinder(int axis)
{
    auto b = std::make_unique<QMBehaviorCylinder>();
    b->setAxis(axis);
    return b;
}

class Formations : public ::testing::TestWithParam<FormationCase> { };

} // namespace

// Over a 50-frame item each picture goes from its start to its place in the formation: half way
// at the middle frame (ease in and out), exactly there at the last.
TEST_P(Formations, PicturesReachTheirPlaces)
{
    const FormationCase& c = GetParam();
    std::unique_ptr<QMBehavior> behavior = c.make();
    BehaviorTrack scene(c.numObjects, *behavior, 50);
    // This copy is the only record of the start once the engine has moved the pictures.
    const std::vector<QMVector> start = scene.positions();

    // Frame 24 is the 25th of 50, so progress is 25/50, where the ease curve gives exactly one
    // half.
    scene.animateTo(24);
    const QMVector centre = behavior->shapeCentre();
    for (const ExpectedPlace& place : c.places) {
        const QMVector s = start[static_cast<size_t>(place.index)];
        const QMVector target { centre.x + place.target.x, centre.y + place.target.y,
            centre.z + place.target.z };
        // The plain average is right only because progress is one half here; at another frame the
        // smoothed fraction would be needed.
        const QMVector halfway { (s.x + target.x) / 2, (s.y + target.y) / 2, (s.z + target.z) / 2 };
        EXPECT_TRUE(near(scene.position(place.index), halfway)) << "object " << place.index;
    }

    // The same centre is used again here, so the test also relies on it staying put between the
    // two frames.
    scene.animateTo(49);
    for (const ExpectedPlace& place : c.places)
        EXPECT_TRUE(near(minus(scene.position(place.index), centre), place.target))
            << "object " << place.index;
}

// Places are 2.5 apart and centred: in LineupX index 0 lies at (0 - 2) * 2.5 = -5. The extra
// thousandth per index sets the pictures slightly apart, and the tolerance of 0.0001 is fine
// enough to check it. WallOf7 has five columns, so index 5 starts the second row at x -5. The
// cylinder has eight per ring, so index 2 is a quarter turn on and index 8 starts the next ring.
// The row names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Arrangement, Formations,
    ::testing::Values(FormationCase { "LineupX", [] { return lineup(0); }, 5,
                          { { 0, { -5, 0, 0 } }, { 1, { -2.5f, 0, -0.001f } }, { 2, { 0, 0, -0.002f } },
                              { 3, { 2.5f, 0, -0.003f } }, { 4, { 5, 0, -0.004f } } } },
        FormationCase {
            "LineupY", [] { return lineup(1); }, 5, { { 0, { 0, -5, 0 } }, { 4, { 0, 5, -0.004f } } } },
        FormationCase {
            "LineupZ", [] { return lineup(2); }, 5, { { 0, { 0, 0, -5 } }, { 4, { -0.004f, 0, 5 } } } },
        FormationCase { "WallOf7", [] { return std::make_unique<QMBehaviorWall>(); }, 7,
            { { 0, { -5, -1.25f, 0 } }, { 4, { 5, -1.25f, -0.004f } }, { 5, { -5, 1.25f, -0.005f } },
                { 6, { -2.5f, 1.25f, -0.006f } } } },
        FormationCase { "Cube2x2Of8", cube2x2, 8,
            { { 0, { -1.25f, -1.25f, 1.25f } }, { 3, { 1.253f, 1.253f, 1.247f } },
                { 4, { -1.246f, -1.246f, -1.254f } }, { 7, { 1.257f, 1.257f, -1.257f } } } },
        FormationCase { "CylinderY", [] { return cylinder(1); }, 16,
            { { 0, { 0, -1.5f, 4 } }, { 2, { 4, -1.5f, 0 } }, { 4, { 0, -1.5f, -4 } },
                { 8, { 0, 1.5f, 4 } } } },
        FormationCase { "CylinderZ", [] { return cylinder(2); }, 16,
            { { 0, { 0, 4, 1.5f } }, { 2, { 4, 0, 1.5f } }, { 10, { 4, 0, -1.5f } } } },
        FormationCase { "CylinderX", [] { return cylinder(0); }, 16,
            { { 0, { -1.5f, 0, 4 } }, { 2, { -1.5f, 4, 0 } } } }),
    [](const ::testing::TestParamInfo<FormationCase>& param) { return param.param.name; });

// Counts used as divisors never divide by zero: anything below one arranges as one.
TEST(ArrangementCounts, BelowOneArrangesAsOne)
{
    for (int count : { 0, -3 }) {
        QMBehaviorWall wall;
        wall.setColumns(count);
        QMBehaviorWall oneColumn;
        oneColumn.setColumns(1);
        QMBehaviorCube cube;
        cube.setColumns(count);
        cube.setRows(count);
        QMBehaviorCube oneByOne;
        oneByOne.setColumns(1);
        oneByOne.setRows(1);
        QMBehaviorCylinder rings;
        rings.setObjectsPerRing(count);
        QMBehaviorCylinder oneEach;
        oneEach.setObjectsPerRing(1);
        // Each pair sets a behavior with the odd count beside one explicitly set to 1.
        const std::pair<QMBehavior*, QMBehavior*> pairs[]
            = { { &wall, &oneColumn }, { &cube, &oneByOne }, { &rings, &oneEach } };
        for (const auto& [odd, one] : pairs) {
            // Both scenes have the same number of pictures and the same length, so any difference
            // in the end places comes from the count.
            BehaviorTrack a(6, *odd, 20);
            BehaviorTrack b(6, *one, 20);
            a.animateTo(19);
            b.animateTo(19);
            for (int i = 0; i < 6; ++i) {
                const QMVector p = a.position(i);
                // Checked before the comparison so that a division by zero is reported as such,
                // with the class name.
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                    << odd->className().toStdString();
                EXPECT_TRUE(near(p, b.position(i))) << odd->className().toStdString() << " count " << count;
            }
        }
    }
    // One column stacks the wall upwards.
    QMBehaviorWall wall;
    wall.setColumns(0);
    // Three rows 2.5 apart lie at -2.5, 0 and 2.5, so the last picture is on top.
    EXPECT_TRUE(near(wall.targetForObject(2, 3), { 0, 2.5f, -0.002f }));
}

// Only the held half of the group moves; the rest joins when the seize level rises and then
// travels from where it is at that moment, on its own remaining time.
TEST(ArrangementSeize, LateObjectsStartWhereTheyAre)
{
    QMBehaviorLineup lineup;
    ASSERT_TRUE(lineup.insertSeizePoint({ 0, 0.5f }, 0));
    // Repeating 0.5 at frame 20 keeps the rise to 1 between frames 20 and 21. Half of ten pictures
    // is five, so 0 to 4 are held until then.
    ASSERT_TRUE(lineup.insertSeizePoint({ 20, 0.5f }, 1));
    ASSERT_TRUE(lineup.insertSeizePoint({ 21, 1 }, 2));
    BehaviorTrack scene(10, lineup, 50);
    const std::vector<QMVector> start = scene.positions();

    scene.animateTo(20);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(near(scene.position(i), start[static_cast<size_t>(i)])) << "object " << i;
    // Tolerance 0 demands that the waiting pictures have not moved at all.
    for (int i = 5; i < 10; ++i)
        EXPECT_TRUE(near(scene.position(i), start[static_cast<size_t>(i)], 0)) << "object " << i;

    // Object 7 joins at frame 21 with 29 frames left: at frame 35 it is 15/29 along, smoothed.
    scene.animateTo(35);
    const QMVector centre = lineup.shapeCentre();
    const QMVector target7 = lineup.targetForObject(7, 10);
    const QMVector s = start[7];
    // Frames 21 to 35 are 15 frames, counting both ends. The lineup keeps its default smooth type,
    // so the 3 must match that default.
    const float p = QMBehavior::squaredSmoothedTime(15.0f / 29.0f, 3);
    const QMVector end { centre.x + target7.x, centre.y + target7.y, centre.z + target7.z };
    EXPECT_TRUE(near(
        scene.position(7), { s.x + p * (end.x - s.x), s.y + p * (end.y - s.y), s.z + p * (end.z - s.z) }));

    // Late pictures have less time but the same last frame, so all ten arrive together.
    scene.animateTo(49);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(near(minus(scene.position(i), centre), lineup.targetForObject(i, 10))) << "object " << i;
}

// Facing closes a tenth of the gap each frame towards the ring plane's outward (2) or inward (1)
// direction; 0 leaves the facing alone.
TEST(ArrangementCylinder, FacingFollowsFaceType)
{
    for (int faceType : { 0, 1, 2 }) {
        QMBehaviorCylinder cylinder;
        cylinder.setAxis(1);
        cylinder.setFaceType(faceType);
        BehaviorTrack scene(8, cylinder, 100);
        // With a tenth of the gap closed per frame, 0.9 to the power 100 leaves under 0.003
        // percent of it.
        scene.animateTo(99);
        const QMVector centre = cylinder.shapeCentre();
        for (int i = 0; i < 8; ++i) {
            QMVector outward = minus(scene.position(i), centre);
            // The ring turns about y, so height is dropped to leave a direction within the ring
            // plane.
            outward.y = 0;
            qmNormalizeVector(outward.data());
            QMVector face = scene.object(i).objectData().faceto;
            if (faceType == 0) {
                EXPECT_TRUE(near(face, { 0, 0, 1 }, 0)) << "object " << i;
                continue;
            }
            // Blending can leave the facing at another length; at unit length the dot product is
            // the cosine of the angle.
            qmNormalizeVector(face.data());
            const float dot = qmDotproduct(face.data(), outward.data());
            // A cosine of 0.99 allows about 8 degrees. Inward facing gives a dot product near -1,
            // hence the sign change.
            EXPECT_GT(faceType == 2 ? dot : -dot, 0.99f) << "face type " << faceType << " object " << i;
        }
    }
}

// A container holds pictures but moves none of them.
TEST(ArrangementContainer, ChangesNoObject)
{
    QMBehaviorLayer container;
    BehaviorTrack scene(6, container, 40);
    scene.model.setLayerTypesForTrack(scene.track, 0b10);
    const std::vector<QMVector> start = scene.positions();
    scene.animateTo(39);
    for (int i = 0; i < scene.count(); ++i) {
        EXPECT_TRUE(near(scene.position(i), start[static_cast<size_t>(i)], 0)) << "object " << i;
        EXPECT_FALSE(scene.object(i).hidden());
    }
}

// The pictures keep moving inside a cube around the centre whose edge shrinks from the start to
// the final size; ones that start outside head in and stay in.
TEST(ArrangementBox, PicturesBounceInsideTheShrinkingCube)
{
    QMBehaviorBox box;
    box.setCentre({ 1, 0, 0 });
    box.setStartSize(10);
    box.setFinalSize(2);
    // A wide lineup first puts the outer pictures well outside the walls.
    BehaviorTrack scene(6, box, 120, 1, 20);
    QMBehaviorLineup spread;
    // Six pictures 6 apart span 30, so the outer ones lie 15 from the middle, while the box starts
    // with a half edge of 5.
    spread.setDistance(6);
    scene.addItem(1, 0, 20, spread);
    const std::vector<std::vector<QMVector>> frames = scene.positionsThrough(139);
    // Proves that a picture really starts outside; otherwise the test could pass without any
    // picture having to head in.
    EXPECT_GT(std::fabs(frames[19][0].x - 1), 10);

    int moving = 0;
    // Checking starts 50 frames after the box does, which gives the outer pictures time to get in.
    for (int t = 70; t < 140; ++t) {
        // The size is asked for in frames relative to the item, which starts at 20. The small
        // addition allows for rounding.
        const float half = box.sizeAtTime(t - 20) * 0.5f + 1e-4f;
        for (int i = 0; i < 6; ++i) {
            const QMVector p = frames[static_cast<size_t>(t)][static_cast<size_t>(i)];
            ASSERT_LE(std::fabs(p.x - 1), half) << "frame " << t << " object " << i;
            ASSERT_LE(std::fabs(p.y), half) << "frame " << t << " object " << i;
            ASSERT_LE(std::fabs(p.z), half) << "frame " << t << " object " << i;
            const QMVector step = minus(p, frames[static_cast<size_t>(t - 1)][static_cast<size_t>(i)]);
            if (qmVectorLength(step.data()) > 1e-3f)
                ++moving;
        }
    }
    EXPECT_FLOAT_EQ(box.sizeAtTime(119), 2);
    EXPECT_FLOAT_EQ(box.sizeAtTime(0), 10);
    // Six pictures over 70 frames make 420 steps, of which more than 378 must be real movement;
    // resting inside the cube is not enough.
    EXPECT_GT(moving, 6 * 70 * 9 / 10);
}

// A ring place is exactly the formula's, also when the objects per ring change between calls
// and places are asked for in any order.
TEST(ArrangementCylinder, PlacesFollowTheRingFormulaAsOptionsChange)
{
    QMBehaviorCylinder cylinder;
    cylinder.setAxis(2);
    const int count = 40;
    // Coming back to 8 after 3 would show a value wrongly kept from an earlier count.
    for (int perRing : { 8, 3, 8, 5 }) {
        cylinder.setObjectsPerRing(perRing);
        for (float radius : { 4.0f, 2.5f }) {
            cylinder.setRadius(radius);
            for (int index : { 12, 0, 5, 12, 39, 1 }) {
                // Index 2 with 8 per ring gives pi/2 + pi/2 = pi, so x is +radius and y is about
                // 0.
                const double theta = std::numbers::pi / 2 + index * 2 * std::numbers::pi / perRing;
                // Rounds up, so a partly filled ring counts: 40 pictures at 3 per ring need 14
                // rings.
                const long long rings = (count + perRing - 1) / perRing;
                const float h
                    = static_cast<float>(static_cast<double>(rings - 1) * 0.5 * cylinder.distance());
                // The whole-number division gives the ring: index 39 at 3 per ring is on ring 13,
                // the last of 14, at -h.
                const QMVector expected { static_cast<float>(-radius * std::cos(theta)),
                    static_cast<float>(radius * std::sin(theta)),
                    h - static_cast<float>(index / perRing) * cylinder.distance() };
                const QMVector place = cylinder.targetForObject(index, count);
                // Compares the bits, not the values, so the expected formula must keep its order
                // of operations and its double-to-float conversions.
                EXPECT_EQ(std::memcmp(&place, &expected, sizeof place), 0)
                    << "index " << index << ", " << perRing << " per ring, radius " << radius;
            }
        }
    }
}
