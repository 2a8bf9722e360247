#pragma once
// Property-list values as Qt variants: dictionaries are QVariantMap, arrays QVariantList, strings
// QString, integers qint64, reals double, booleans bool, dates QDateTime, data QByteArray.
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

using Dictionary = QVariantMap;
