/*
 * Opens the manual's chapters, a feedback mail and a web page by working out a URL and handing it
 * to the Workspace. The manual path and the mail URL come from functions that can be called alone;
 * the commands add the check and the opening, and report the outcome as a bool. No state is kept:
 * addresses are read from the settings at each call.
 */
#include "app/services/QMHelpCommands.h"

#include "foundation/Settings.h"
#include "foundation/Workspace.h"
#include "media/QMResources.h"

#include <QFileInfo>

QString QMHelpCommands::infoPanelVersionText(double version)
{
    return QStringLiteral("Version %1").arg(version, 0, 'f', 2);
}

QString QMHelpCommands::userManualDirectory()
{
    const QString installed = qmResourcePath(QStringLiteral("User's Manual"));
    if (QFileInfo(installed).isDir())
        return installed;
#ifdef QM_BUILD_MANUAL_DIR
    // Used only when the resource folder is absent. Without this macro the absent folder's path is
    // returned, and showUserManual() finds no file there.
    return QStringLiteral(QM_BUILD_MANUAL_DIR);
#else
    return installed;
#endif
}

QString QMHelpCommands::userManualChapterPath(int tag)
{
    if (tag < 1 || tag > 4)
        return {};
    return userManualDirectory() + QStringLiteral("/Chapter %1.pdf").arg(tag);
}

bool QMHelpCommands::showUserManual(int tag, Workspace& workspace)
{
    // An empty path means a tag outside 1 to 4, not a missing chapter, so it is not reported as a
    // failure.
    const QString path = userManualChapterPath(tag);
    if (path.isEmpty())
        return true;
    if (!QFileInfo(path).isFile())
        return false;
    return workspace.openUrl(QUrl::fromLocalFile(path));
}

QUrl QMHelpCommands::feedbackUrl(const QString& address)
{
    QString mailbox = address.trimmed();
    if (mailbox.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        mailbox = mailbox.mid(7);
    // Anything after the mailbox would add headers of its own to the message.
    mailbox = mailbox.section(QLatin1Char('?'), 0, 0);
    if (mailbox.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mailbox);
    // Strict mode takes the text as already encoded, so %20 stays as written.
    url.setQuery(QStringLiteral("subject=Quillmere%20Feedback"), QUrl::StrictMode);
    return url;
}

bool QMHelpCommands::sendFeedback(Workspace& workspace, const Settings& settings)
{
    const QUrl url = feedbackUrl(settings.stringForKey(QStringLiteral("FeedbackAddress")));
    return url.isValid() && !url.isEmpty() && workspace.openUrl(url);
}

bool QMHelpCommands::showQuillmereWebLibrary(Workspace& workspace, const Settings& settings)
{
    const QUrl url
        = QUrl::fromUserInput(settings.stringForKey(QStringLiteral("WebLibraryAddress")).trimmed());
    return url.isValid() && !url.isEmpty() && workspace.openUrl(url);
}
