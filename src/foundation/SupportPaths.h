#pragma once
// Where the user's own plug-ins, picture frames and compositions live:
// $XDG_DATA_HOME/Quillmere (default ~/.local/share/Quillmere) and its sub-folders.
#include <QString>
#include <QStringList>

class SupportPaths {
public:
    static QString applicationSupportPath();
    static QString plugInsPath(); // …/Plug-Ins
    static QString framesPath(); // …/Frames
    static QString compositionsPath(); // …/Compositions

    // The same sub-folder ("Plug-Ins", "Frames", "Compositions") in the system-wide data folders
    // ($XDG_DATA_DIRS, default /usr/local/share and /usr/share) where it exists, in their order;
    // the user's own folder is not among them.
    static QStringList systemFolders(const QString& subfolder);

    // Creates the folder and its three sub-folders when missing; false if any cannot be made.
    static bool createSupportFolders();
};
