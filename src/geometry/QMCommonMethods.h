#pragma once
// Vector arithmetic, rotation matrices, 30-position bit sets and the text forms of float tuples.
// Vectors are three floats passed as a pointer to the first; a QMVector can stand in via &v.x.
// Everything stays in single precision except where a function says otherwise.
#include <QString>

#include <cmath>
#include <cstdint>
#include <type_traits>

// Three floats in the order the functions expect, so &v.x (or v.data()) is a float[3].
struct QMVector {
    float x;
    float y;
    float z;

    float* data() { return &x; }
    const float* data() const { return &x; }
};
static_assert(std::is_standard_layout_v<QMVector> && std::is_trivially_copyable_v<QMVector>);
static_assert(sizeof(QMVector) == 3 * sizeof(float));

// Status results: 0 for success, -1 for failure.
inline constexpr int QMStatusOK = 0;
inline constexpr int QMStatusFailed = -1;

// Degrees to radians, written to the digits every caller uses.
inline constexpr float QMDegreesToRadians = 0.01745329252f;

float qmDistanceBetweenPoints(QMVector a, QMVector b);
float qmVectorLength(const float* v);
float qmNorm2(const float* v);
float qmDotproduct(const float* a, const float* b);
void qmVectorAB(const float* a, const float* b, float* r); // r = b - a
inline void qmCrossproduct(const float* a, const float* b, float* r);
inline int qmNormedCrossproduct(const float* a, const float* b, float* r);
inline int qmNormalizeVector(float* v);
int qmNormalizeVector2(float* v); // v is two floats (x, y)
float qmAngleBetweenVectors2(const float* a, const float* b); // radians; NaN for a zero vector

// m is sixteen floats, row-major; u a unit axis; theta in radians.
void qmCreateRotationMatrix(float* m, const float* u, float theta);
inline void qmRotatePoint(const float* m, const float* p, float* q);
inline void qmRotateAndOverwritePoint(const float* m, float* p);

// The two halves of qmCreateRotationMatrix, for callers that turn by one angle many times:
// cosine and sine of theta (double precision, always from the maths library at run time), and
// the matrix built from them.
void qmRotationCosSin(float theta, double* c, double* s);
// The cosine and sine of the constant -pi/4 turn about an object's facing, computed once on first
// use as for any other angle.
struct QMCosSin {
    double c;
    double s;
};
const QMCosSin& qmMinusQuarterTurnCosSin();
inline void qmCreateRotationMatrixFromCosSin(float* m, const float* u, double c, double s);

// The matrix qmCreateRotationMatrix builds about coordinate axis 0 (x), 1 (y) or 2 (z), kept for
// the last few angles per axis and thread: every object of a group turns by the same shape
// rotation, so the sine and cosine are computed once per angle instead of once per object.
// The pointer stays valid until the next call on the same thread.
const float* qmAxisRotationMatrix(int axis, float theta);

// Per object per frame: inline, with the rare zero-length report kept out of line.
[[gnu::cold]] void qmReportZeroLengthVector(const float* v);

inline void qmCrossproduct(const float* a, const float* b, float* r)
{
    // Computed into locals first so that r may alias a or b.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    r[0] = x;
    r[1] = y;
    r[2] = z;
}

inline int qmNormalizeVector(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) [[unlikely]] {
        qmReportZeroLengthVector(v);
        return QMStatusFailed;
    }
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
    return QMStatusOK;
}

inline int qmNormedCrossproduct(const float* a, const float* b, float* r)
{
    qmCrossproduct(a, b, r);
    return qmNormalizeVector(r);
}

inline void qmCreateRotationMatrixFromCosSin(float* m, const float* u, double c, double s)
{
    const double t = 1.0 - c;
    const float x = u[0];
    const float y = u[1];
    const float z = u[2];
    const float xs = float(x * s);
    const float ys = float(y * s);
    const float zs = float(z * s);
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z;

    m[0] = float(xx * t + c);
    m[1] = float(xy * t - zs);
    m[2] = float(xz * t + ys);
    m[3] = 0.0f;
    m[4] = float(xy * t + zs);
    m[5] = float(yy * t + c);
    m[6] = float(yz * t - xs);
    m[7] = 0.0f;
    m[8] = float(xz * t - ys);
    m[9] = float(yz * t + xs);
    m[10] = float(zz * t + c);
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

inline void qmRotatePoint(const float* m, const float* p, float* q)
{
    float r[3];
    for (int row = 0; row < 3; ++row) {
        float sum = 0.0f;
        for (int col = 0; col < 3; ++col)
            sum += m[4 * row + col] * p[col];
        r[row] = sum;
    }
    q[0] = r[0];
    q[1] = r[1];
    q[2] = r[2];
}

inline void qmRotateAndOverwritePoint(const float* m, float* p)
{
    qmRotatePoint(m, p, p);
}

// A track's layers: its layer bit sets hold this many positions, bits 0 to 29.
inline constexpr int QMMaxLayers = 30;

// Bit k of a set belongs to the item at index k; only bits 0 to QMMaxLayers - 1 are used.
uint32_t QMInsertBitInIntAtIndex(uint32_t bits, int index);
uint32_t QMRemoveBitInIntAtIndex(uint32_t bits, int index);

// "{%f,%f}", "{%f,%f,%f}", "{%f,%f,%f,%f}" and back. Readers return 0 when every value was read;
// values read before a mismatch are stored, the rest keep what they held.
QString QMStringFrom2Float(float a, float b);
int QM2FloatFromString(const QString& text, float* a, float* b);
QString QMStringFrom3Float(float a, float b, float c);
int QM3FloatFromString(const QString& text, float* a, float* b, float* c);
QString QMStringFrom4Float(float a, float b, float c, float d);
int QM4FloatFromString(const QString& text, float* a, float* b, float* c, float* d);

// A byte count for people: "0KB", "1KB", "1.00KB" … "4.00GB".
QString QMFormattedMemoryString(uint32_t bytes);
