// Pointing a track's files somewhere else without taking its item off the timeline: a list of
// files that still fails to load keeps the item (and its place in the project), as opening does.
#include "timeline/QMTimeLineController.h"

#include "foundation/UndoManager.h"
#include "show/QMLeftTimeLineView.h"

bool QMTimeLineController::replaceMediaFilenames(QMAnimationGroup* item, const QStringList& filenames)
{
    const std::shared_ptr<QMAnimationGroup> shared = sharedItem(item);
    if (!shared || shared->animationType() != QMItemTypeFiles || shared->mediaFilenames() == filenames)
        return false;
    const QStringList previous = shared->mediaFilenames();
    if (UndoManager* undo = m_services.undoManager)
        undo->registerUndo(this, [this, shared, previous] { replaceMediaFilenames(shared.get(), previous); });
    invalidateTrack(shared->track(), 0);
    shared->itemWillBeRemovedFromTimeline(*this);
    shared->setMediaFilenames(filenames);
    shared->itemWasAddedToTimeline(*this);
    m_leftTimeLineView->hideObjectsInHiddenTracks();
    setNeedsDisplay();
    setPlayhead(m_playhead, false, true);
    updateInspector();
    return true;
}
