#include "geometry/QMCommonMethods.h"

#include "foundation/Log.h"

#include <QByteArray>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

namespace {

// Tuple texts and the zero-length line always use a '.' decimal point, whatever the process
// locale says: project files must read the same everywhere.
class CLocaleScope {
public:
    CLocaleScope() : m_previous(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale()
    {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return locale;
    }
    locale_t m_previous;
};

template <typename... Values>
QString formatted(const char* format, Values... values)
{
    char text[256];
    int n;
    {
        CLocaleScope scope;
        n = std::snprintf(text, sizeof text, format, values...);
    }
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof text)
        return QString::fromLatin1(text, n);
    // Only huge magnitudes printed with "%f" get here.
    QByteArray big(n + 1, '\0');
    {
        CLocaleScope scope;
        std::snprintf(big.data(), big.size(), format, values...);
    }
    big.resize(n);
    return QString::fromLatin1(big);
}

template <typename... Outs>
int scanned(const QString& text, const char* format, Outs*... outs)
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
    if (index <= 0)
        return 0;
    if (index >= 30)
        return (1u << 30) - 1;
    return (1u << index) - 1;
}

constexpr uint32_t usedBits = (1u << 30) - 1;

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

void qmCrossproduct(const float* a, const float* b, float* r)
{
    // Computed into locals first so that r may alias a or b.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    r[0] = x;
    r[1] = y;
    r[2] = z;
}

int qmNormedCrossproduct(const float* a, const float* b, float* r)
{
    qmCrossproduct(a, b, r);
    return qmNormalizeVector(r);
}

int qmNormalizeVector(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) {
        CLocaleScope scope;
        qmPrint("Zero length Vector for v=(%.2f,%.2f,%.2f)\n", double(v[0]), double(v[1]), double(v[2]));
        return QMStatusFailed;
    }
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
    return QMStatusOK;
}

int qmNormalizeVector2(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (length == 0.0f) {
        CLocaleScope scope;
        qmPrint("Zero length Vector for v=(%.2f,%.2f)\n", double(v[0]), double(v[1]));
        return QMStatusFailed;
    }
    v[0] /= length;
    v[1] /= length;
    return QMStatusOK;
}

float qmAngleBetweenVectors2(const float* a, const float* b)
{
    return std::acos(qmDotproduct(a, b) / (qmNorm2(a) * qmNorm2(b)));
}

void qmCreateRotationMatrix(float* m, const float* u, float theta)
{
    const double c = std::cos(double(theta));
    const double s = std::sin(double(theta));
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

void qmRotatePoint(const float* m, const float* p, float* q)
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

void qmRotateAndOverwritePoint(const float* m, float* p)
{
    qmRotatePoint(m, p, p);
}

uint32_t QMInsertBitInIntAtIndex(uint32_t bits, int index)
{
    const uint32_t keep = bits & lowMask(index);
    const uint32_t moved = (bits & usedBits & ~lowMask(index)) << 1;
    return keep | moved;
}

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
    if (f >= 1.0f)
        return formatted("%.0fKB", 1.0);
    return formatted("%.0fKB", 0.0);
}
