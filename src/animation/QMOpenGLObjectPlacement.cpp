// Where an object stands: its world position, facing and corners from its local placement and
// the shape it is in, for one object or several at a time.
#include "animation/QMOpenGLObject.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

QMVector vectorFrom(const float* v)
{
    return QMVector { v[0], v[1], v[2] };
}

void turnAbout(int axis, float degrees, float* v)
{
    qmRotateAndOverwritePoint(qmAxisRotationMatrix(axis, degrees * QMDegreesToRadians), v);
}

// Placement runs for every object of every frame, so it works on packed lanes (x, y, z and one
// unused lane). Lane-wise IEEE operations round exactly like the scalar ones, and every sum
// keeps the order of its scalar form, so the results are the same to the bit.
using Lanes = float __attribute__((vector_size(16)));

Lanes lanesOf(const QMVector& v)
{
    return Lanes { v.x, v.y, v.z, 0.0f };
}
void store(Lanes l, QMVector& v)
{
    v = { l[0], l[1], l[2] };
}
Lanes splat(float x)
{
    return Lanes { x, x, x, x };
}

// A rotation matrix as its three columns.
struct Columns {
    Lanes c0, c1, c2;
};

Columns columnsOf(const float* m)
{
    return { Lanes { m[0], m[4], m[8], 0.0f }, Lanes { m[1], m[5], m[9], 0.0f },
        Lanes { m[2], m[6], m[10], 0.0f } };
}

// qmRotatePoint: each row summed from +0 in column order, all rows at once.
Lanes turned(const Columns& m, Lanes p)
{
    Lanes sum = splat(0.0f) + m.c0 * splat(p[0]);
    sum = sum + m.c1 * splat(p[1]);
    return sum + m.c2 * splat(p[2]);
}

// qmNormalizeVector: the length summed as there, the zero-length line printed the same way.
bool normalized(Lanes& v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) [[unlikely]] {
        const float components[3] = { v[0], v[1], v[2] };
        qmReportZeroLengthVector(components);
        return false;
    }
    v = v / splat(length);
    return true;
}

// qmCrossproduct's three differences.
Lanes cross(Lanes a, Lanes b)
{
    const Lanes a1 = __builtin_shufflevector(a, a, 1, 2, 0, 3);
    const Lanes b1 = __builtin_shufflevector(b, b, 2, 0, 1, 3);
    const Lanes a2 = __builtin_shufflevector(a, a, 2, 0, 1, 3);
    const Lanes b2 = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    return a1 * b1 - a2 * b2;
}

// The forward turn by a shape rotation, as adjustVector does it. Every object of a group has the
// same shape rotation, so the matrices of the last rotation seen are kept (per thread).
class ForwardTurn {
public:
    explicit ForwardTurn(const QMVector& rotation)
    {
        Last& last = lastTurn;
        const uint32_t bits[3] = { std::bit_cast<uint32_t>(rotation.x), std::bit_cast<uint32_t>(rotation.y),
            std::bit_cast<uint32_t>(rotation.z) };
        if (!last.filled || bits[0] != last.bits[0] || bits[1] != last.bits[1] || bits[2] != last.bits[2]) {
            last.count = 0;
            const float angles[3] = { rotation.x, rotation.y, rotation.z };
            for (int axis = 0; axis < 3; ++axis) {
                // A component that is exactly 0 is skipped.
                if (angles[axis] == 0.0f)
                    continue;
                const float* m = qmAxisRotationMatrix(axis, angles[axis] * QMDegreesToRadians);
                for (int row = 0; row < 3; ++row)
                    for (int col = 0; col < 3; ++col)
                        last.spreadRows[last.count][3 * row + col] = splat(m[4 * row + col]);
                last.matrices[last.count++] = columnsOf(m);
            }
            std::memcpy(last.bits, bits, sizeof bits);
            last.filled = true;
        }
        m_matrices = last.matrices;
        m_spreadRows = last.spreadRows;
        m_count = last.count;
    }

    int count() const { return m_count; }
    // Matrix i of count(), row-major as qmAxisRotationMatrix gives it, each of its nine entries
    // spread over four lanes.
    const Lanes* spreadRows(int i) const { return m_spreadRows[i]; }

    // adjustVector(v, rotation, false, centre).
    Lanes apply(Lanes v, Lanes centre) const
    {
        v = v - centre;
        for (int i = 0; i < m_count; ++i)
            v = turned(m_matrices[i], v);
        return v + centre;
    }

private:
    struct Last {
        bool filled;
        uint32_t bits[3];
        int count;
        Columns matrices[3];
        Lanes spreadRows[3][9];
    };
    static thread_local Last lastTurn;

    const Columns* m_matrices = nullptr;
    const Lanes (*m_spreadRows)[9] = nullptr;
    int m_count = 0;
};

thread_local ForwardTurn::Last ForwardTurn::lastTurn {};

// Placing four objects at once: one lane per object. The chain of square roots and divisions
// of one placement is long, and four placements in the lanes of one register share it.
using Pack = float __attribute__((vector_size(16)));
using Mask = int32_t __attribute__((vector_size(16)));
constexpr int kPackSize = 4;

struct VectorPack {
    Pack x, y, z;
};

[[gnu::always_inline]] inline Pack spread(float v)
{
    return Pack { v, v, v, v };
}

// The four lanes widened to double precision, two per register.
using DoublePair = double __attribute__((vector_size(16)));
using FloatPair = float __attribute__((vector_size(8)));

struct DoublePack {
    DoublePair low, high;
};

[[gnu::always_inline]] inline DoublePack operator+(const DoublePack& a, const DoublePack& b)
{
    return { a.low + b.low, a.high + b.high };
}
[[gnu::always_inline]] inline DoublePack operator-(const DoublePack& a, const DoublePack& b)
{
    return { a.low - b.low, a.high - b.high };
}
[[gnu::always_inline]] inline DoublePack operator*(const DoublePack& a, const DoublePack& b)
{
    return { a.low * b.low, a.high * b.high };
}
[[gnu::always_inline]] inline DoublePack operator/(const DoublePack& a, double b)
{
    return { a.low / b, a.high / b };
}

[[gnu::always_inline]] inline DoublePack spreadDouble(double v)
{
    return { DoublePair { v, v }, DoublePair { v, v } };
}

[[gnu::always_inline]] inline DoublePack widened(Pack p)
{
    const FloatPair low = __builtin_shufflevector(p, p, 0, 1);
    const FloatPair high = __builtin_shufflevector(p, p, 2, 3);
    return { __builtin_convertvector(low, DoublePair), __builtin_convertvector(high, DoublePair) };
}

[[gnu::always_inline]] inline Pack narrowed(const DoublePack& p)
{
    const FloatPair low = __builtin_convertvector(p.low, FloatPair);
    const FloatPair high = __builtin_convertvector(p.high, FloatPair);
    return __builtin_shufflevector(low, high, 0, 1, 2, 3);
}

[[gnu::always_inline]] inline Pack squareRoot(Pack p)
{
#if defined(__SSE__)
    return Pack(_mm_sqrt_ps(__m128(p)));
#else
    return Pack { std::sqrt(p[0]), std::sqrt(p[1]), std::sqrt(p[2]), std::sqrt(p[3]) };
#endif
}

[[gnu::always_inline]] inline bool anyLane(Mask mask)
{
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
}

struct Transposed {
    Pack r0, r1, r2, r3;
};

// Rows a, b, c, d become columns.
[[gnu::always_inline]] inline Transposed transposed(Pack a, Pack b, Pack c, Pack d)
{
    const Pack ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Pack cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Pack ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Pack cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    return { __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5), __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7),
        __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5), __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7) };
}

// Four floats of a record from a byte offset.
[[gnu::always_inline]] inline Pack loaded(const QMOpenGLObjectDataType& d, size_t offset)
{
    Pack p;
    std::memcpy(&p, reinterpret_cast<const unsigned char*>(&d) + offset, sizeof p);
    return p;
}

// One vector field of four records; the float after the field is read along and dropped, so
// every gathered field must have one after it in the record.
template <size_t offset> [[gnu::always_inline]] inline VectorPack gathered(QMOpenGLObject* const* objects)
{
    static_assert(offset + sizeof(Pack) <= sizeof(QMOpenGLObjectDataType));
    const Transposed t
        = transposed(loaded(objects[0]->objectData(), offset), loaded(objects[1]->objectData(), offset),
            loaded(objects[2]->objectData(), offset), loaded(objects[3]->objectData(), offset));
    return { t.r0, t.r1, t.r2 };
}

[[gnu::always_inline]] inline void scattered(
    const VectorPack& v, QMOpenGLObject* const* objects, QMVector QMOpenGLObjectDataType::*field)
{
    const Transposed t = transposed(v.x, v.y, v.z, v.z);
    const Pack rows[kPackSize] = { t.r0, t.r1, t.r2, t.r3 };
    for (int i = 0; i < kPackSize; ++i)
        std::memcpy(&(objects[i]->objectData().*field), &rows[i], sizeof(QMVector));
}

// The four corners b1 to b4, which lie next to each other in the record: twelve floats per
// object, written as three blocks of four.
[[gnu::always_inline]] inline void scatteredCorners(const VectorPack (&b)[4], QMOpenGLObject* const* objects)
{
    static_assert(
        offsetof(QMOpenGLObjectDataType, b2) == offsetof(QMOpenGLObjectDataType, b1) + sizeof(QMVector));
    static_assert(
        offsetof(QMOpenGLObjectDataType, b3) == offsetof(QMOpenGLObjectDataType, b2) + sizeof(QMVector));
    static_assert(
        offsetof(QMOpenGLObjectDataType, b4) == offsetof(QMOpenGLObjectDataType, b3) + sizeof(QMVector));
    const Transposed t0 = transposed(b[0].x, b[0].y, b[0].z, b[1].x);
    const Transposed t1 = transposed(b[1].y, b[1].z, b[2].x, b[2].y);
    const Transposed t2 = transposed(b[2].z, b[3].x, b[3].y, b[3].z);
    const Pack blocks[kPackSize][3] = { { t0.r0, t1.r0, t2.r0 }, { t0.r1, t1.r1, t2.r1 },
        { t0.r2, t1.r2, t2.r2 }, { t0.r3, t1.r3, t2.r3 } };
    for (int i = 0; i < kPackSize; ++i)
        std::memcpy(&objects[i]->objectData().b1, blocks[i], sizeof blocks[i]);
}

// qmRotatePoint with one matrix for every lane, its entries spread (row r, column c at 3r + c).
[[gnu::always_inline]] inline VectorPack turnedBy(const Pack* m, const VectorPack& p)
{
    const Pack zero = spread(0.0f);
    return { ((zero + m[0] * p.x) + m[1] * p.y) + m[2] * p.z, ((zero + m[3] * p.x) + m[4] * p.y) + m[5] * p.z,
        ((zero + m[6] * p.x) + m[7] * p.y) + m[8] * p.z };
}

// adjustVector(v, rotation, false, centre) for a rotation that all lanes share, on three
// vectors: position about centre, facing and up about the origin.
[[gnu::always_inline]] inline void turnedForward(const ForwardTurn& turn, VectorPack& position,
    const VectorPack& centre, VectorPack& faceto, VectorPack& up)
{
    const Pack zero = spread(0.0f);
    position = { position.x - centre.x, position.y - centre.y, position.z - centre.z };
    faceto = { faceto.x - zero, faceto.y - zero, faceto.z - zero };
    up = { up.x - zero, up.y - zero, up.z - zero };
    for (int i = 0; i < turn.count(); ++i) {
        position = turnedBy(turn.spreadRows(i), position);
        faceto = turnedBy(turn.spreadRows(i), faceto);
        up = turnedBy(turn.spreadRows(i), up);
    }
    position = { position.x + centre.x, position.y + centre.y, position.z + centre.z };
    faceto = { faceto.x + zero, faceto.y + zero, faceto.z + zero };
    up = { up.x + zero, up.y + zero, up.z + zero };
}

// qmNormalizeVector; lanes of zero length are marked in failed instead of being reported.
[[gnu::always_inline]] inline VectorPack normalized(const VectorPack& v, Mask& failed)
{
    const Pack length = squareRoot(v.x * v.x + v.y * v.y + v.z * v.z);
    failed |= length == 0.0f;
    return { v.x / length, v.y / length, v.z / length };
}

[[gnu::always_inline]] inline VectorPack cross(const VectorPack& a, const VectorPack& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

[[gnu::always_inline]] inline VectorPack scaled(Pack k, const VectorPack& v)
{
    return { k * v.x, k * v.y, k * v.z };
}

// qmCreateRotationMatrixFromCosSin about each lane's own axis: rows r, columns c at 3r + c.
struct MatrixPack {
    Pack m[9];
};

[[gnu::always_inline]] inline MatrixPack rotationMatricesAbout(
    const VectorPack& u, double cosine, double sine)
{
    const DoublePack c = spreadDouble(cosine);
    const DoublePack s = spreadDouble(sine);
    const DoublePack t = spreadDouble(1.0 - cosine);
    const DoublePack x = widened(u.x), y = widened(u.y), z = widened(u.z);
    const DoublePack xs = widened(narrowed(x * s)), ys = widened(narrowed(y * s)),
                     zs = widened(narrowed(z * s));
    const DoublePack xx = widened(u.x * u.x), yy = widened(u.y * u.y), zz = widened(u.z * u.z);
    const DoublePack xy = widened(u.x * u.y), xz = widened(u.x * u.z), yz = widened(u.y * u.z);
    return { { narrowed(xx * t + c), narrowed(xy * t - zs), narrowed(xz * t + ys), narrowed(xy * t + zs),
        narrowed(yy * t + c), narrowed(yz * t - xs), narrowed(xz * t - ys), narrowed(yz * t + xs),
        narrowed(zz * t + c) } };
}

[[gnu::always_inline]] inline VectorPack turnedBy(const MatrixPack& r, const VectorPack& p)
{
    const Pack zero = spread(0.0f);
    const Pack* m = r.m;
    return { ((zero + m[0] * p.x) + m[1] * p.y) + m[2] * p.z, ((zero + m[3] * p.x) + m[4] * p.y) + m[5] * p.z,
        ((zero + m[6] * p.x) + m[7] * p.y) + m[8] * p.z };
}

} // namespace

bool QMOpenGLObject::setPosition(const float* position, const float* faceto, const float* up, float angle)
{
    setPosition(position);
    setFaceto(faceto);
    setUp(up);
    return updatePositionFaceUp();
}

void QMOpenGLObject::adjustVector(float* v, const float* rotation, bool rotateReverse, const float* centre)
{
    // Copied first: rotation or centre may point into v.
    const float r[3] = { rotation[0], rotation[1], rotation[2] };
    const float c[3] = { centre ? centre[0] : 0.0f, centre ? centre[1] : 0.0f, centre ? centre[2] : 0.0f };
    v[0] -= c[0];
    v[1] -= c[1];
    v[2] -= c[2];
    if (!rotateReverse) {
        if (r[0] != 0.0f)
            turnAbout(0, r[0], v);
        if (r[1] != 0.0f)
            turnAbout(1, r[1], v);
        if (r[2] != 0.0f)
            turnAbout(2, r[2], v);
    } else {
        if (r[2] != 0.0f)
            turnAbout(2, -r[2], v);
        if (r[1] != 0.0f)
            turnAbout(1, -r[1], v);
        if (r[0] != 0.0f)
            turnAbout(0, -r[0], v);
    }
    v[0] += c[0];
    v[1] += c[1];
    v[2] += c[2];
}

void QMOpenGLObject::adjustVector(float* v, const float* rotation, const float* centre)
{
    adjustVector(v, rotation, false, centre);
}

void QMOpenGLObject::adjustVectorByShapeTranslation(float* v) const
{
    v[0] += m_data.shapeCentre.x;
    v[1] += m_data.shapeCentre.y;
    v[2] += m_data.shapeCentre.z;
}

void QMOpenGLObject::adjustToNewShapeCentre(const float* centre, const float* rotation, bool useNewRotation)
{
    const QMVector oldCentre = m_data.shapeCentre;
    const QMVector oldRotation = m_data.shapeRotation;
    const QMVector newCentre = vectorFrom(centre);
    const QMVector newRotation = vectorFrom(rotation);
    float* local = m_data.localPosition.data();
    adjustVector(local, oldRotation.data(), false, oldCentre.data());
    if (useNewRotation) {
        adjustVector(local, newRotation.data(), true, newCentre.data());
        adjustVector(m_data.faceto.data(), oldRotation.data(), false);
        adjustVector(m_data.faceto.data(), newRotation.data(), true);
        adjustVector(m_data.up.data(), oldRotation.data(), false);
        adjustVector(m_data.up.data(), newRotation.data(), true);
    } else {
        adjustVector(local, oldRotation.data(), true, newCentre.data());
    }
    m_data.shapeCentre = newCentre;
    m_data.shapeRotation = newRotation;
}

bool QMOpenGLObject::updatePositionFaceUp()
{
    QMOpenGLObjectDataType& d = m_data;
    const ForwardTurn turn(d.shapeRotation);
    const Lanes origin = splat(0.0f);
    store(turn.apply(lanesOf(d.localPosition), lanesOf(d.shapeCentre)), d.position);
    Lanes f = turn.apply(lanesOf(d.faceto), origin);
    store(f, d.rotatedFaceto);

    normalized(f);
    Lanes u = turn.apply(lanesOf(d.up), origin);
    normalized(u);

    Lanes s = cross(f, u);
    if (!normalized(s))
        return false;
    Lanes v = cross(f, s);
    if (!normalized(v))
        return false;

    const float w = d.adjustFactor.width * d.userFactor.width;
    const float k = float(double(w * 2.0f) / 1.4142135623730951);
    float m[16];
    const float axis[3] = { f[0], f[1], f[2] };
    qmCreateRotationMatrixFromCosSin(m, axis, qmMinusQuarterTurnCosSin().c, qmMinusQuarterTurnCosSin().s);
    const Columns quarterTurn = columnsOf(m);
    Lanes b1 = turned(quarterTurn, splat(k) * v);
    Lanes b2 = turned(quarterTurn, splat(k) * s);
    Lanes b3 = turned(quarterTurn, splat(-k) * v);
    Lanes b4 = turned(quarterTurn, splat(-k) * s);

    const float h = d.adjustFactor.height * d.userFactor.height;
    const float ratio = d.texture ? d.texture->heightToWidthRatio() : 0.0f;
    const float e = (h * ratio - 1.0f) * 0.5f;
    const Lanes delta = (b1 - b2) * splat(e);
    store(b1 + delta, d.b1);
    store(b2 - delta, d.b2);
    store(b3 - delta, d.b3);
    store(b4 + delta, d.b4);
    return true;
}

// Defined before its first use: a function cannot become multiversioned after it.
__attribute__((target_clones("avx2", "default"))) bool QMOpenGLObject::updatePositionFaceUpOfPack(
    QMOpenGLObject* const* o)
{
    const QMVector& rotation = o[0]->m_data.shapeRotation;
    for (int i = 1; i < kPackSize; ++i)
        if (std::memcmp(&o[i]->m_data.shapeRotation, &rotation, sizeof rotation) != 0)
            return false;
    const ForwardTurn turn(rotation);

    VectorPack position = gathered<offsetof(QMOpenGLObjectDataType, localPosition)>(o);
    VectorPack rotatedFaceto = gathered<offsetof(QMOpenGLObjectDataType, faceto)>(o);
    VectorPack up = gathered<offsetof(QMOpenGLObjectDataType, up)>(o);
    turnedForward(
        turn, position, gathered<offsetof(QMOpenGLObjectDataType, shapeCentre)>(o), rotatedFaceto, up);

    Mask failed = {};
    const VectorPack f = normalized(rotatedFaceto, failed);
    const VectorPack u = normalized(up, failed);
    const VectorPack s = normalized(cross(f, u), failed);
    const VectorPack v = normalized(cross(f, s), failed);
    if (anyLane(failed))
        return false;

    Pack widthFactor = {}, heightFactor = {}, ratio = {};
    for (int i = 0; i < kPackSize; ++i) {
        const QMOpenGLObjectDataType& d = o[i]->m_data;
        widthFactor[i] = d.adjustFactor.width * d.userFactor.width;
        heightFactor[i] = d.adjustFactor.height * d.userFactor.height;
        ratio[i] = d.texture ? d.texture->heightToWidthRatio() : 0.0f;
    }
    const Pack k = narrowed(widened(widthFactor * 2.0f) / 1.4142135623730951);
    const MatrixPack quarterTurn
        = rotationMatricesAbout(f, qmMinusQuarterTurnCosSin().c, qmMinusQuarterTurnCosSin().s);
    const VectorPack b1 = turnedBy(quarterTurn, scaled(k, v));
    const VectorPack b2 = turnedBy(quarterTurn, scaled(k, s));
    const VectorPack b3 = turnedBy(quarterTurn, scaled(-k, v));
    const VectorPack b4 = turnedBy(quarterTurn, scaled(-k, s));

    const Pack e = (heightFactor * ratio - 1.0f) * 0.5f;
    const VectorPack delta = { (b1.x - b2.x) * e, (b1.y - b2.y) * e, (b1.z - b2.z) * e };
    const VectorPack corners[4] = { { b1.x + delta.x, b1.y + delta.y, b1.z + delta.z },
        { b2.x - delta.x, b2.y - delta.y, b2.z - delta.z },
        { b3.x - delta.x, b3.y - delta.y, b3.z - delta.z },
        { b4.x + delta.x, b4.y + delta.y, b4.z + delta.z } };
    // The sign and payload of a NaN follow operand order, which the compiler may pick
    // differently here than in the one-object code; such results are left to that code.
    Mask nan = {};
    const VectorPack* const results[]
        = { &position, &rotatedFaceto, &corners[0], &corners[1], &corners[2], &corners[3] };
    for (const VectorPack* r : results)
        nan |= (r->x != r->x) | (r->y != r->y) | (r->z != r->z);
    if (anyLane(nan))
        return false;
    scattered(position, o, &QMOpenGLObjectDataType::position);
    scattered(rotatedFaceto, o, &QMOpenGLObjectDataType::rotatedFaceto);
    scatteredCorners(corners, o);
    return true;
}

void QMOpenGLObject::updatePositionFaceUp(std::span<QMOpenGLObject* const> objects)
{
    // A pack that fails (a zero length somewhere, or different shape rotations) is placed in
    // smaller packs or one by one, which also prints the zero-length lines in order.
    auto placePack = [](QMOpenGLObject* const* o) {
        if (!updatePositionFaceUpOfPack(o)) {
            for (int i = 0; i < kPackSize; ++i)
                o[i]->updatePositionFaceUp();
        }
    };
    size_t first = 0;
    if (widePlacementAvailable()) {
        for (; first + 2 * kPackSize <= objects.size(); first += 2 * kPackSize) {
            QMOpenGLObject* const* o = objects.data() + first;
            if (!updatePositionFaceUpOfEight(o)) {
                placePack(o);
                placePack(o + kPackSize);
            }
        }
    }
    for (; first + kPackSize <= objects.size(); first += kPackSize)
        placePack(objects.data() + first);
    for (; first < objects.size(); ++first)
        objects[first]->updatePositionFaceUp();
}
