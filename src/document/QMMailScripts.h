#pragma once
// The script "MailScripts": its subroutine "createnewmessage" (recipient name, recipient
// address, subject, body, attachment path) opens a new message in the user's mail program with
// `xdg-email`, started with an argument list (no shell). A program that is still running after
// a few seconds (a mail program started in the foreground) is left to run.
#include "document/QMScriptController.h"

QMScriptController::Script qmMailScripts();

// The arguments given to xdg-email for a new message; an empty address leaves the recipient to
// the user, an empty subject or body leaves that out.
QStringList qmMailMessageArguments(const QString& recipientName, const QString& recipientAddress,
    const QString& subject, const QString& body, const QString& attachmentPath);
