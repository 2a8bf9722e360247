// Placing eight objects at once, in the 256-bit registers of processors that have them: the same
// steps as the four-at-a-time placement in QMOpenGLObjectPlacement.cpp, lane for lane, so the results are
// the same to the bit. Only the IEEE operations of the plain formula are used (no fused
// multiply-add, no reciprocal estimates), each in the order of its scalar form.
#include "animation/QMOpenGLObject.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>

#if defined(__x86_64__) || defined(__i386__)
#define QM_WIDE_PLACEMENT 1
#endif

#if QM_WIDE_PLACEMENT

#include <immintrin.h>

namespace {

#define QM_WIDE __attribute__((always_inline, target("avx2"))) inline

constexpr int kLanes = 8;

using Wide = float __attribute__((vector_size(32)));
using WideMask = int32_t __attribute__((vector_size(32)));
using Quad = float __attribute__((vector_size(16)));
using DoubleQuad = double __attribute__((vector_size(32)));

struct WideVector {
    Wide x, y, z;
};

// Eight lanes widened to double precision, four per register.
struct WideDouble {
    DoubleQuad low, high;
};

QM_WIDE Wide spread(float v)
{
    return Wide { v, v, v, v, v, v, v, v };
}

QM_WIDE WideDouble spreadDouble(double v)
{
    return { DoubleQuad { v, v, v, v }, DoubleQuad { v, v, v, v } };
}

QM_WIDE WideDouble add(const WideDouble& a, const WideDouble& b)
{
    return { a.low + b.low, a.high + b.high };
}
QM_WIDE WideDouble subtract(const WideDouble& a, const WideDouble& b)
{
    return { a.low - b.low, a.high - b.high };
}
QM_WIDE WideDouble multiply(const WideDouble& a, const WideDouble& b)
{
    return { a.low * b.low, a.high * b.high };
}

QM_WIDE WideDouble widened(Wide p)
{
    const Quad low = __builtin_shufflevector(p, p, 0, 1, 2, 3);
    const Quad high = __builtin_shufflevector(p, p, 4, 5, 6, 7);
    return { __builtin_convertvector(low, DoubleQuad), __builtin_convertvector(high, DoubleQuad) };
}

QM_WIDE Wide narrowed(const WideDouble& p)
{
    const Quad low = __builtin_convertvector(p.low, Quad);
    const Quad high = __builtin_convertvector(p.high, Quad);
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

QM_WIDE Wide squareRoot(Wide p)
{
    return Wide(_mm256_sqrt_ps(__m256(p)));
}

QM_WIDE bool anyLane(WideMask mask)
{
    return !_mm256_testz_si256(__m256i(mask), __m256i(mask));
}

struct Transposed {
    Quad r0, r1, r2, r3;
};

// Rows a, b, c, d become columns.
QM_WIDE Transposed transposed(Quad a, Quad b, Quad c, Quad d)
{
    const Quad ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Quad cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Quad ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Quad cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    return { __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5), __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7),
        __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5), __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7) };
}

QM_WIDE Wide joined(Quad low, Quad high)
{
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
QM_WIDE Quad lowHalf(Wide w)
{
    return __builtin_shufflevector(w, w, 0, 1, 2, 3);
}
QM_WIDE Quad highHalf(Wide w)
{
    return __builtin_shufflevector(w, w, 4, 5, 6, 7);
}

QM_WIDE Quad loaded(const QMOpenGLObjectDataType& d, size_t offset)
{
    Quad p;
    std::memcpy(&p, reinterpret_cast<const unsigned char*>(&d) + offset, sizeof p);
    return p;
}

// Four floats from a byte offset of eight records, as four lanes of eight: x, y, z of a vector
// field and the float after it.
struct WideQuad {
    Wide x, y, z, next;
};

template <size_t offset> QM_WIDE WideQuad gatheredQuad(QMOpenGLObject* const* o)
{
    static_assert(offset + sizeof(Quad) <= sizeof(QMOpenGLObjectDataType));
    const Transposed a = transposed(loaded(o[0]->objectData(), offset), loaded(o[1]->objectData(), offset),
        loaded(o[2]->objectData(), offset), loaded(o[3]->objectData(), offset));
    const Transposed b = transposed(loaded(o[4]->objectData(), offset), loaded(o[5]->objectData(), offset),
        loaded(o[6]->objectData(), offset), loaded(o[7]->objectData(), offset));
    return { joined(a.r0, b.r0), joined(a.r1, b.r1), joined(a.r2, b.r2), joined(a.r3, b.r3) };
}

template <size_t offset> QM_WIDE WideVector gathered(QMOpenGLObject* const* o)
{
    const WideQuad q = gatheredQuad<offset>(o);
    return { q.x, q.y, q.z };
}

// A vector field of eight records and, in the same 16-byte stores, the float after it, which
// the caller passes back as it was read.
template <size_t offset> QM_WIDE void scattered(const WideVector& v, Wide next, QMOpenGLObject* const* o)
{
    static_assert(offset + sizeof(Quad) <= sizeof(QMOpenGLObjectDataType));
    const Transposed a = transposed(lowHalf(v.x), lowHalf(v.y), lowHalf(v.z), lowHalf(next));
    const Transposed b = transposed(highHalf(v.x), highHalf(v.y), highHalf(v.z), highHalf(next));
    const Quad rows[8] = { a.r0, a.r1, a.r2, a.r3, b.r0, b.r1, b.r2, b.r3 };
#pragma GCC unroll 8
    for (int i = 0; i < kLanes; ++i)
        std::memcpy(reinterpret_cast<unsigned char*>(&o[i]->objectData()) + offset, &rows[i], sizeof(Quad));
}

// The corners b1 to b4 lie next to each other in the record: twelve floats per object, written
// as three blocks of four.
QM_WIDE void scatteredCorners(const WideVector (&b)[4], QMOpenGLObject* const* o)
{
    static_assert(
        offsetof(QMOpenGLObjectDataType, b2) == offsetof(QMOpenGLObjectDataType, b1) + sizeof(QMVector));
    static_assert(
        offsetof(QMOpenGLObjectDataType, b3) == offsetof(QMOpenGLObjectDataType, b2) + sizeof(QMVector));
    static_assert(
        offsetof(QMOpenGLObjectDataType, b4) == offsetof(QMOpenGLObjectDataType, b3) + sizeof(QMVector));
#pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
        Quad q[4][3];
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) {
            q[c][0] = half ? highHalf(b[c].x) : lowHalf(b[c].x);
            q[c][1] = half ? highHalf(b[c].y) : lowHalf(b[c].y);
            q[c][2] = half ? highHalf(b[c].z) : lowHalf(b[c].z);
        }
        const Transposed t0 = transposed(q[0][0], q[0][1], q[0][2], q[1][0]);
        const Transposed t1 = transposed(q[1][1], q[1][2], q[2][0], q[2][1]);
        const Transposed t2 = transposed(q[2][2], q[3][0], q[3][1], q[3][2]);
        const Quad blocks[4][3] = { { t0.r0, t1.r0, t2.r0 }, { t0.r1, t1.r1, t2.r1 }, { t0.r2, t1.r2, t2.r2 },
            { t0.r3, t1.r3, t2.r3 } };
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
            std::memcpy(&o[4 * half + i]->objectData().b1, blocks[i], sizeof blocks[i]);
    }
}

// qmRotatePoint with one matrix for every lane, its entries spread (row r, column c at 3r + c).
QM_WIDE WideVector turnedBy(const Wide* m, const WideVector& p)
{
    const Wide zero = spread(0.0f);
    return { ((zero + m[0] * p.x) + m[1] * p.y) + m[2] * p.z, ((zero + m[3] * p.x) + m[4] * p.y) + m[5] * p.z,
        ((zero + m[6] * p.x) + m[7] * p.y) + m[8] * p.z };
}

// qmNormalizeVector; lanes of zero length are marked in failed instead of being reported.
QM_WIDE WideVector normalized(const WideVector& v, WideMask& failed)
{
    const Wide length = squareRoot(v.x * v.x + v.y * v.y + v.z * v.z);
    failed |= length == 0.0f;
    return { v.x / length, v.y / length, v.z / length };
}

QM_WIDE WideVector cross(const WideVector& a, const WideVector& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

QM_WIDE WideVector scaled(Wide k, const WideVector& v)
{
    return { k * v.x, k * v.y, k * v.z };
}

// M·(−c) from M·c: every product changes sign exactly and so does every partial sum, except that
// a sum of exactly zero is +0 either way (a sum that starts from +0 is never −0), hence "+ 0".
QM_WIDE WideVector turnedOpposite(const WideVector& turned)
{
    const Wide zero = spread(0.0f);
    return { -turned.x + zero, -turned.y + zero, -turned.z + zero };
}

// qmCreateRotationMatrixFromCosSin about each lane's own axis: row r, column c at 3r + c.
struct WideMatrix {
    Wide m[9];
};

QM_WIDE WideMatrix rotationMatricesAbout(const WideVector& u, double cosine, double sine)
{
    const WideDouble c = spreadDouble(cosine);
    const WideDouble s = spreadDouble(sine);
    const WideDouble t = spreadDouble(1.0 - cosine);
    const WideDouble x = widened(u.x), y = widened(u.y), z = widened(u.z);
    const WideDouble xs = widened(narrowed(multiply(x, s))), ys = widened(narrowed(multiply(y, s))),
                     zs = widened(narrowed(multiply(z, s)));
    const WideDouble xx = widened(u.x * u.x), yy = widened(u.y * u.y), zz = widened(u.z * u.z);
    const WideDouble xy = widened(u.x * u.y), xz = widened(u.x * u.z), yz = widened(u.y * u.z);
    return { { narrowed(add(multiply(xx, t), c)), narrowed(subtract(multiply(xy, t), zs)),
        narrowed(add(multiply(xz, t), ys)), narrowed(add(multiply(xy, t), zs)),
        narrowed(add(multiply(yy, t), c)), narrowed(subtract(multiply(yz, t), xs)),
        narrowed(subtract(multiply(xz, t), ys)), narrowed(add(multiply(yz, t), xs)),
        narrowed(add(multiply(zz, t), c)) } };
}

} // namespace

bool QMOpenGLObject::widePlacementAvailable()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

__attribute__((target("avx2"))) bool QMOpenGLObject::updatePositionFaceUpOfEight(QMOpenGLObject* const* o)
{
    const QMVector& rotation = o[0]->m_data.shapeRotation;
    for (int i = 1; i < kLanes; ++i)
        if (std::memcmp(&o[i]->m_data.shapeRotation, &rotation, sizeof rotation) != 0)
            return false;

    // The forward turn by the shared shape rotation, as adjustVector does it: a component that
    // is exactly 0 is skipped.
    Wide turns[3][9];
    int numTurns = 0;
    const float angles[3] = { rotation.x, rotation.y, rotation.z };
    for (int axis = 0; axis < 3; ++axis) {
        if (angles[axis] == 0.0f)
            continue;
        const float* m = qmAxisRotationMatrix(axis, angles[axis] * QMDegreesToRadians);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                turns[numTurns][3 * row + col] = spread(m[4 * row + col]);
        ++numTurns;
    }

    const Wide zero = spread(0.0f);
    const WideVector centre = gathered<offsetof(QMOpenGLObjectDataType, shapeCentre)>(o);
    const WideQuad local = gatheredQuad<offsetof(QMOpenGLObjectDataType, localPosition)>(o);
    WideVector position = { local.x, local.y, local.z };
    WideVector rotatedFaceto = gathered<offsetof(QMOpenGLObjectDataType, faceto)>(o);
    const WideQuad upField = gatheredQuad<offsetof(QMOpenGLObjectDataType, up)>(o);
    WideVector up = { upField.x, upField.y, upField.z };
    position = { position.x - centre.x, position.y - centre.y, position.z - centre.z };
    rotatedFaceto = { rotatedFaceto.x - zero, rotatedFaceto.y - zero, rotatedFaceto.z - zero };
    up = { up.x - zero, up.y - zero, up.z - zero };
    for (int i = 0; i < numTurns; ++i) {
        position = turnedBy(turns[i], position);
        rotatedFaceto = turnedBy(turns[i], rotatedFaceto);
        up = turnedBy(turns[i], up);
    }
    position = { position.x + centre.x, position.y + centre.y, position.z + centre.z };
    rotatedFaceto = { rotatedFaceto.x + zero, rotatedFaceto.y + zero, rotatedFaceto.z + zero };
    up = { up.x + zero, up.y + zero, up.z + zero };

    WideMask failed = {};
    const WideVector f = normalized(rotatedFaceto, failed);
    const WideVector u = normalized(up, failed);
    const WideVector s = normalized(cross(f, u), failed);
    const WideVector v = normalized(cross(f, s), failed);
    if (anyLane(failed))
        return false;

    static_assert(
        offsetof(QMOpenGLObjectDataType, userFactor) == offsetof(QMOpenGLObjectDataType, adjustFactor) + 12);
    static_assert(
        offsetof(QMOpenGLObjectDataType, shapeCentre) == offsetof(QMOpenGLObjectDataType, userFactor) + 12);
    const WideVector adjust = gathered<offsetof(QMOpenGLObjectDataType, adjustFactor)>(o);
    const WideVector user = gathered<offsetof(QMOpenGLObjectDataType, userFactor)>(o);
    const Wide widthFactor = adjust.x * user.x;
    const Wide heightFactor = adjust.y * user.y;
    Wide ratio = {};
#pragma GCC unroll 8
    for (int i = 0; i < kLanes; ++i) {
        const QMObjectTexture* texture = o[i]->m_data.texture;
        ratio[i] = texture ? texture->heightToWidthRatio() : 0.0f;
    }
    const WideDouble twice = widened(widthFactor * 2.0f);
    const WideDouble root2 = spreadDouble(1.4142135623730951);
    const Wide k = narrowed({ twice.low / root2.low, twice.high / root2.high });
    const QMCosSin& quarter = qmMinusQuarterTurnCosSin();
    const WideMatrix quarterTurn = rotationMatricesAbout(f, quarter.c, quarter.s);
    const WideVector b1 = turnedBy(quarterTurn.m, scaled(k, v));
    const WideVector b2 = turnedBy(quarterTurn.m, scaled(k, s));
    const WideVector b3 = turnedOpposite(b1);
    const WideVector b4 = turnedOpposite(b2);

    const Wide e = (heightFactor * ratio - 1.0f) * 0.5f;
    const WideVector delta = { (b1.x - b2.x) * e, (b1.y - b2.y) * e, (b1.z - b2.z) * e };
    const WideVector corners[4] = { { b1.x + delta.x, b1.y + delta.y, b1.z + delta.z },
        { b2.x - delta.x, b2.y - delta.y, b2.z - delta.z },
        { b3.x - delta.x, b3.y - delta.y, b3.z - delta.z },
        { b4.x + delta.x, b4.y + delta.y, b4.z + delta.z } };
    // NaN signs and payloads follow operand order; such results are left to the one-object code.
    WideMask nan = {};
    const WideVector* const results[]
        = { &position, &rotatedFaceto, &corners[0], &corners[1], &corners[2], &corners[3] };
    for (const WideVector* r : results)
        nan |= (r->x != r->x) | (r->y != r->y) | (r->z != r->z);
    if (anyLane(nan))
        return false;
    static_assert(
        offsetof(QMOpenGLObjectDataType, localPosition) == offsetof(QMOpenGLObjectDataType, position) + 12);
    static_assert(
        offsetof(QMOpenGLObjectDataType, up) == offsetof(QMOpenGLObjectDataType, rotatedFaceto) + 12);
    scattered<offsetof(QMOpenGLObjectDataType, position)>(position, local.x, o);
    scattered<offsetof(QMOpenGLObjectDataType, rotatedFaceto)>(rotatedFaceto, upField.x, o);
    scatteredCorners(corners, o);
    return true;
}

#else

bool QMOpenGLObject::widePlacementAvailable()
{
    return false;
}

bool QMOpenGLObject::updatePositionFaceUpOfEight(QMOpenGLObject* const*)
{
    return false;
}

#endif
