/*
 * Reads typed values out of variants by looking at the stored type first, because QVariant's own
 * conversions would also turn strings into numbers. The keyed readers look the key up once and
 * pass the value either to a converter (numbers and booleans) or to an exact type match (strings,
 * data, dates and nested dictionaries). A missing key and an unsuitable value both end as nullopt,
 * so callers cannot tell them apart.
 */
#include "foundation/Dictionary.h"

#include <cmath>
#include <limits>

namespace dict {
namespace {
// Bool is left out on purpose: the converters that accept it test for it themselves.
bool isIntegerType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isRealType(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Compares type ids exactly and converts nothing, so a QVariantHash does not pass as a dictionary.
template <class T> std::optional<T> typed(const Dictionary& d, const QString& key, QMetaType::Type type)
{
    const auto it = d.constFind(key);
    if (it == d.constEnd() || it->typeId() != type)
        return std::nullopt;
    return it->value<T>();
}
} // namespace

std::optional<qint64> toInteger(const QVariant& v)
{
    // Unsigned 64-bit values come first: above 2^63 - 1 the general signed conversion below would
    // turn them negative, so they read as absent instead.
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
        const quint64 u = v.toULongLong();
        if (u > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (isIntegerType(v))
        return v.toLongLong();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isRealType(v)) {
        const double r = v.toDouble();
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0)
            return std::nullopt;
        // The cast drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. The range
        // test has to precede it, because casting a double that does not fit is undefined
        // behaviour.
        return static_cast<qint64>(r);
    }
    return std::nullopt;
}

std::optional<double> toReal(const QVariant& v)
{
    if (isRealType(v) || isIntegerType(v) || v.typeId() == QMetaType::Bool)
        return v.toDouble();
    return std::nullopt;
}

std::optional<bool> toBoolean(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isIntegerType(v))
        return v.toLongLong() != 0 || v.toULongLong() != 0;
    // NaN compares unequal to zero and therefore reads as true.
    if (isRealType(v))
        return v.toDouble() != 0.0;
    return std::nullopt;
}

std::optional<qint64> integer(const Dictionary& d, const QString& key)
{
    const auto it = d.constFind(key);
    return it == d.constEnd() ? std::nullopt : toInteger(*it);
}

std::optional<double> real(const Dictionary& d, const QString& key)
{
    const auto it = d.constFind(key);
    return it == d.constEnd() ? std::nullopt : toReal(*it);
}

std::optional<bool> boolean(const Dictionary& d, const QString& key)
{
    const auto it = d.constFind(key);
    return it == d.constEnd() ? std::nullopt : toBoolean(*it);
}

std::optional<QString> string(const Dictionary& d, const QString& key)
{
    return typed<QString>(d, key, QMetaType::QString);
}

std::optional<Dictionary> dictionary(const Dictionary& d, const QString& key)
{
    return typed<Dictionary>(d, key, QMetaType::QVariantMap);
}

std::optional<QVariantList> array(const Dictionary& d, const QString& key)
{
    const auto it = d.constFind(key);
    if (it == d.constEnd())
        return std::nullopt;
    if (it->typeId() == QMetaType::QVariantList)
        return it->toList();
    // A string list is accepted too; toList wraps each string in a variant, so callers see one
    // list type.
    if (it->typeId() == QMetaType::QStringList)
        return it->toList();
    return std::nullopt;
}

std::optional<QByteArray> data(const Dictionary& d, const QString& key)
{
    return typed<QByteArray>(d, key, QMetaType::QByteArray);
}

std::optional<QDateTime> date(const Dictionary& d, const QString& key)
{
    return typed<QDateTime>(d, key, QMetaType::QDateTime);
}
} // namespace dict
