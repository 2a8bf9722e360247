/*
 * Runs option edits as a cycle: a start form is kept, changes are applied to the item, and
 * completion registers the way back with the undo manager. Undo and redo both go through
 * setAnimationOptionsToDict, which registers its own inverse each time. In both paths stale
 * snapshots are dropped before the announcement, so listeners that redraw do not meet them.
 */
#include "show/QMItemOptionsEditing.h"

#include "foundation/NotificationCenter.h"
#include "foundation/UndoManager.h"
#include "show/QMAnimationGroup.h"
#include "show/QMLeftTimeLineView.h"

#include <algorithm>

QMItemOptionsEditing::QMItemOptionsEditing(QMLeftTimeLineView& tracks, NotificationCenter& center)
    : m_tracks(tracks)
    , m_center(center)
{
}

QMItemOptionsEditing::~QMItemOptionsEditing()
{
    // The registered steps capture this object's address and must not outlive it.
    if (m_undoManager)
        m_undoManager->removeAllActionsWithTarget(this);
}

const void* QMItemOptionsEditing::subject(const QMAnimationGroup& item)
{
    if (const QMBehavior* behavior = item.behavior())
        return behavior;
    return &item;
}

void QMItemOptionsEditing::animationDidStartEditing(const QMAnimationGroup* item)
{
    m_editedItem = item;
    m_editedDictionary = item ? item->encodedDictionary() : Dictionary();
}

bool QMItemOptionsEditing::changeOptions(const std::shared_ptr<QMAnimationGroup>& item,
    const std::function<bool(QMAnimationGroup&)>& change, bool completes)
{
    if (!item)
        return false;
    // A change to another item starts an edit of its own.
    if (item.get() != m_editedItem) {
        // Passing null registers no step and only resets the changed flag before the new start
        // form is taken.
        animationDidEndEditing(nullptr);
        animationDidStartEditing(item.get());
    }
    const bool changed = change(*item);
    if (changed) {
        m_changed = true;
        dropSnapshots(item->track(), item->frame().x());
    }
    // Earlier changes passed with completes false count too: three of them and a completing one
    // make one step. It is registered before the announcement, so listeners find the edit closed.
    if (completes)
        animationDidEndEditing(item);
    if (changed)
        announce(*item);
    return changed;
}

void QMItemOptionsEditing::optionsDidChangeElsewhere(const QMAnimationGroup& item)
{
    m_changed = true;
    dropSnapshots(item.track(), item.frame().x());
}

void QMItemOptionsEditing::animationDidEndEditing(const std::shared_ptr<QMAnimationGroup>& item)
{
    if (m_changed && item) {
        // The item holds the new form already: only the way back is registered.
        const Dictionary now = item->encodedDictionary();
        registerChange({ item, m_editedDictionary, now });
        m_editedItem = item.get();
        m_editedDictionary = now;
    }
    m_changed = false;
}

void QMItemOptionsEditing::setAnimationOptionsToDict(const QMAnimationOptionsChange& change)
{
    const std::shared_ptr<QMAnimationGroup>& item = change.animation;
    if (!item)
        return;
    const int oldTrack = item->track();
    const double oldX = item->frame().x();
    item->initWithDictionary(change.newDictionary, m_quartzCompositionsAvailable);
    // A form may also carry another place; both stretches of animation changed.
    if (item->track() != oldTrack)
        dropSnapshots(oldTrack, oldX);
    // On one track, a move from x 40 to 10 drops from 10, the earlier place. Across tracks, each
    // is dropped from its own x.
    dropSnapshots(
        item->track(), item->track() == oldTrack ? std::min(oldX, item->frame().x()) : item->frame().x());
    if (item.get() == m_editedItem)
        m_editedDictionary = change.newDictionary;
    registerChange({ item, change.oldDictionary, change.newDictionary });
    announce(*item);
}

void QMItemOptionsEditing::dropSnapshots(int track, double fromX) const
{
    m_tracks.removeAllOpenGLObjectsFromCacheForTrack(track, static_cast<int>(fromX));
}

void QMItemOptionsEditing::registerChange(const QMAnimationOptionsChange& change)
{
    // Undoing the change reads its old form.
    if (!m_undoManager)
        return;
    // For a change from A to B the step holds old B, new A. Running it applies A and registers old
    // A, new B, which is the redo. The captured shared pointer keeps the item alive meanwhile.
    const QMAnimationOptionsChange inverse { change.animation, change.newDictionary, change.oldDictionary };
    m_undoManager->registerUndo(this, [this, inverse] { setAnimationOptionsToDict(inverse); });
    if (!m_undoManager->isUndoing()) {
        const QMBehavior* behavior = change.animation->behavior();
        m_undoManager->setActionName(
            QStringLiteral("Change Options for %1").arg(behavior ? behavior->title() : QString()));
    }
}

void QMItemOptionsEditing::announce(const QMAnimationGroup& item)
{
    // The outer value is restored, so an announcement made from within another does not clear the
    // flag early.
    const bool outer = m_announcing;
    m_announcing = true;
    m_center.post(QString::fromLatin1(QMBehavior::optionsDidChangeNotification), subject(item));
    m_announcing = outer;
}
