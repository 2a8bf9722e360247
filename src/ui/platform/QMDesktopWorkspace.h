#pragma once
// Opens files and links with the desktop's preferred programs (a PDF viewer for the manual, the
// mail program for mailto: links, the browser for web addresses).
#include "foundation/Workspace.h"

class QMDesktopWorkspace : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
};
