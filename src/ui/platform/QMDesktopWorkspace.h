#pragma once
// Files and links open with the desktop's preferred programs.
#include "foundation/Workspace.h"

class QMDesktopWorkspace : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
};
