/*
 * Changes the item list and brings what depends on it back in step: row positions, cached OpenGL
 * objects, selection, inspector and scene. The add and delete commands register their opposite as
 * undo, drop the track's cached objects and set the playhead to its present frame so that the
 * scene is evaluated again. The undo closures share ownership of the item, which keeps a deleted
 * one alive for its return. Renumbering registers no undo here; it shifts track and layer numbers
 * and derives the frames from them.
 */
#include "timeline/QMTimeLineController.h"

#include "foundation/AlertPresenter.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PasteboardTypes.h"
#include "foundation/UndoManager.h"
#include "timeline/QMTimeLineDisplay.h"

#include <algorithm>
#include <cmath>
#include <map>

const QString QMTimeLineController::animationPboardType = PasteboardTypes::animation;
const char* const QMTimeLineController::documentWillGoFullScreenNotification = "QMDocumentWillGoFullScreen";

namespace {

QString behaviorTitle(const QMAnimationGroup& item)
{
    return item.behavior() ? item.behavior()->title() : QString();
}

// "Add …" or "Delete …" by the item's kind.
QString itemActionName(const QString& verb, const QMAnimationGroup& item)
{
    switch (item.animationType()) {
    case QMItemTypeBehavior:
        return QStringLiteral("%1 Animation %2").arg(verb, behaviorTitle(item));
    case QMItemTypeIPhotoAlbum:
        return QStringLiteral("%1 Album %2").arg(verb, item.iPhotoAlbumName());
    case QMItemTypeFiles:
        return QStringLiteral("%1 Files").arg(verb);
    case QMItemTypeDemoPhotos:
        return QStringLiteral("%1 Demos").arg(verb);
    case QMItemTypeCamera:
        return QStringLiteral("%1 Camera").arg(verb);
    case QMItemTypeContainer:
        return QStringLiteral("%1 Container").arg(verb);
    default:
        // Lights are recognised by isLightItem rather than by a case of their own; adding light 2
        // reads "Add Light 2".
        if (item.isLightItem())
            return QStringLiteral("%1 Light %2").arg(verb).arg(item.lightNumber());
        return QStringLiteral("%1 Animation").arg(verb);
    }
}

constexpr double addedItemHeight = 31;

} // namespace

// The base class is built first, so its left view already exists when the engine and the option
// model take it.
QMTimeLineController::QMTimeLineController(const QMTimeLineServices& services)
    : QMTimeLineView(services)
    , m_animationEngine(m_leftTimeLineView.get())
    , m_optionsEditing(*m_leftTimeLineView, m_services.center())
{
    m_optionsEditing.setUndoManager(m_services.undoManager);
    m_optionsEditing.setQuartzCompositionsAvailable(m_services.quartzCompositionsAvailable);
    m_scaleView.setTimeLineController(this);
    m_services.center().addObserver(this, QString::fromLatin1(documentWillGoFullScreenNotification), nullptr,
        [this](const Notification& n) { documentWillGoFullScreen(n); });
    // The behaviors of this timeline's items and its model's option edits post to this center
    // only.
    m_services.center().addObserver(this, QString::fromLatin1(QMBehavior::optionsDidChangeNotification),
        nullptr, [this](const Notification& n) { behaviorOptionsDidChange(n); });
}

QMTimeLineController::~QMTimeLineController()
{
    stopAutoscroll();
    // The closures registered in the constructor capture this, so they must not outlive it.
    m_services.center().removeObserver(this);
}

// --- Renumbering ---

void QMTimeLineController::renumbered()
{
    updateTimeLineHeight();
    // The items still have the y of their old rows until this derives it from the new numbers.
    updateItemFrames();
    setNeedsDisplay();
}

// The new track takes the number given: for track 2, items on 2 and 3 move to 3 and 4, which
// leaves 2 empty.
void QMTimeLineController::addTrackAboveTrack(int track)
{
    for (const auto& item : m_items)
        if (item->track() >= track)
            item->setTrack(item->track() + 1);
    renumbered();
}

// Here the given track keeps its number: for track 2, items on 3 move to 4, which leaves 3 empty.
void QMTimeLineController::addTrackBelowTrack(int track)
{
    for (const auto& item : m_items)
        if (item->track() > track)
            item->setTrack(item->track() + 1);
    renumbered();
}

void QMTimeLineController::deleteTrack(int track, int)
{
    // The track's objects went with the track, so the items are not told they leave.
    removeItemsIf([track](const QMAnimationGroup& item) { return item.track() == track; });
    // Must follow the removal: an item moved from track 3 to 2 beforehand would be removed with
    // the deleted track 2.
    for (const auto& item : m_items)
        if (item->track() > track)
            item->setTrack(item->track() - 1);
    renumbered();
}

void QMTimeLineController::addLayerAbove(int layer, int forTrack)
{
    // Layers are numbered within their track, so items on other tracks keep theirs.
    for (const auto& item : m_items)
        if (item->track() == forTrack && item->layer() >= layer)
            item->setLayer(item->layer() + 1);
    renumbered();
}

void QMTimeLineController::deleteLayer(int layer, int forTrack)
{
    removeItemsIf(
        [&](const QMAnimationGroup& item) { return item.track() == forTrack && item.layer() == layer; });
    for (const auto& item : m_items)
        if (item->track() == forTrack && item->layer() > layer)
            item->setLayer(item->layer() - 1);
    renumbered();
}

void QMTimeLineController::updateItemFrames()
{
    for (const auto& item : m_items) {
        QRectF frame = item->frame();
        double y = 0;
        double height = 0;
        // An item whose row is not found keeps its old y.
        if (rowOf(item->track(), item->layer(), y, height))
            frame.moveTop(y);
        item->setFrame(frame);
    }
}

// --- Adding and deleting ---

void QMTimeLineController::invalidateTrack(int track, double fromX)
{
    m_leftTimeLineView->removeAllOpenGLObjectsFromCacheForTrack(track, static_cast<int>(fromX));
}

QMAnimationGroup* QMTimeLineController::addAnimation(std::shared_ptr<QMAnimationGroup> item)
{
    // An item already in the list is turned away, otherwise the same object would be in it twice.
    if (!item || containsItem(item.get()))
        return nullptr;
    double y = 0;
    double height = 0;
    rowOf(item->track(), item->layer(), y, height);
    const int type = item->animationType();
    // Behaviors and containers keep their own width; other types are stretched over the whole
    // timeline.
    const bool spansTimeLine = type != QMItemTypeBehavior && type != QMItemTypeContainer;
    item->setFrame(QRectF(
        item->frame().x(), y, spansTimeLine ? timeLineWidth() : item->frame().width(), addedItemHeight));

    // The row's frames before the ripple insertion: to undo it when the media fail, and to know
    // from where the moved items change the animation.
    std::map<QMAnimationGroup*, QRectF> rowBefore;
    for (QMAnimationGroup* other : itemsInLayer(item->layer(), item->track()))
        rowBefore.emplace(other, other->frame());
    QMAnimationGroup* const selectedBefore = m_selectedItem;

    addTimeLineItem(item);
    if (!item->itemWasAddedToTimeline(*this)) {
        // Rolls the insertion back: the item leaves, the row's other items get their old frames
        // and the old selection returns. This comes before registerUndo, so a failure leaves no
        // undo step.
        deleteTimeLineItem(item.get());
        for (const auto& [other, frame] : rowBefore)
            other->setFrame(frame);
        m_selectedItem = selectedBefore;
        updateTimeLineWidth();
        return nullptr;
    }

    double changedFrom = item->frame().x();
    // It is the old x that counts. If the new item lies at 200 and pushed another from 180 to 260,
    // the animation changes from 180 on; if nothing moved, from 200.
    for (const auto& [other, frame] : rowBefore)
        if (other->frame().x() != frame.x())
            changedFrom = std::min(changedFrom, frame.x());

    scrollTrackToVisible(item->track(), item->layer());
    invalidateTrack(item->track(), changedFrom);
    setNeedsDisplayInRect(item->frame());
    // The frame stays the same, but the scene is evaluated with the new item. The last argument
    // avoids scrolling the timeline to the playhead.
    setPlayhead(m_playhead, false, true);
    cursorRectsNeedReset();
    // Undo calls deleteAnimation, which registers addAnimation in turn, so the two commands serve
    // each other as undo and redo.
    registerUndo([this, item] { deleteAnimation(item.get()); }, itemActionName(QStringLiteral("Add"), *item));
    return item.get();
}

void QMTimeLineController::deleteAnimation(QMAnimationGroup* item)
{
    // Shared ownership is taken before the removal, so the item stays valid below and in the undo
    // closure.
    std::shared_ptr<QMAnimationGroup> shared = sharedItem(item);
    if (!shared)
        return;
    // Checked before anything is registered or changed, so a refusal leaves no undo step.
    if (m_leftTimeLineView->isShapeLayer(shared->layer(), shared->track())
        && !itemsBelongingToLayerItem(*shared).empty()) {
        if (m_services.alertPresenter)
            m_services.alertPresenter->showAlert(QStringLiteral("Container can't be deleted"),
                QStringLiteral("The container contains other animations and can't be deleted. Delete it's "
                               "animations first, then the container itself."),
                { QStringLiteral("Cancel") });
        return;
    }
    registerUndo([this, shared] { addAnimation(shared); }, itemActionName(QStringLiteral("Delete"), *shared));

    invalidateTrack(shared->track(), shared->frame().x());
    // The item is told while it is still in the list.
    shared->itemWillBeRemovedFromTimeline(*this);
    removeItemsIf([item](const QMAnimationGroup& candidate) { return &candidate == item; });
    // Cleared whichever item was deleted, so this plain pointer cannot be left on an item that is
    // no longer in the list.
    m_selectedItem = nullptr;
    m_selectedSeizeKnob = -1;
    setNeedsDisplay();
    updateInspector();
    setPlayhead(m_playhead, false, true);
    cursorRectsNeedReset();
}

// Forms an undo pair with deleteSeizePoint. Both pass the same change on, so index, time and level
// survive repeated undo and redo. A refused insertion returns before anything is registered.
void QMTimeLineController::addSeizePoint(const QMSeizePointChange& change)
{
    QMAnimationGroup* item = change.animation.get();
    QMBehavior* behavior = item ? item->behavior() : nullptr;
    if (!behavior
        || !behavior->insertSeizePoint(
            { change.seizePointTime, change.seizePointLevel }, change.seizePointIndex))
        return;
    selectItem(item);
    // Set after selectItem, so the inserted knob ends up selected whatever selectItem does with
    // the knob.
    m_selectedSeizeKnob = change.seizePointIndex;
    registerUndo([this, change] { deleteSeizePoint(change); }, QStringLiteral("Add Seize Point"));
    setNeedsDisplay();
    invalidateTrack(item->track(), item->frame().x());
    setPlayhead(m_playhead, false, true);
}

void QMTimeLineController::deleteSeizePoint(const QMSeizePointChange& change)
{
    QMAnimationGroup* item = change.animation.get();
    QMBehavior* behavior = item ? item->behavior() : nullptr;
    if (!behavior || !behavior->removeSeizePointAtIndex(change.seizePointIndex))
        return;
    selectItem(item);
    registerUndo([this, change] { addSeizePoint(change); }, QStringLiteral("Delete Seize Point"));
    setNeedsDisplay();
    invalidateTrack(item->track(), item->frame().x());
    setPlayhead(m_playhead, false, true);
}

// --- Option editing ---

void QMTimeLineController::behaviorOptionsDidChange(const Notification& notification)
{
    // A notification without an object matches no item and ends at the return below.
    const auto carrier = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) {
        return notification.object && QMItemOptionsEditing::subject(*item) == notification.object;
    });
    if (carrier == m_items.end())
        return;
    QMAnimationGroup& item = **carrier;
    // The model announces what it changed itself; a behavior's own panel changed it behind the
    // model's back.
    if (!m_optionsEditing.isAnnouncing())
        m_optionsEditing.optionsDidChangeElsewhere(item);
    setNeedsDisplay();
    cursorRectsNeedReset();
    UndoManager* undo = m_services.undoManager;
    // Undo may change an item that is not selected, so it is selected here and the inspector
    // follows it.
    if (undo && (undo->isUndoing() || undo->isRedoing())) {
        selectItem(&item);
        updateInspector();
    }
    updateSelectedItemIndicator();
    setPlayhead(m_playhead);
}

void QMTimeLineController::updateSelectedItemIndicator()
{
    QMSelectedItemIdicatorType indicator {};
    QMBehavior* behavior = m_selectedItem ? m_selectedItem->behavior() : nullptr;
    // Reset after a false answer too, as the call may already have written to indicator. The
    // display is told even then, so that an old mark does not stay.
    if (!behavior || !behavior->selectedItemIndicator(indicator))
        indicator = QMSelectedItemIdicatorType {};
    if (m_services.display)
        m_services.display->selectedItemIndicatorDidChange(indicator);
}

// --- Display options ---

void QMTimeLineController::setDisplayBoxBounds(bool on)
{
    m_displayBoxBounds = on;
    // The flag alone redraws nothing; setting the same frame again shows the scene with or without
    // the boxes.
    setPlayhead(m_playhead, false, true);
}

int QMTimeLineController::boundingBoxesCount() const
{
    return m_displayBoxBounds ? m_leftTimeLineView->boundingBoxesCount() : 0;
}

// --- What the tools answer ---

bool QMTimeLineController::validateMenuItem(QMTimeLineAction action) const
{
    switch (action) {
    case QMTimeLineAction::Cut:
    case QMTimeLineAction::Copy:
        // Cut shares the condition of Copy.
        return m_clipboardTool.canCopy();
    case QMTimeLineAction::Paste:
        return m_clipboardTool.canPaste();
    default:
        return QMTimeLineView::validateMenuItem(action);
    }
}

void QMTimeLineController::itemsDidLeave()
{
    QMTimeLineView::itemsDidLeave();
    // The drop tool holds pointers to items of its own, such as the dragged one and those pushed
    // aside, so it has to hear of departures as well as the base class.
    m_dropTool.itemsDidLeave();
}
