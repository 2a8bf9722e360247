#pragma once
// A window's document as the desktop program hands it over: one of the test's session.
#include "document/QMSession.h"
#include "ui/window/QMDocumentHandle.h"

#include <memory>

class SessionHandle : public QMDocumentHandle {
public:
    explicit SessionHandle(std::unique_ptr<QMSessionDocument> d)
        : m_document(std::move(d))
    {
    }
    QMDocument& document() override { return m_document->document(); }
    QMSessionDocument* sessionDocument() override { return m_document.get(); }

private:
    std::unique_ptr<QMSessionDocument> m_document;
};
