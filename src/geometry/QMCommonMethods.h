#pragma once
// Vector arithmetic, rotation matrices, 30-position bit sets and the text forms of float tuples.
// Vectors are three floats passed as a pointer to the first; a QMVector can stand in via &v.x.
// Everything stays in single precision except where a function says otherwise.
#include <QString>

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
void qmCrossproduct(const float* a, const float* b, float* r);
int qmNormedCrossproduct(const float* a, const float* b, float* r);
int qmNormalizeVector(float* v);
int qmNormalizeVector2(float* v); // v is two floats (x, y)
float qmAngleBetweenVectors2(const float* a, const float* b); // radians; NaN for a zero vector

// m is sixteen floats, row-major; u a unit axis; theta in radians.
void qmCreateRotationMatrix(float* m, const float* u, float theta);
void qmRotatePoint(const float* m, const float* p, float* q);
void qmRotateAndOverwritePoint(const float* m, float* p);

// Bit k of a set belongs to the item at index k; only bits 0 to 29 are used.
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
