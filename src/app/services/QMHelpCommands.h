#pragma once
// The Help and application menu commands that open things: the user's manual chapters, the
// feedback mail, the maker's web library, and the info panel's version line. Addresses are the
// settings "FeedbackAddress" and "WebLibraryAddress" (no built-in values).
#include <QString>
#include <QUrl>

class Settings;
class Workspace;

class QMHelpCommands {
public:
    // "Version %.2f".
    static QString infoPanelVersionText(double version);

    // The folder holding "Chapter 1.pdf" … "Chapter 4.pdf": the resources' "User's Manual", or
    // the one the build made when running from the build tree.
    static QString userManualDirectory();
    // The chapter of a Help menu tag 1 to 4; empty for other tags.
    static QString userManualChapterPath(int tag);
    // Opens the chapter with the desktop's viewer; false when it could not be opened (the caller
    // beeps). Other tags do nothing and answer true.
    static bool showUserManual(int tag, Workspace& workspace);

    // mailto:ADDRESS?subject=Quillmere%20Feedback; empty without an address.
    static QUrl feedbackUrl(const QString& address);
    static bool sendFeedback(Workspace& workspace, const Settings& settings);
    static bool showQuillmereWebLibrary(Workspace& workspace, const Settings& settings);
};
