#pragma once
// Option reads shared by the built-in behaviors: a key that is missing, of the wrong kind or a
// text that does not give every value leaves the option as it was.
#include "foundation/Dictionary.h"
#include "foundation/NotificationCenter.h"
#include "geometry/QMCommonMethods.h"

#include <cmath>
#include <limits>
#include <optional>

class QMBehavior;

namespace QMBehaviorOptions {

inline void readInt(const Dictionary& d, const QString& key, int& field)
{
    const std::optional<qint64> v = dict::integer(d, key);
    if (v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max())
        field = static_cast<int>(*v);
}

// A value no float can hold (a damaged file's 1e300, infinity, not a number) keeps the option:
// it would make the project unsavable, and the conversion itself is undefined.
inline void readFloat(const Dictionary& d, const QString& key, float& field)
{
    const std::optional<double> v = dict::real(d, key);
    if (v && std::isfinite(*v) && std::fabs(*v) <= std::numeric_limits<float>::max())
        field = static_cast<float>(*v);
}

inline void readBool(const Dictionary& d, const QString& key, bool& field)
{
    if (const std::optional<bool> v = dict::boolean(d, key))
        field = *v;
}

inline void readVector(const Dictionary& d, const QString& key, QMVector& field)
{
    const std::optional<QString> text = dict::string(d, key);
    QMVector v = field;
    if (text && QM3FloatFromString(*text, &v.x, &v.y, &v.z) == QMStatusOK)
        field = v;
}

inline void readPair(const Dictionary& d, const QString& key, float& a, float& b)
{
    const std::optional<QString> text = dict::string(d, key);
    float x = a;
    float y = b;
    if (text && QM2FloatFromString(*text, &x, &y) == QMStatusOK) {
        a = x;
        b = y;
    }
}

inline QString vectorText(const QMVector& v)
{
    return QMStringFrom3Float(v.x, v.y, v.z);
}

inline void postOptionsDidChange(const QMBehavior* behavior)
{
    behavior->postBehaviorOptionsDidChange();
}

} // namespace QMBehaviorOptions
