#include "animation/QMOpenGLObject.h"

#include "animation/QMInternedString.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

void copy3(const float* from, float* to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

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

// Movie times are 32-bit in the record; durations beyond that are treated as the largest time.
long long clampedDuration(const QMObjectTexture* texture)
{
    if (!texture)
        return 0;
    const long long duration = texture->movieDuration();
    if (duration > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (duration < 0)
        return 0;
    return duration;
}

int32_t clampedStep(long long step)
{
    if (step > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (step < -std::numeric_limits<int32_t>::max())
        return -std::numeric_limits<int32_t>::max();
    return int32_t(step);
}

} // namespace

QMOpenGLObject::QMOpenGLObject()
    : m_data {}
{
    initWithType(QMObjectTypeSquare, 0.0f, nullptr);
}

QMOpenGLObject::QMOpenGLObject(int type, float renderEngineTextureSize, QMObjectView* openGLView)
    : m_data {}
{
    initWithType(type, renderEngineTextureSize, openGLView);
}

void QMOpenGLObject::initWithType(int type, float renderEngineTextureSize, QMObjectView* openGLView)
{
    m_data = QMOpenGLObjectDataType {};
    m_originalTextureOwner.reset();
    m_openGLView = openGLView;
    m_data.originalType = type;
    m_data.type = type;
    m_data.texture = nullptr;
    m_sphereCache = QMSphereCache {};
    m_data.lightNumber = -1;
    m_data.textureData.borderTitle = nullptr;
    m_borderTitleAtTimeZero = nullptr;
    m_data.originalFactor = { 1.0f, 1.0f, 1.0f };
    m_data.adjustFactor = { 1.0f, 1.0f, 1.0f };
    m_data.userFactor = { 1.0f, 1.0f, 1.0f };
    m_data.textureData.renderEngineTextureSize = renderEngineTextureSize;
    m_data.textureData.moviePlaybackDisabled = 0;
    resetOpenGLObjectToTimeZero();
}

void QMOpenGLObject::initWithLightNumber(int lightNumber)
{
    m_data.lightNumber = lightNumber;
}

void QMOpenGLObject::resetOpenGLObjectToTimeZero()
{
    QMOpenGLObjectDataType& d = m_data;
    d.type = d.originalType;
    d.transitionType = QMObjectTypeNone;
    d.transitionProgress = 0.0f;

    d.position = { 0.0f, 0.0f, 0.0f };
    d.localPosition = { 0.0f, 0.0f, 0.0f };
    d.speed = { 0.0f, 0.0f, 0.0f };
    d.faceto = { 0.0f, 0.0f, 1.0f };
    d.up = { 0.0f, 1.0f, 0.0f };
    d.angle = { 0.0f, 0.0f, 0.0f };
    d.alpha = 1.0f;

    d.adjustFactor = d.originalFactor;
    d.userFactor = { 1.0f, 1.0f, 1.0f };

    d.texture = d.originalTexture;
    d.textureData.movieFirstFrame = 0;
    d.textureData.movieTime = 0;
    d.textureData.movieTimeStep = d.originalTexture ? d.originalTexture->movieTimeStep() : 0;
    d.movieEndAction = QMMovieEndActionLoop;

    d.textureData.borderTitle = m_borderTitleAtTimeZero;

    d.camera = m_openGLView ? m_openGLView->defaultCamera() : QMDefaultCamera;

    d.light.enabled = 1;
    d.light.x = 0.0f;
    d.light.y = 0.0f;
    d.light.z = 20.0f;
    d.light.red = 0.0f;
    d.light.green = 0.0f;
    d.light.blue = 0.0f;
    if (d.lightNumber > 0 && m_openGLView)
        m_openGLView->setLight(d.light, d.lightNumber);

    d.seizeLayer = -1;
    d.shapeCentre = { 0.0f, 0.0f, 0.0f };
    d.shapeRotation = { 0.0f, 0.0f, 0.0f };
    d.textureWindow = QMFullTextureWindow;
    d.titleText = nullptr;
    d.titleStyle = nullptr;
    d.captionText = nullptr;
    d.captionStyle = nullptr;

    resetOpenGLObjectForNewAnimationTime();
}

void QMOpenGLObject::getPosition(float* v) const
{
    copy3(m_data.localPosition.data(), v);
}
void QMOpenGLObject::getRotatedPosition(float* v) const
{
    copy3(m_data.position.data(), v);
}
void QMOpenGLObject::setSpeed(const float* v)
{
    copy3(v, m_data.speed.data());
}
void QMOpenGLObject::getSpeed(float* v) const
{
    copy3(m_data.speed.data(), v);
}

void QMOpenGLObject::getFaceto(float* v) const
{
    copy3(m_data.faceto.data(), v);
}
void QMOpenGLObject::setUp(const float* v)
{
    copy3(v, m_data.up.data());
}
void QMOpenGLObject::getUp(float* v) const
{
    copy3(m_data.up.data(), v);
}
void QMOpenGLObject::setAngle(const float* v)
{
    copy3(v, m_data.angle.data());
}
void QMOpenGLObject::getAngle(float* v) const
{
    copy3(m_data.angle.data(), v);
}

void QMOpenGLObject::setTextureSize(const float* v)
{
    m_data.userFactor = { v[0], v[1], v[2] };
}

void QMOpenGLObject::getTextureSize(float* v) const
{
    v[0] = m_data.userFactor.width;
    v[1] = m_data.userFactor.height;
    v[2] = m_data.userFactor.depth;
}

QMVector QMOpenGLObject::shapeCentre() const
{
    return m_data.shapeCentre;
}
QMVector QMOpenGLObject::shapeRotation() const
{
    return m_data.shapeRotation;
}

void QMOpenGLObject::setCameraPosition(const float* v)
{
    m_data.camera.x = v[0];
    m_data.camera.y = v[1];
    m_data.camera.z = v[2];
}

void QMOpenGLObject::getCameraPosition(float* v) const
{
    v[0] = m_data.camera.x;
    v[1] = m_data.camera.y;
    v[2] = m_data.camera.z;
}

void QMOpenGLObject::setCameraAngle(const float* v)
{
    m_data.camera.ax = v[0];
    m_data.camera.ay = v[1];
    m_data.camera.az = v[2];
}

void QMOpenGLObject::getCameraAngle(float* v) const
{
    v[0] = m_data.camera.ax;
    v[1] = m_data.camera.ay;
    v[2] = m_data.camera.az;
}

void QMOpenGLObject::setOriginalFactor(const QMFactor& factor)
{
    m_data.originalFactor = factor;
}
QMFactor QMOpenGLObject::originalFactor() const
{
    return m_data.originalFactor;
}
void QMOpenGLObject::setAdjustFactor(const QMFactor& factor)
{
    m_data.adjustFactor = factor;
}
QMFactor QMOpenGLObject::adjustFactor() const
{
    return m_data.adjustFactor;
}
void QMOpenGLObject::setAlpha(float alpha)
{
    m_data.alpha = alpha;
}
float QMOpenGLObject::alpha() const
{
    return m_data.alpha;
}
void QMOpenGLObject::setTextureType(int type)
{
    m_data.type = type;
}
int QMOpenGLObject::getTextureType() const
{
    return m_data.type;
}
void QMOpenGLObject::setTextureTransitionType(int type)
{
    m_data.transitionType = type;
}
int QMOpenGLObject::getTextureTransitionType() const
{
    return m_data.transitionType;
}
void QMOpenGLObject::setTextureTransitionProgress(float progress)
{
    m_data.transitionProgress = progress;
}
float QMOpenGLObject::getTextureTransitionProgress() const
{
    return m_data.transitionProgress;
}
void QMOpenGLObject::setCameraFovy(float fovy)
{
    m_data.camera.fovy = fovy;
}
float QMOpenGLObject::getCameraFovy() const
{
    return m_data.camera.fovy;
}
void QMOpenGLObject::setLight(const QMLightType& light)
{
    m_data.light = light;
}
QMLightType QMOpenGLObject::light() const
{
    return m_data.light;
}
void QMOpenGLObject::setMovieTimeStep(int step)
{
    m_data.textureData.movieTimeStep = step;
}
int QMOpenGLObject::movieTimeStep() const
{
    return m_data.textureData.movieTimeStep;
}
int QMOpenGLObject::movieTime() const
{
    return m_data.textureData.movieTime;
}
int QMOpenGLObject::movieFirstFrame() const
{
    return m_data.textureData.movieFirstFrame;
}
void QMOpenGLObject::setMovieEndAction(int action)
{
    m_data.movieEndAction = action;
}
int QMOpenGLObject::movieEndAction() const
{
    return m_data.movieEndAction;
}
int QMOpenGLObject::textureTime() const
{
    return m_data.textureTime;
}
int QMOpenGLObject::originalType() const
{
    return m_data.originalType;
}
int QMOpenGLObject::lightNumber() const
{
    return m_data.lightNumber;
}
void QMOpenGLObject::setBorderTitle(const QString& title)
{
    m_data.textureData.borderTitle = qmInternedString(title);
}
const QString* QMOpenGLObject::borderTitle() const
{
    return m_data.textureData.borderTitle;
}
void QMOpenGLObject::setBorderTitleAtTimeZero(const QString& title)
{
    m_borderTitleAtTimeZero = qmInternedString(title);
}
const QString* QMOpenGLObject::borderTitleAtTimeZero() const
{
    return m_borderTitleAtTimeZero;
}
QMObjectTexture* QMOpenGLObject::texture() const
{
    return m_data.texture;
}
QMObjectTexture* QMOpenGLObject::originalTexture() const
{
    return m_data.originalTexture;
}
QMObjectTexturePool* QMOpenGLObject::texturePool() const
{
    return m_data.texturePool;
}
QMObjectView* QMOpenGLObject::openGLView() const
{
    return m_openGLView;
}

void QMOpenGLObject::getCurrentCamera(QMCameraType& camera) const
{
    camera = m_openGLView ? m_openGLView->currentCamera() : m_data.camera;
}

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

void QMOpenGLObject::setOriginalTexture(std::shared_ptr<QMObjectTexture> texture, QMObjectTexturePool* pool)
{
    m_originalTextureOwner = std::move(texture);
    m_data.originalTexture = m_originalTextureOwner.get();
    setTexture(m_data.originalTexture, pool);
}

void QMOpenGLObject::setTexture(QMObjectTexture* texture, QMObjectTexturePool* pool)
{
    m_data.texture = texture;
    m_data.texturePool = pool;
    const float width = texture ? float(texture->textureWidth()) : 0.0f;
    const float height = texture ? float(texture->textureHeight()) : 0.0f;
    m_data.originalFactor.width = width >= height ? 1.0f : width / height;
    m_data.adjustFactor = m_data.originalFactor;
}

void QMOpenGLObject::setMovieTimeToMilliseconds(int milliseconds)
{
    const QMObjectTexture* texture = m_data.texture;
    const long long step = texture ? texture->movieTimeStep() : 0;
    const long long duration = clampedDuration(texture);
    // 64-bit, so a long seek cannot overflow before the cap.
    long long time = (milliseconds / 1000) * step * 25;
    if (time >= duration)
        time = duration;
    if (time < std::numeric_limits<int32_t>::min())
        time = std::numeric_limits<int32_t>::min();
    m_data.textureData.movieTime = int32_t(time);
}

void QMOpenGLObject::advanceMovie(int frame)
{
    QMOpenGLObjectDataType& d = m_data;
    QMTextureDateType& t = d.textureData;
    if (d.texture->mediaType() != QMObjectTextureMediaTypeMovie)
        return;

    const long long step = t.movieTimeStep;
    const long long time = static_cast<long long>(t.movieTime) + step;
    const long long duration = clampedDuration(d.texture);
    const int action = d.movieEndAction;

    // Next or random movie; when the pool has none to offer the current movie starts over.
    auto switchMovie = [&]() {
        QMObjectTexturePool* pool = d.texturePool;
        QMObjectTexture* next = nullptr;
        if (pool)
            next = action == QMMovieEndActionNextMovie ? pool->nextMovieTexture(d.texture)
                                                       : pool->randomMovieTexture(d.texture);
        if (next)
            setTexture(next, pool);
    };

    if (step >= 1) {
        if (time <= duration) {
            t.movieTime = int32_t(time);
            return;
        }
        t.movieFirstFrame = frame;
        switch (action) {
        case QMMovieEndActionLoop:
            t.movieTime = 0;
            break;
        case QMMovieEndActionBounce:
            t.movieTime = int32_t(duration);
            t.movieTimeStep = clampedStep(-step);
            break;
        case QMMovieEndActionNextMovie:
        case QMMovieEndActionRandomMovie:
            switchMovie();
            t.movieTime = 0;
            t.movieTimeStep = clampedStep(std::llabs(step));
            break;
        default:
            t.movieTime = int32_t(duration);
            t.movieTimeStep = 0;
            break;
        }
        return;
    }

    if (time >= 0) {
        t.movieTime = int32_t(time);
        return;
    }
    t.movieFirstFrame = frame;
    switch (action) {
    case QMMovieEndActionLoop:
        t.movieTime = int32_t(duration);
        break;
    case QMMovieEndActionBounce:
        t.movieTime = 0;
        t.movieTimeStep = clampedStep(-step);
        break;
    case QMMovieEndActionNextMovie:
    case QMMovieEndActionRandomMovie:
        switchMovie();
        t.movieTime = int32_t(duration); // the duration of the movie that ended
        t.movieTimeStep = clampedStep(-std::llabs(step));
        break;
    default:
        t.movieTime = 0;
        t.movieTimeStep = 0;
        break;
    }
}

bool QMOpenGLObject::addQuartzRenderer(const QString* path, const Dictionary* attributes, float quartzTime)
{
    if (!path)
        return false; // an empty path would end the list
    QMTextureDateType& t = m_data.textureData;
    for (int i = 0; i < QMMaxQuartzRenderers; ++i) {
        if (t.quartzRenderers[i])
            continue;
        t.quartzRenderers[i] = path;
        t.quartzAttributes[i] = attributes;
        t.quartzTime[i] = double(quartzTime);
        return true;
    }
    return false;
}

int QMOpenGLObject::quartzRendererCount() const
{
    int count = 0;
    while (count < QMMaxQuartzRenderers && m_data.textureData.quartzRenderers[count])
        ++count;
    return count;
}

void QMOpenGLObject::handEnvironmentToView()
{
    if (m_data.type == QMObjectTypeCamera)
        m_openGLView->setCamera(m_data.camera);
    else if (m_data.type == QMObjectTypeLight)
        m_openGLView->setLight(m_data.light, m_data.lightNumber);
}

void QMOpenGLObject::writeOpenGLObjectStatusTo(QByteArray& buffer) const
{
    buffer.append(reinterpret_cast<const char*>(&m_data), qsizetype(sizeof m_data));
}

void QMOpenGLObject::writeOpenGLObjectStatusTo(std::vector<uint8_t>& buffer) const
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&m_data);
    buffer.insert(buffer.end(), bytes, bytes + sizeof m_data);
}

bool QMOpenGLObject::readOpenGLObjectStatusFrom(const QByteArray& buffer)
{
    return readOpenGLObjectStatusFrom(buffer.constData(), size_t(buffer.size()));
}

bool QMOpenGLObject::readOpenGLObjectStatusFrom(const std::vector<uint8_t>& buffer)
{
    return readOpenGLObjectStatusFrom(buffer.data(), buffer.size());
}

bool QMOpenGLObject::readOpenGLObjectStatusFrom(const void* bytes, size_t size)
{
    if (!bytes || size < sizeof m_data)
        return false;
    std::memcpy(&m_data, bytes, sizeof m_data);
    // The owned texture is this object's, whatever the bytes say.
    m_data.originalTexture = m_originalTextureOwner.get();
    return true;
}
