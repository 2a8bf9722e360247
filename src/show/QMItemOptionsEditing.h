#pragma once
// Option edits of one document's items, as commands on the model. An edit starts from the item's
// file form; each change is applied to the item, drops the snapshots it made stale and is
// announced once on the document's center; a completed edit is one undo step back to the form
// the edit started from. Undo and redo apply a whole form and announce it the same way.
#include "foundation/Dictionary.h"

#include <functional>
#include <memory>

class NotificationCenter;
class QMAnimationGroup;
class QMLeftTimeLineView;
class UndoManager;

// One completed option edit of an item: its file form before and after.
struct QMAnimationOptionsChange {
    std::shared_ptr<QMAnimationGroup> animation;
    Dictionary oldDictionary;
    Dictionary newDictionary;
};

class QMItemOptionsEditing {
public:
    // Announces on the center; drops snapshots in the track model.
    QMItemOptionsEditing(QMLeftTimeLineView& tracks, NotificationCenter& center);
    ~QMItemOptionsEditing();
    QMItemOptionsEditing(const QMItemOptionsEditing&) = delete;
    QMItemOptionsEditing& operator=(const QMItemOptionsEditing&) = delete;

    // Without one, edits register no undo step.
    void setUndoManager(UndoManager* undoManager) { m_undoManager = undoManager; }
    void setQuartzCompositionsAvailable(bool available) { m_quartzCompositionsAvailable = available; }

    // The object of the announcement (QMBehavior::optionsDidChangeNotification): the item's
    // behavior, the same object a behavior's own panel posts with, or the item itself when it
    // has none (a track's media).
    static const void* subject(const QMAnimationGroup& item);

    // Keeps the item's file form as the start of the edit.
    void animationDidStartEditing(const QMAnimationGroup* item);
    // Applies the change, which answers whether it changed the item. A change is announced
    // once; a completing one is then part of one undo step from the start of the edit, and the
    // next edit starts from the new form. False when nothing changed.
    bool changeOptions(const std::shared_ptr<QMAnimationGroup>& item,
        const std::function<bool(QMAnimationGroup&)>& change, bool completes);
    // A change made elsewhere and announced already (a behavior's own panel): the item's
    // snapshots go and the edit counts as changed.
    void optionsDidChangeElsewhere(const QMAnimationGroup& item);
    // When the edit changed something, one undo step back to its start.
    void animationDidEndEditing(const std::shared_ptr<QMAnimationGroup>& item);
    // The command undo and redo run: the item reads the new form; announced; registers the
    // change back.
    void setAnimationOptionsToDict(const QMAnimationOptionsChange& change);

    bool animationDidChangeDuringEditing() const { return m_changed; }
    const Dictionary& editedAnimationsDictionary() const { return m_editedDictionary; }
    // True while a change made here is being announced.
    bool isAnnouncing() const { return m_announcing; }

private:
    void dropSnapshots(int track, double fromX) const;
    void registerChange(const QMAnimationOptionsChange& change);
    void announce(const QMAnimationGroup& item);

    QMLeftTimeLineView& m_tracks;
    NotificationCenter& m_center;
    UndoManager* m_undoManager = nullptr;
    bool m_quartzCompositionsAvailable = false;
    const QMAnimationGroup* m_editedItem = nullptr;
    Dictionary m_editedDictionary;
    bool m_changed = false;
    bool m_announcing = false;
};
