#pragma once
// Property-list values as Qt variants: dictionaries are QVariantMap, arrays QVariantList, strings
// QString, integers qint64, reals double, booleans bool, dates QDateTime, data QByteArray.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

using Dictionary = QVariantMap;

// Typed reads from a dictionary that may come from a damaged file: a value of the wrong kind reads
// as absent, like a missing key. Numbers convert among themselves (a real read as an integer is
// truncated; one that does not fit reads as absent); booleans read as integers 0/1 and integers
// as booleans (non-zero is true). Nothing else converts: a string never reads as a number.
namespace dict {
std::optional<qint64> integer(const Dictionary& d, const QString& key);
std::optional<double> real(const Dictionary& d, const QString& key);
std::optional<bool> boolean(const Dictionary& d, const QString& key);
std::optional<QString> string(const Dictionary& d, const QString& key);
std::optional<Dictionary> dictionary(const Dictionary& d, const QString& key);
std::optional<QVariantList> array(const Dictionary& d, const QString& key);
std::optional<QByteArray> data(const Dictionary& d, const QString& key);
std::optional<QDateTime> date(const Dictionary& d, const QString& key);

// The same conversions for a single value (an array element, a settings value).
std::optional<qint64> toInteger(const QVariant& v);
std::optional<double> toReal(const QVariant& v);
std::optional<bool> toBoolean(const QVariant& v);
} // namespace dict
