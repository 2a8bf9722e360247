#pragma once
// Checks run on untrusted property-list bytes before libplist parses them: its parser and its
// free function recurse once per nesting level, and its binary reader copies shared objects, so
// deep or self-multiplying input would exhaust the stack or memory inside the library.
#include <QByteArray>

namespace plistchecks {
// False when dictionaries and arrays could nest deeper than `limit` under any reading of the XML:
// every opening tag counts, also inside comments and text; a closing tag only where the parser
// must take it as one.
bool xmlNestingWithin(const QByteArray& data, int limit);

// False when the binary property list is malformed, holds a reference cycle or a text with a NUL
// character, nests deeper than `limit`, or expands (through shared objects) to more nodes than its size
// justifies.
bool binaryStructureSound(const QByteArray& data, int limit);
} // namespace plistchecks
