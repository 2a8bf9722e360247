#pragma once
// A process-wide, grow-only table of texts. A record can hold the returned pointer across any
// number of byte copies, because an interned text is never moved or freed.
#include <QString>

// The table's copy of text; nullptr for a null text. Equal texts give the same pointer. Only the
// first sight of a text allocates.
const QString* qmInternedString(const QString& text);
