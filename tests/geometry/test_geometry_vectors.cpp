/*
 * Checks the vector helpers and rotation matrices on plain float arrays against results worked out
 * by hand. Operations that can fail return 0 or -1 and print a line, which the tests catch by
 * installing their own print sink. The rotation tests build a 16-float matrix first and then apply
 * it to points. The last test compares cached axis matrices with freshly built ones.
 */
#include "foundation/Log.h"
#include "geometry/QMCommonMethods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The sink holds a pointer to this object, so the destructor has to uninstall it before the lines
// are destroyed. Keep the object alive for as long as printing should be captured.
class PrintCapture {
public:
    PrintCapture()
    {
        qmSetPrintSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~PrintCapture() { qmSetPrintSink(nullptr); }
    std::vector<std::string> lines;
};

// A tolerance of 0 demands equal values, which suits results computed from small whole numbers
// without rounding.
void expectNear3(const float* actual, QMVector expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual[0], expected.x, tolerance);
    EXPECT_NEAR(actual[1], expected.y, tolerance);
    EXPECT_NEAR(actual[2], expected.z, tolerance);
}

} // namespace

TEST(GeometryVectors, NormalizeZeroVectorPrintsLineAndKeepsVector)
{
    PrintCapture capture;
    QMVector v { 0.0f, 0.0f, 0.0f };
    // A zero vector has no direction. It is reported and left as it was, where a division by its
    // length would have filled it with NaN.
    EXPECT_EQ(qmNormalizeVector(&v.x), -1);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    float flat[2] = { 0.0f, 0.0f };
    EXPECT_EQ(qmNormalizeVector2(flat), -1);
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[0], "Zero length Vector for v=(0.00,0.00,0.00)\n");
    EXPECT_EQ(capture.lines[1], "Zero length Vector for v=(0.00,0.00)\n");
}

TEST(GeometryVectors, NormalizeDividesByLength)
{
    PrintCapture capture;
    QMVector v { 3.0f, 0.0f, 4.0f };
    EXPECT_EQ(qmNormalizeVector(v.data()), 0);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    float flat[2] = { -3.0f, 4.0f };
    EXPECT_EQ(qmNormalizeVector2(flat), 0);
    EXPECT_FLOAT_EQ(flat[0], -0.6f);
    EXPECT_FLOAT_EQ(flat[1], 0.8f);
    // Success must stay silent; only the zero-length case prints.
    EXPECT_TRUE(capture.lines.empty());
}

TEST(GeometryVectors, LengthsProductsAndDifferences)
{
    const QMVector a { 1.0f, 2.0f, 3.0f };
    const QMVector b { 4.0f, 6.0f, 15.0f };
    // The differences are 3, 4 and 12, and 9 + 16 + 144 = 169, whose root is 13.
    EXPECT_FLOAT_EQ(qmDistanceBetweenPoints(a, b), 13.0f);
    const QMVector v { 3.0f, 4.0f, 12.0f };
    EXPECT_FLOAT_EQ(qmVectorLength(v.data()), 13.0f);
    // Returns the length itself, 13, and not the squared length 169.
    EXPECT_FLOAT_EQ(qmNorm2(v.data()), 13.0f);
    EXPECT_FLOAT_EQ(qmDotproduct(a.data(), b.data()), 4.0f + 12.0f + 45.0f);

    QMVector r {};
    // The result is b minus a, the way from the first point to the second; swapped arguments would
    // flip the signs.
    qmVectorAB(a.data(), b.data(), r.data());
    expectNear3(r.data(), { 3.0f, 4.0f, 12.0f }, 0.0f);

    const QMVector x { 1.0f, 0.0f, 0.0f };
    const QMVector y { 0.0f, 1.0f, 0.0f };
    qmCrossproduct(x.data(), y.data(), r.data());
    expectNear3(r.data(), { 0.0f, 0.0f, 1.0f }, 0.0f);
    // Works out to (12, -3, -2). Three different nonzero components reveal swapped terms that the
    // unit axes above could hide.
    qmCrossproduct(a.data(), b.data(), r.data());
    expectNear3(r.data(),
        { 2.0f * 15.0f - 3.0f * 6.0f, 3.0f * 4.0f - 1.0f * 15.0f, 1.0f * 6.0f - 2.0f * 4.0f }, 0.0f);

    const QMVector twiceY { 0.0f, 2.0f, 0.0f };
    const QMVector threeX { 3.0f, 0.0f, 0.0f };
    // The plain product would be (0, 0, 6), so this shows that the result is scaled to length 1.
    EXPECT_EQ(qmNormedCrossproduct(threeX.data(), twiceY.data(), r.data()), 0);
    expectNear3(r.data(), { 0.0f, 0.0f, 1.0f });
}

TEST(GeometryVectors, NormedCrossproductOfParallelVectorsFails)
{
    PrintCapture capture;
    const QMVector a { 1.0f, 2.0f, 3.0f };
    const QMVector b { 2.0f, 4.0f, 6.0f };
    // Filled with nines so the check can tell that a failing call still writes its zero product to
    // the output.
    QMVector r { 9.0f, 9.0f, 9.0f };
    EXPECT_EQ(qmNormedCrossproduct(a.data(), b.data(), r.data()), -1);
    expectNear3(r.data(), { 0.0f, 0.0f, 0.0f }, 0.0f);
    EXPECT_EQ(capture.lines.size(), 1u);
}

TEST(GeometryVectors, AngleBetweenVectors)
{
    const QMVector x { 2.0f, 0.0f, 0.0f };
    const QMVector y { 0.0f, 5.0f, 0.0f };
    const QMVector diagonal { 1.0f, 1.0f, 0.0f };
    const QMVector zero { 0.0f, 0.0f, 0.0f };
    // Lengths 2 and 5 do not matter, since the angle depends on direction alone.
    EXPECT_NEAR(qmAngleBetweenVectors2(x.data(), y.data()), std::numbers::pi_v<float> / 2, 1e-6f);
    EXPECT_NEAR(qmAngleBetweenVectors2(x.data(), diagonal.data()), std::numbers::pi_v<float> / 4, 1e-6f);
    // No angle exists with a zero vector. The answer is NaN and not an error code, so callers must
    // test for it.
    EXPECT_TRUE(std::isnan(qmAngleBetweenVectors2(x.data(), zero.data())));
}

struct RotationCase {
    QMVector axis;
    float theta;
    QMVector point;
    QMVector expected;
};

TEST(GeometryRotation, QuarterTurnsAreRightHanded)
{
    const float quarter = std::numbers::pi_v<float> / 2;
    const RotationCase cases[] = {
        { { 0, 1, 0 }, quarter, { 1, 0, 0 }, { 0, 0, -1 } },
        { { 0, 1, 0 }, quarter, { 0, 0, 1 }, { 1, 0, 0 } },
        { { 1, 0, 0 }, quarter, { 0, 1, 0 }, { 0, 0, 1 } },
        { { 0, 0, 1 }, quarter, { 1, 0, 0 }, { 0, 1, 0 } },
        { { 0, 0, 1 }, -quarter, { 1, 0, 0 }, { 0, -1, 0 } },
        { { 0, 0, 1 }, std::numbers::pi_v<float>, { 1, 2, 3 }, { -1, -2, 3 } },
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "axis " << c.axis.x << c.axis.y << c.axis.z << " theta " << c.theta);
        float m[16];
        qmCreateRotationMatrix(m, c.axis.data(), c.theta);
        QMVector q {};
        qmRotatePoint(m, c.point.data(), q.data());
        expectNear3(q.data(), c.expected, 1e-6f);
        // The fourth row and column must hold no translation, and the corner at index 15 must be
        // 1.
        for (int i : { 3, 7, 11, 12, 13, 14 })
            EXPECT_EQ(m[i], 0.0f) << i;
        EXPECT_EQ(m[15], 1.0f);
    }
}

TEST(GeometryRotation, ZeroAngleGivesIdentity)
{
    // Makes the diagonal axis a unit vector; the other axes in the list have length 1 as well.
    const float s = std::sqrt(1.0f / 3.0f);
    const QMVector axes[] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { s, s, s }, { 0.6f, 0.0f, -0.8f } };
    for (const QMVector& axis : axes) {
        float m[16];
        qmCreateRotationMatrix(m, axis.data(), 0.0f);
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, whichever way rows and
        // columns are stored.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "index " << i;
    }
}

TEST(GeometryRotation, OverwritingFormMatchesCopyingForm)
{
    const QMVector axis { 0.0f, 0.6f, 0.8f };
    float m[16];
    qmCreateRotationMatrix(m, axis.data(), 0.7f);
    const QMVector p { 1.5f, -2.0f, 0.25f };
    QMVector q {};
    qmRotatePoint(m, p.data(), q.data());
    // Overwriting must compute all three results from the old coordinates. Storing x before y and
    // z are worked out would give different values here.
    QMVector inPlace = p;
    qmRotateAndOverwritePoint(m, inPlace.data());
    EXPECT_EQ(inPlace.x, q.x);
    EXPECT_EQ(inPlace.y, q.y);
    EXPECT_EQ(inPlace.z, q.z);
    // A rotation keeps lengths and leaves the axis fixed.
    EXPECT_NEAR(qmVectorLength(q.data()), qmVectorLength(p.data()), 1e-5f);
    QMVector onAxis = axis;
    qmRotateAndOverwritePoint(m, onAxis.data());
    expectNear3(onAxis.data(), axis, 1e-6f);
}

TEST(GeometryRotation, TranslationColumnIsIgnored)
{
    float m[16];
    const QMVector axis { 1.0f, 0.0f, 0.0f };
    qmCreateRotationMatrix(m, axis.data(), 0.0f);
    // Both places where a translation could sit are filled, and the corner is no longer 1. The
    // point must come back unchanged, so only the 3 x 3 part may be used.
    m[3] = m[7] = m[11] = 5.0f;
    m[12] = m[13] = m[14] = m[15] = 7.0f;
    QMVector p { 1.0f, 2.0f, 3.0f };
    qmRotateAndOverwritePoint(m, p.data());
    expectNear3(p.data(), { 1.0f, 2.0f, 3.0f }, 0.0f);
}

TEST(GeometryVectors, AxisMatricesAreThoseOfTheBuilderWhateverWasAskedBefore)
{
    static constexpr float axes[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    // More angles than are kept per axis, asked in an order that reuses, evicts and asks again.
    const float angles[]
        = { 0.0f, -0.0f, 0.5f, -0.5f, 1.0e-7f, 3.0f, 0.5f, 1000.0f, -2.25f, 3.0f, 0.5f, 7.0f, 0.0f };
    // The second round starts with whatever the first one left in the cache, so the order of
    // requests differs from a cold start.
    for (int round = 0; round < 2; ++round) {
        for (float angle : angles) {
            for (int axis = 0; axis < 3; ++axis) {
                float expected[16];
                qmCreateRotationMatrix(expected, axes[axis], angle);
                const float* cached = qmAxisRotationMatrix(axis, angle);
                // Comparing bytes tells 0.0 from -0.0, which == does not. A matrix kept for angle
                // 0.0 must not be handed out for -0.0 if the builder gives different signs. The
                // pointer is used at once, before another request could replace its entry.
                EXPECT_EQ(std::memcmp(cached, expected, sizeof expected), 0)
                    << "axis " << axis << ", angle " << angle;
            }
        }
    }
}
