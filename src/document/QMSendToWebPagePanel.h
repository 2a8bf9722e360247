#pragma once
// The panel of the command "Send Project to Quillmere Web Page": a text view for a short
// description and the buttons Send and Cancel. The desktop window shows it; the command runs it.
#include <QString>

class QMDocument;

class QMSendToWebPagePanel {
public:
    virtual ~QMSendToWebPagePanel() = default;
    // Shows the panel and serves it modally until one of its buttons ends the run: Send calls
    // document.doSendToWebPage(), Cancel document.cancelSendToWebPage(). Then closes it and
    // answers the description as typed.
    virtual QString runModal(QMDocument& document) = 0;
};
