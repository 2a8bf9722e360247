#pragma once
// A quick reader for the plain XML form in which the photo program writes its library
// description. The general property-list reader first builds a libplist tree and then converts
// it, which for a library of 100,000 photos takes seconds; this one builds the variant tree in
// one pass. It is deliberately narrow: anything beyond plain dictionaries, arrays, keys, strings,
// integers, reals and booleans (dates, data, CDATA, unknown entities, odd numbers, deep nesting,
// damage of any kind) makes it give up, and the caller hands the bytes to PropertyList instead,
// which has the final word on what the bytes mean.
#include "foundation/Dictionary.h"

#include <QByteArray>
#include <optional>

class QMIPhotoDescriptionReader {
public:
    // The tree of a plain XML property list, or nullopt when the bytes are anything else.
    static std::optional<QVariant> read(const QByteArray& data);

    // The quick reader when it can, else the general one; nullopt when neither can read it.
    static std::optional<QVariant> readAnyForm(const QByteArray& data);
};
