#pragma once
// Test workspace: records the addresses it is asked to open and answers as told.
#include "foundation/Workspace.h"

#include <vector>

class RecordingWorkspace : public Workspace {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.push_back(url);
        return answer;
    }

    std::vector<QUrl> opened;
    bool answer = true;
};
