// The command "Send Project to Quillmere Web Page": save first when edited, ask for a
// description, then open a new message with the project attached.
#include "document/QMDocument.h"

#include "document/QMScriptController.h"
#include "document/QMSendToWebPagePanel.h"
#include "foundation/AlertPresenter.h"
#include "foundation/Settings.h"

const QString QMDocument::projectSubmissionAddressKey = QStringLiteral("ProjectSubmissionMailAddress");
const QString QMDocument::projectSubmissionNameKey = QStringLiteral("ProjectSubmissionRecipientName");

// Trimming comes before the test, so a stored name made of blanks counts as unset and gives the
// default.
QString QMDocument::projectSubmissionName()
{
    const QString name = Settings::standardSettings().stringForKey(projectSubmissionNameKey).trimmed();
    return name.isEmpty() ? QStringLiteral("Quillmere") : name;
}

QString QMDocument::webPageMailSubject()
{
    return QStringLiteral("Publish My Quillmere Project");
}

QString QMDocument::webPageMailBody(const QString& description)
{
    // The description goes in with the single arg call, so text such as %2 that the user typed
    // stays as written.
    return QStringLiteral("Hello,\n\nPlease publish the attached project on the Quillmere web page.\n\n"
                          "Project Description:\n%1\n")
        .arg(description);
}

// Each early return here ends the command before a message is opened. The file must be up to date
// on disk first, because the script gets its path and not the document in memory.
void QMDocument::sendProjectToDemoWebPage()
{
    if (m_fileName.isEmpty())
        return;
    // With no alert presenter the choice is 1, the same as Cancel, so nothing is saved without
    // asking.
    if (isDocumentEdited()) {
        AlertPresenter* alerts = m_services.timeline.alertPresenter;
        const int choice = alerts
            ? alerts->showAlert(QStringLiteral("Send Project to Quillmere Web Page"),
                QStringLiteral("You need to save your project first before it can be send. Save now?"),
                { QStringLiteral("Save"), QStringLiteral("Cancel") })
            : 1;
        if (choice != 0)
            return;
        // A failed save would send the old file as if it were this one.
        const bool saved = m_saveHandler ? m_saveHandler() : writeToFile(m_fileName, documentTypeName);
        // The edited state is read again after the save, so a handler that reports success but
        // leaves changes unsaved still stops the command.
        if (!saved || isDocumentEdited())
            return;
    }

    if (!m_sendToWebPagePanel)
        return;
    // The flag must be cleared before the panel runs, as it is the sign to go on. A true left from
    // an earlier run would send the project after a cancel.
    m_sendToWebPage = false;
    const QString description = m_sendToWebPagePanel->runModal(*this);
    if (!m_sendToWebPage)
        return;

    const QString body = webPageMailBody(description);
    std::unique_ptr<QMScriptController> script
        = QMScriptController::initWithScript(QStringLiteral("MailScripts"));
    if (!script)
        return;
    script->callScriptFunction("createnewmessage", projectSubmissionName(),
        Settings::standardSettings().stringForKey(projectSubmissionAddressKey), webPageMailSubject(), body,
        m_fileName);
}
