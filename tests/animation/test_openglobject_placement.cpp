// Placement must give, bit for bit, what the plain formula gives: every turn a freshly built
// rotation matrix, every normalisation through qmNormalizeVector. The reference below is that
// formula written out; the object's own code (single, four and eight at a time) is compared with it
// by memcmp of the whole record, and by the zero-length lines printed on the way.
#include "SceneFakes.h"
#include "animation/QMOpenGLObject.h"
#include "foundation/Log.h"
#include "geometry/QMCommonMethods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// The sink holds this object's address, so the object must stay in place while it is installed.
// The destructor clears the sink instead of putting back an earlier one, so two captures must not
// overlap; the tests below keep each in its own scope.
class PrintCapture {
public:
    PrintCapture()
    {
        qmSetPrintSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~PrintCapture() { qmSetPrintSink(nullptr); }
    std::vector<std::string> lines;
};

// Turns v in place about x, then y, then z, with angles in degrees. A null centre stands for the
// origin, as used for directions.
void referenceTurn(float* v, const QMVector& rotation, const float* centre)
{
    static constexpr float axes[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    const float angles[3] = { rotation.x, rotation.y, rotation.z };
    const float c[3] = { centre ? centre[0] : 0.0f, centre ? centre[1] : 0.0f, centre ? centre[2] : 0.0f };
    for (int i = 0; i < 3; ++i)
        v[i] -= c[i];
    for (int a = 0; a < 3; ++a) {
        // Minus zero equals zero here, so it is skipped too, while a NaN angle is not and goes
        // through the matrix.
        if (angles[a] == 0.0f)
            continue;
        float m[16];
        qmCreateRotationMatrix(m, axes[a], angles[a] * QMDegreesToRadians);
        qmRotateAndOverwritePoint(m, v);
    }
    // This runs even for a null centre, and that matters to memcmp: adding plus zero turns a minus
    // zero component into plus zero, so skipping it would change bits.
    for (int i = 0; i < 3; ++i)
        v[i] += c[i];
}

// The placement steps as written: turn, normalise, cross, corners, stretch.
bool referencePlacement(QMOpenGLObjectDataType& d)
{
    // Starting again from localPosition, faceto and up keeps repeated placement from adding one
    // turn to another. rotatedFaceto is stored at its turned length; only the copy f is
    // normalised.
    d.position = d.localPosition;
    referenceTurn(d.position.data(), d.shapeRotation, d.shapeCentre.data());
    d.rotatedFaceto = d.faceto;
    referenceTurn(d.rotatedFaceto.data(), d.shapeRotation, nullptr);
    QMVector f = d.rotatedFaceto;
    qmNormalizeVector(f.data());
    QMVector u = d.up;
    referenceTurn(u.data(), d.shapeRotation, nullptr);
    qmNormalizeVector(u.data());
    QMVector s, v;
    // On failure position and rotatedFaceto are already written but the corners keep their old
    // values, and the object's own code has to leave the record in that same state.
    if (qmNormedCrossproduct(f.data(), u.data(), s.data()) != 0)
        return false;
    if (qmNormedCrossproduct(f.data(), s.data(), v.data()) != 0)
        return false;
    const float w = d.adjustFactor.width * d.userFactor.width;
    // k is the distance from centre to corner of a square with half side w: w = 1 gives k of about
    // 1.414 and a side of 2. The division is done in double and rounded once to float, which
    // decides the last bit.
    const float k = float(double(w * 2.0f) / 1.4142135623730951);
    const QMVector c[4] = { { k * v.x, k * v.y, k * v.z }, { k * s.x, k * s.y, k * s.z },
        { -k * v.x, -k * v.y, -k * v.z }, { -k * s.x, -k * s.y, -k * s.z } };
    float m[16];
    // The corners so far lie on the axes v and s, like a diamond. An eighth of a turn about f
    // brings the square's edges parallel to those axes.
    qmCreateRotationMatrix(m, f.data(), float(-std::numbers::pi / 4.0));
    QMVector* b[4] = { &d.b1, &d.b2, &d.b3, &d.b4 };
    for (int i = 0; i < 4; ++i)
        qmRotatePoint(m, c[i].data(), b[i]->data());
    const float h = d.adjustFactor.height * d.userFactor.height;
    const float ratio = d.texture ? d.texture->heightToWidthRatio() : 0.0f;
    // Each end of the edge b1-b2 moves by e times its length, so the edge is scaled by 1 + 2e = h
    // * ratio. With h = 1 and ratio 0.5, e is -0.25 and the edge halves. Without a texture e is
    // -0.5, and b1 and b2 meet at their midpoint.
    const float e = (h * ratio - 1.0f) * 0.5f;
    // Worked out before any corner changes, since all four use it; b4-b3 is the same edge on the
    // other side.
    const QMVector delta = { (d.b1.x - d.b2.x) * e, (d.b1.y - d.b2.y) * e, (d.b1.z - d.b2.z) * e };
    d.b1 = { d.b1.x + delta.x, d.b1.y + delta.y, d.b1.z + delta.z };
    d.b2 = { d.b2.x - delta.x, d.b2.y - delta.y, d.b2.z - delta.z };
    d.b3 = { d.b3.x - delta.x, d.b3.y - delta.y, d.b3.z - delta.z };
    d.b4 = { d.b4.x + delta.x, d.b4.y + delta.y, d.b4.z + delta.z };
    return true;
}

// Objects with varied inputs: signed zeros, zero and parallel directions, turns about one, two
// or three axes, odd sizes and textures. Runs of equal shape rotation, as in a group, alternate
// with runs of mixed ones.
struct Scene {
    // The order of random draws is part of the scene: an added or moved draw changes every later
    // object, and with it the number of zero-length lines the first test counts.
    explicit Scene(int count, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
        std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
        std::uniform_int_distribution<int> pick(0, 9);
        auto component = [&](float value) {
            switch (pick(random)) {
            case 0:
                return 0.0f;
            case 1:
                return -0.0f;
            default:
                return value;
            }
        };
        auto vector = [&] {
            return QMVector { component(coordinate(random)), component(coordinate(random)),
                component(coordinate(random)) };
        };
        QMVector rotation {};
        for (int i = 0; i < count; ++i) {
            auto object = std::make_unique<QMOpenGLObject>(QMObjectTypeSquare, 256.0f, nullptr);
            // Objects 0 to 7 share one rotation, 8 to 15 share another, 16 to 23 each get their
            // own, and then the pattern repeats.
            if (i % 8 == 0 || (i / 8) % 3 == 2)
                rotation = { component(angle(random)), component(angle(random)), component(angle(random)) };
            QMOpenGLObjectDataType& d = object->objectData();
            d.shapeRotation = rotation;
            d.shapeCentre = vector();
            d.localPosition = vector();
            d.faceto = vector();
            // An up opposite to faceto makes the first cross product zero or nearly so, which aims
            // at the failure path without any zero input.
            d.up = pick(random) == 0 ? QMVector { d.faceto.x * -3.0f, d.faceto.y * -3.0f, d.faceto.z * -3.0f }
                                     : vector();
            d.userFactor = { coordinate(random), coordinate(random), 1.0f };
            d.b1 = { 1, 2, 3 }; // kept when placement fails
            object->setTexture(i % 3 == 0 ? nullptr : &textures[i % 3 - 1], nullptr);
            objects.push_back(object.get());
            owned.push_back(std::move(object));
        }
    }

    // The objects are given pointers to these, so they are declared before owned and therefore
    // destroyed after it.
    FakeObjectTexture textures[2] = { FakeObjectTexture(200, 100), FakeObjectTexture(90, 310) };
    std::vector<std::unique_ptr<QMOpenGLObject>> owned;
    std::vector<QMOpenGLObject*> objects;
};

} // namespace

TEST(OpenGLObjectPlacement, SingleAndGroupedPlacementMatchTheFormulaBitForBit)
{
    // 203 is 25 groups of eight and three over, so incomplete groups are met as well.
    Scene scene(203, 7);
    std::vector<QMOpenGLObjectDataType> expected;
    std::vector<bool> placed;
    std::vector<std::string> expectedLines;
    {
        PrintCapture capture;
        for (QMOpenGLObject* object : scene.objects) {
            QMOpenGLObjectDataType d = object->objectData();
            placed.push_back(referencePlacement(d));
            expected.push_back(d);
        }
        expectedLines = capture.lines;
    }
    ASSERT_GE(expectedLines.size(), 5u); // the scene does meet zero-length directions
    // Taken before the first real placement and restored for every offset; otherwise a field the
    // grouped code forgot to write could still hold the right value from an earlier run.
    std::vector<QMOpenGLObjectDataType> start;
    for (QMOpenGLObject* object : scene.objects)
        start.push_back(object->objectData());

    {
        PrintCapture capture;
        for (size_t i = 0; i < scene.objects.size(); ++i) {
            EXPECT_EQ(scene.objects[i]->updatePositionFaceUp(), placed[i]) << i;
            EXPECT_EQ(std::memcmp(&scene.objects[i]->objectData(), &expected[i], sizeof expected[i]), 0) << i;
        }
        EXPECT_EQ(capture.lines, expectedLines);
    }

    // Several at a time, starting at every offset so that each object lands in every lane.
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t i = 0; i < scene.objects.size(); ++i)
            scene.objects[i]->objectData() = start[i];
        PrintCapture capture;
        const std::span<QMOpenGLObject* const> all(scene.objects);
        // Offset 0 passes an empty span, which must do nothing. With offset 3, object 10 is eighth
        // in the second span, where with offset 0 it was third in its group of eight.
        QMOpenGLObject::updatePositionFaceUp(all.first(offset));
        QMOpenGLObject::updatePositionFaceUp(all.subspan(offset));
        for (size_t i = 0; i < scene.objects.size(); ++i)
            EXPECT_EQ(std::memcmp(&scene.objects[i]->objectData(), &expected[i], sizeof expected[i]), 0)
                << "object " << i << ", offset " << offset;
        // Comparing the vectors checks number and order of the lines, so a group must report its
        // failures as one-by-one placement does.
        EXPECT_EQ(capture.lines, expectedLines) << "offset " << offset;
    }
}

// Which NaN an operation returns (its sign and payload) follows operand order, which the
// compiler may choose; so against the formula NaNs only need to be NaNs, while placing several at
// once must still give exactly what placing one by one gives.
TEST(OpenGLObjectPlacement, NonFiniteInputs)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Scene scene(12, 3);
    // Even entries go into faceto, odd ones into localPosition. The 1e30 entry is finite, but its
    // squares exceed the float range when a length is taken.
    const QMVector odd[12] = { { inf, 0, 1 }, { nan, 1, 0 }, { 1, -inf, 2 }, { 0, 0, nan },
        { 1e30f, 1e30f, 1e30f }, { 1e-30f, 0, 1e-30f }, { -inf, inf, 0 }, { 2, 3, 4 }, { 1, 2, 3 },
        { -1, 0, 2 }, { 0.5f, 0.5f, -0.5f }, { 3, -1, 1 } };
    for (size_t i = 0; i < 12; ++i) {
        QMOpenGLObjectDataType& d = scene.objects[i]->objectData();
        d.shapeRotation = { 0, 30, 0 };
        d.up = { 0, 1, 0 };
        (i % 2 == 0 ? d.faceto : d.localPosition) = odd[i];
    }
    // Width enters only through k, so this NaN reaches the corners without touching position or
    // directions.
    scene.objects[9]->objectData().userFactor.width = nan;
    std::vector<QMOpenGLObjectDataType> start, expected;
    PrintCapture capture;
    for (QMOpenGLObject* object : scene.objects) {
        start.push_back(object->objectData());
        QMOpenGLObjectDataType d = object->objectData();
        referencePlacement(d);
        expected.push_back(d);
    }
    std::vector<QMOpenGLObjectDataType> single;
    for (QMOpenGLObject* object : scene.objects) {
        object->updatePositionFaceUp();
        single.push_back(object->objectData());
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        // Reading twelve floats from b1 relies on b1 to b4 lying next to each other in the record,
        // three floats each.
        const float* a = reinterpret_cast<const float*>(&single[i].b1);
        const float* b = reinterpret_cast<const float*>(&expected[i].b1);
        for (int k = 0; k < 12; ++k)
            EXPECT_TRUE(
                std::memcmp(a + k, b + k, sizeof(float)) == 0 || (std::isnan(a[k]) && std::isnan(b[k])))
                << "object " << i << ", corner value " << k;
    }
    for (size_t i = 0; i < expected.size(); ++i)
        scene.objects[i]->objectData() = start[i];
    QMOpenGLObject::updatePositionFaceUp(scene.objects);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::memcmp(&scene.objects[i]->objectData(), &single[i], sizeof single[i]), 0) << i;
}

TEST(OpenGLObjectPlacement, TurningVectorsMatchesFreshMatrices)
{
    // More distinct angles per axis than are remembered, revisited out of order.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> angle(-400.0f, 400.0f);
    std::vector<QMVector> rotations;
    // Every third rotation has no y turn, so the skipped step is covered too.
    for (int i = 0; i < 9; ++i)
        rotations.push_back({ angle(random), i % 3 == 0 ? 0.0f : angle(random), angle(random) });
    std::uniform_int_distribution<size_t> which(0, rotations.size() - 1);
    for (int i = 0; i < 500; ++i) {
        const QMVector rotation = rotations[which(random)];
        const QMVector centre = { angle(random), angle(random), angle(random) };
        // Reverse undoes a turn: negated angles in the order z, y, x. For (30, 0, 90) forward is x
        // by 30 then z by 90, and reverse is z by -90 then x by -30. The centre is subtracted
        // first and added last both ways.
        const bool reverse = i % 2 == 1;
        QMVector v = { angle(random), -0.0f, angle(random) };
        QMVector expected = v;
        expected = { expected.x - centre.x, expected.y - centre.y, expected.z - centre.z };
        static constexpr float axes[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
        const float angles[3] = { rotation.x, rotation.y, rotation.z };
        for (int step = 0; step < 3; ++step) {
            const int a = reverse ? 2 - step : step;
            if (angles[a] == 0.0f)
                continue;
            float m[16];
            qmCreateRotationMatrix(m, axes[a], (reverse ? -angles[a] : angles[a]) * QMDegreesToRadians);
            qmRotateAndOverwritePoint(m, expected.data());
        }
        expected = { expected.x + centre.x, expected.y + centre.y, expected.z + centre.z };
        QMOpenGLObject::adjustVector(v.data(), rotation.data(), reverse, centre.data());
        ASSERT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << i;
    }
}
