#pragma once
// Opening files and links with the user's preferred programs.
#include <QUrl>

class Workspace {
public:
    virtual ~Workspace() = default;
    virtual bool openUrl(const QUrl& url) = 0; // false when nothing could open it
};
