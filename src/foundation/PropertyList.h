#pragma once
// Reads XML and binary property lists into a QVariant tree and writes such a tree as an XML
// property list. Dictionaries are written with sorted keys so equal trees give equal bytes.
#include "foundation/Dictionary.h"

#include <QByteArray>
#include <QString>
#include <optional>

class PropertyList {
public:
    enum class Format { Xml, Binary };

    // Containers nested deeper than this are refused: project files and photo-library
    // descriptions never come close, hostile ones would exhaust the stack.
    static constexpr int maxDepth = 512;

    struct ReadResult {
        std::optional<QVariant> value; // absent on failure
        QString error; // why it failed; empty on success
        Format format = Format::Xml;
        bool ok() const { return value.has_value(); }
    };

    static ReadResult read(const QByteArray& data);
    // True when the data begins as a property list does: the binary magic, or an XML
    // declaration followed by the property-list document type or root element. Such data that
    // fails to read is a damaged property list rather than some other kind of file.
    static bool hasPropertyListHeader(const QByteArray& data);
    static ReadResult readFile(const QString& path);

    // Fails (nullopt, with error text) for values a property list cannot hold: invalid
    // variants, other types, dates outside the format's range, nesting beyond maxDepth.
    static std::optional<QByteArray> toXml(const QVariant& root, QString* error = nullptr);

    // Writes atomically: the old file stays untouched unless the whole new one was written.
    static bool writeFile(const QString& path, const QVariant& root, QString* error = nullptr);
};
