#pragma once
// Where the user's own plug-ins, picture frames and compositions live:
// $XDG_DATA_HOME/Quillmere (default ~/.local/share/Quillmere) and its sub-folders.
#include <QString>

class SupportPaths {
public:
    static QString applicationSupportPath();
    static QString plugInsPath(); // …/Plug-Ins
    static QString framesPath(); // …/Frames
    static QString compositionsPath(); // …/Compositions

    // Creates the folder and its three sub-folders when missing; false if any cannot be made.
    static bool createSupportFolders();
};
