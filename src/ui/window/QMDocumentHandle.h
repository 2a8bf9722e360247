#pragma once
// A document as the window holds it: the project and whatever keeps it running (its texture
// pools, its place in the program's session). The program decides how documents are made.
class QMDocument;
class QMSessionDocument;

class QMDocumentHandle {
public:
    virtual ~QMDocumentHandle() = default;
    virtual QMDocument& document() = 0;
    // The session's document when it has one: the inspector and the library need its
    // notifications and pools.
    virtual QMSessionDocument* sessionDocument() { return nullptr; }
};
