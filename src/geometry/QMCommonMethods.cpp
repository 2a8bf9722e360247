/*
 * Computes lengths, products and rotations for float vectors, shifts bit sets, and turns float
 * tuples and byte counts into text. Text passes through one printing and one scanning template,
 * which switch the thread to the "C" locale just around the C library call. Rotations start from a
 * double-precision cosine and sine, from which the header's inline code builds the matrix.
 * Matrices about the coordinate axes are kept in a small per-thread cache, so looking them up
 * needs no lock.
 */
#include "geometry/QMCommonMethods.h"

#include "foundation/Log.h"

#include <QByteArray>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <numbers>

namespace {

// Tuple texts and the zero-length line always use a '.' decimal point, whatever the process
// locale says: project files must read the same everywhere.
class CLocaleScope {
public:
    // uselocale changes the calling thread alone and returns the locale it replaces, so other
    // threads keep theirs and nested scopes unwind in order.
    CLocaleScope()
        : m_previous(uselocale(cLocale()))
    {
    }
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale()
    {
        // Created on first use and kept for the life of the process, because any thread may have
        // it selected.
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return locale;
    }
    locale_t m_previous;
};

// Prints into a stack buffer first. snprintf reports the full length even when it had to cut the
// text, so a longer text is printed again into a buffer of the right size. A negative result gives
// a null QString.
template <typename... Values> QString formatted(const char* format, Values... values)
{
    char text[256];
    int n;
    {
        CLocaleScope scope;
        n = std::snprintf(text, sizeof text, format, values...);
    }
    if (n < 0)
        return {};
    // The length leaves out the terminating zero: 255 characters fit in the 256 bytes, 256 do not.
    if (static_cast<size_t>(n) < sizeof text)
        return QString::fromLatin1(text, n);
    // Only huge magnitudes printed with "%f" get here.
    QByteArray big(n + 1, '\0');
    {
        CLocaleScope scope;
        std::snprintf(big.data(), big.size(), format, values...);
    }
    // Drops the byte that held the terminating zero, so it does not become part of the QString.
    big.resize(n);
    return QString::fromLatin1(big);
}

// Success depends on the number of values converted: "{1.5,x}" read as two floats converts one and
// gives QMStatusFailed.
template <typename... Outs> int scanned(const QString& text, const char* format, Outs*... outs)
{
    const QByteArray bytes = text.toUtf8();
    int converted;
    {
        CLocaleScope scope;
        converted = std::sscanf(bytes.constData(), format, outs...);
    }
    return converted == static_cast<int>(sizeof...(Outs)) ? QMStatusOK : QMStatusFailed;
}

// Bits 0 .. index-1.
uint32_t lowMask(int index)
{
    // The range checks keep the shift count between 1 and 29. An index of 3 gives 0b111.
    if (index <= 0)
        return 0;
    if (index >= QMMaxLayers)
        return (1u << QMMaxLayers) - 1;
    return (1u << index) - 1;
}

constexpr uint32_t usedBits = (1u << QMMaxLayers) - 1;

} // namespace

float qmDistanceBetweenPoints(QMVector a, QMVector b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float qmVectorLength(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

float qmNorm2(const float* v)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += v[i] * v[i];
    return std::sqrt(sum);
}

float qmDotproduct(const float* a, const float* b)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += a[i] * b[i];
    return sum;
}

void qmVectorAB(const float* a, const float* b, float* r)
{
    r[0] = b[0] - a[0];
    r[1] = b[1] - a[1];
    r[2] = b[2] - a[2];
}

void qmReportZeroLengthVector(const float* v)
{
    CLocaleScope scope;
    qmPrint("Zero length Vector for v=(%.2f,%.2f,%.2f)\n", double(v[0]), double(v[1]), double(v[2]));
}

int qmNormalizeVector2(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    // Checked before dividing, so a failed call leaves v as it was.
    if (length == 0.0f) {
        CLocaleScope scope;
        qmPrint("Zero length Vector for v=(%.2f,%.2f)\n", double(v[0]), double(v[1]));
        return QMStatusFailed;
    }
    v[0] /= length;
    v[1] /= length;
    return QMStatusOK;
}

// Solves a·b = |a||b|cos(angle), so neither vector has to be normalized. (1,0,0) and (0,2,0) give
// acos(0 / 2), which is pi/2. The result lies between 0 and pi and does not tell the direction of
// the turn.
float qmAngleBetweenVectors2(const float* a, const float* b)
{
    return std::acos(qmDotproduct(a, b) / (qmNorm2(a) * qmNorm2(b)));
}

void qmRotationCosSin(float theta, double* c, double* s)
{
    *c = std::cos(double(theta));
    *s = std::sin(double(theta));
}

const QMCosSin& qmMinusQuarterTurnCosSin()
{
    static const QMCosSin cs = [] {
        // volatile: the values must come from the maths library, as for any other angle.
        volatile float angle = float(-std::numbers::pi / 4.0);
        QMCosSin r {};
        qmRotationCosSin(angle, &r.c, &r.s);
        return r;
    }();
    return cs;
}

void qmCreateRotationMatrix(float* m, const float* u, float theta)
{
    double c;
    double s;
    qmRotationCosSin(theta, &c, &s);
    qmCreateRotationMatrixFromCosSin(m, u, c, s);
}

namespace {

// A few angles per axis: a group's shape rotation, its reverse, and the rotation of the group
// an object is leaving or joining.
constexpr int kAxisCacheEntries = 4;

// Each axis has its own ring of entries, and next is the slot to overwrite. The filled flags are
// needed because angle 0.0 has all-zero bits and would otherwise match an entry that was never
// computed.
struct AxisRotationCache {
    uint32_t angleBits[3][kAxisCacheEntries];
    bool filled[3][kAxisCacheEntries];
    int next[3];
    float matrix[3][kAxisCacheEntries][16];
};

thread_local AxisRotationCache axisRotationCache {};

} // namespace

// The axis must be 0, 1 or 2, as it indexes the arrays unchecked. Comparing bits makes 0.0 and
// -0.0 separate entries, and lets a NaN find its own entry again.
const float* qmAxisRotationMatrix(int axis, float theta)
{
    static constexpr float axes[3][3] = { { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f } };
    AxisRotationCache& cache = axisRotationCache;
    // Keyed by the angle's bits: the matrix is a function of exactly those.
    const uint32_t bits = std::bit_cast<uint32_t>(theta);
    for (int k = 0; k < kAxisCacheEntries; ++k)
        if (cache.filled[axis][k] && cache.angleBits[axis][k] == bits)
            return cache.matrix[axis][k];
    // On a miss the oldest entry goes: a fifth distinct angle on one axis overwrites the first,
    // whose matrix earlier callers may still point to.
    const int k = cache.next[axis];
    cache.next[axis] = (k + 1) % kAxisCacheEntries;
    qmCreateRotationMatrix(cache.matrix[axis][k], axes[axis], theta);
    cache.angleBits[axis][k] = bits;
    cache.filled[axis][k] = true;
    return cache.matrix[axis][k];
}

// Opens a clear position at index by moving the bits from there upwards by one. 0b1011 with index
// 1 keeps 0b1, moves 0b1010 to 0b10100 and returns 0b10101.
uint32_t QMInsertBitInIntAtIndex(uint32_t bits, int index)
{
    const uint32_t keep = bits & lowMask(index);
    const uint32_t moved = (bits & usedBits & ~lowMask(index)) << 1;
    return keep | moved;
}

// Undoes an insertion: the bit at index is dropped and those above it move down. 0b10101 with
// index 1 keeps 0b1, moves 0b10100 to 0b1010 and returns 0b1011.
uint32_t QMRemoveBitInIntAtIndex(uint32_t bits, int index)
{
    const uint32_t keep = bits & lowMask(index);
    const uint32_t moved = (bits & usedBits & ~lowMask(index + 1)) >> 1;
    return keep | moved;
}

QString QMStringFrom2Float(float a, float b)
{
    return formatted("{%f,%f}", double(a), double(b));
}

int QM2FloatFromString(const QString& text, float* a, float* b)
{
    return scanned(text, "{%f,%f}", a, b);
}

QString QMStringFrom3Float(float a, float b, float c)
{
    return formatted("{%f,%f,%f}", double(a), double(b), double(c));
}

int QM3FloatFromString(const QString& text, float* a, float* b, float* c)
{
    return scanned(text, "{%f,%f,%f}", a, b, c);
}

QString QMStringFrom4Float(float a, float b, float c, float d)
{
    return formatted("{%f,%f,%f,%f}", double(a), double(b), double(c), double(d));
}

int QM4FloatFromString(const QString& text, float* a, float* b, float* c, float* d)
{
    return scanned(text, "{%f,%f,%f,%f}", a, b, c, d);
}

// The steps lower the number of decimals as the value grows, keeping about three digits: 1536
// gives "1.50KB", 10240 "10.0KB" and 102400 "100KB". The largest uint32_t rounds up to 2^32 as a
// float, hence "4.00GB".
QString QMFormattedMemoryString(uint32_t bytes)
{
    const float f = float(bytes);
    constexpr float kilo = 1.0f / 1024.0f;
    constexpr float mega = 1.0f / 1048576.0f;
    constexpr float giga = 1.0f / 1073741824.0f;
    if (f >= 1073741824.0f)
        return formatted("%.2fGB", double(f * giga));
    if (f >= 104857600.0f)
        return formatted("%.0fMB", double(f * mega));
    if (f >= 10485760.0f)
        return formatted("%.1fMB", double(f * mega));
    if (f >= 1048576.0f)
        return formatted("%.2fMB", double(f * mega));
    if (f >= 102400.0f)
        return formatted("%.0fKB", double(f * kilo));
    if (f >= 10240.0f)
        return formatted("%.1fKB", double(f * kilo));
    if (f >= 1024.0f)
        return formatted("%.2fKB", double(f * kilo));
    // From 1 to 1023 bytes the text is "1KB", so that only an empty amount reads as zero.
    if (f >= 1.0f)
        return formatted("%.0fKB", 1.0);
    return formatted("%.0fKB", 0.0);
}
