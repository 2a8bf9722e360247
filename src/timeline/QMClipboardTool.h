#pragma once
// Copy, cut and paste of one item in its file form, on the document's pasteboard. A pasted
// animation lands at the playhead on the selected row; pasted media replace the track's media.
#include "timeline/QMTimeLineTool.h"

#include <memory>

class QMAnimationGroup;

class QMClipboardTool : public QMTimeLineTool {
public:
    using QMTimeLineTool::QMTimeLineTool;

    void copy();
    void cut();
    void paste();
    bool canCopy() const;
    bool canPaste() const;

private:
    QMAnimationGroup* pasteBehaviorItem(std::shared_ptr<QMAnimationGroup> item, int track, int layer);
    void refusePaste(const QString& title, const QString& message);
};
