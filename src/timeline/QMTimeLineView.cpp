/*
 * Keeps a timeline's items together with its size, visible part, selection and marks. m_items owns
 * the items, while m_engineItems repeats them as plain pointers for the animation engine, so both
 * lists have to change together. Adding an item pushes its neighbours aside, places it in its row
 * and recomputes the width, and a new width in turn stretches the items on media rows. The widget,
 * scene view and undo manager are optional services, tested before they are called.
 */
#include "timeline/QMTimeLineView.h"

#include "foundation/NotificationCenter.h"
#include "foundation/UndoManager.h"
#include "timeline/QMTimeLineDisplay.h"

#include <algorithm>
#include <cmath>

const char* const QMTimeLineView::framesPerSecondDidChangeNotification
    = "QMFramesPerSecondPreferencesDidChange";

NotificationCenter& QMTimeLineServices::center() const
{
    // Adding and removing observers both go through here, so they reach the same center whether or
    // not one was supplied.
    return notificationCenter ? *notificationCenter : NotificationCenter::defaultCenter();
}

namespace {

int sanitisedFramesPerSecond(int framesPerSecond)
{
    // Only 25 and 30 are possible: 24, 60, 0 or a negative rate all become 25. Playback divides by
    // the rate and relies on it never being 0.
    return framesPerSecond == 30 ? 30 : 25;
}

QString behaviorTitle(const QMAnimationGroup& item)
{
    return item.behavior() ? item.behavior()->title() : QString();
}

} // namespace

QMTimeLineView::QMTimeLineView(const QMTimeLineServices& services)
    : m_services(services)
    , m_leftTimeLineView(std::make_unique<QMLeftTimeLineView>(services.center()))
{
    // The track model gets a plain pointer back to this timeline, which the destructor has to
    // clear.
    m_leftTimeLineView->setTimeLineController(this);
    m_sceneTarget.setView(services.openGLView);
    m_framesPerSecond = readFramesPerSecond();
    m_scaleView.setFramesPerSecond(m_framesPerSecond);
    m_scaleView.setNeedsDisplayHandler([this] { rulerNeedsDisplay(); });

    // The notification only says that the rate changed; the new value is read from the services
    // again.
    m_services.center().addObserver(this, QString::fromLatin1(framesPerSecondDidChangeNotification), nullptr,
        [this](const Notification&) { setFramesPerSecond(readFramesPerSecond()); });

    updateTimeLineWidth();
    updateTimeLineHeight();
}

QMTimeLineView::~QMTimeLineView()
{
    // The observer's handler captured this, so a rate change after destruction would call into a
    // dead object if it stayed registered.
    m_services.center().removeObserver(this);
    // Undo steps refer to this timeline and its track model; they cannot outlive them.
    if (m_services.undoManager) {
        m_services.undoManager->removeAllActionsWithTarget(this);
        m_services.undoManager->removeAllActionsWithTarget(m_leftTimeLineView.get());
    }
    // The track model is a member and is destroyed after this body has run. Clearing its pointer
    // first keeps it from calling a timeline that is already going.
    m_leftTimeLineView->setTimeLineController(nullptr);
}

int QMTimeLineView::readFramesPerSecond() const
{
    // Without a rate function in the services the timeline runs at 25.
    return sanitisedFramesPerSecond(m_services.framesPerSecond ? m_services.framesPerSecond() : 25);
}

// Does nothing at this level; the controller's own setPlayhead clamps the frame, redraws and
// animates the scene.
void QMTimeLineView::setPlayhead(int, bool, bool) { }

void QMTimeLineView::updateInspector()
{
    if (m_services.display)
        m_services.display->inspectorNeedsUpdate();
}

void QMTimeLineView::trackObjectsDidChange(const std::vector<const QMOpenGLObjectList*>& arrays)
{
    if (m_services.openGLView)
        m_services.openGLView->setOpenGLObjectsArrays(arrays);
}

void QMTimeLineView::cameraTrackDidReset()
{
    if (m_services.openGLView)
        m_services.openGLView->resetCamera();
}

void QMTimeLineView::lightTrackDidReset(int lightIndex)
{
    if (m_services.openGLView)
        m_services.openGLView->resetLightAtIndex(lightIndex);
}

// --- Display requests ---

void QMTimeLineView::setNeedsDisplay() const
{
    if (m_services.display)
        m_services.display->setNeedsDisplay();
}

void QMTimeLineView::setNeedsDisplayInRect(const QRectF& rect) const
{
    if (m_services.display)
        m_services.display->setNeedsDisplayInRect(rect);
}

void QMTimeLineView::rulerNeedsDisplay() const
{
    if (m_services.display)
        m_services.display->rulerNeedsDisplay();
}

void QMTimeLineView::beep() const
{
    if (m_services.display)
        m_services.display->beep();
}

void QMTimeLineView::cursorRectsNeedReset() const
{
    if (m_services.display)
        m_services.display->cursorRectsNeedReset();
}

void QMTimeLineView::registerUndo(std::function<void()> inverse, const QString& actionName)
{
    UndoManager* undo = m_services.undoManager;
    if (!undo)
        return;
    // An inverse is also registered while an undo runs, which lets that undo be reversed in turn.
    // The name is left alone then, so undoing a lock does not rename the step to an unlock.
    undo->registerUndo(this, std::move(inverse));
    if (!undo->isUndoing())
        undo->setActionName(actionName);
}

bool QMTimeLineView::rowOf(int track, int layer, double& y, double& height) const
{
    return m_leftTimeLineView->convertTrack(track, layer, y, height);
}

// --- Item list ---

void QMTimeLineView::appendItem(std::shared_ptr<QMAnimationGroup> item)
{
    // Expects an item that is not null; addTimeLineItem checks this before calling.
    item->setNotificationCenter(&m_services.center());
    // The plain pointer has to be taken first, because the move on the next line empties item.
    m_engineItems.push_back(item.get());
    m_items.push_back(std::move(item));
}

void QMTimeLineView::removeItemsIf(const std::function<bool(const QMAnimationGroup&)>& remove)
{
    // Erasing drops the timeline's ownership, so an item that nobody else holds is freed here.
    // From then on m_engineItems has stale pointers until it is rebuilt below.
    const auto removed = std::erase_if(m_items, [&](const auto& item) { return remove(*item); });
    if (removed == 0)
        return;
    m_engineItems.clear();
    for (const auto& item : m_items)
        m_engineItems.push_back(item.get());
    // Comes last, since it checks the remaining pointers against the shortened m_items.
    itemsDidLeave();
}

void QMTimeLineView::itemsDidLeave()
{
    // The knob index counts the seize points of the selected item and means nothing without it, so
    // both are reset together.
    if (m_selectedItem && !containsItem(m_selectedItem)) {
        m_selectedItem = nullptr;
        m_selectedSeizeKnob = -1;
    }
    if (m_contextAnimationGroup && !containsItem(m_contextAnimationGroup))
        m_contextAnimationGroup = nullptr;
    // The pointers may name items already freed: compared with the live ones, never cast (a
    // checked downcast reads the object).
    std::erase_if(m_animationGroupsAtPlayhead, [this](const QMAnimationItem* item) {
        return std::none_of(m_items.begin(), m_items.end(),
            [item](const auto& live) { return static_cast<const QMAnimationItem*>(live.get()) == item; });
    });
}

std::shared_ptr<QMAnimationGroup> QMTimeLineView::sharedItem(const QMAnimationGroup* item) const
{
    // Finds the owner by comparing addresses, without reading the object. A pointer that is null
    // or no longer in the list gives null.
    for (const auto& candidate : m_items)
        if (candidate.get() == item)
            return candidate;
    return nullptr;
}

void QMTimeLineView::addTimeLineItem(std::shared_ptr<QMAnimationGroup> item)
{
    if (!item)
        return;
    const QRectF frame = item->frame();
    const double x0 = frame.x();
    QMAnimationGroupPointers collected;
    int shift = 0;
    // Makes room in the row. Suppose the new item covers 100 to 150 and others start at 90, with
    // width 30, and at 200. Both reach past 100 and are collected; their shifts are 60 and -50, so
    // the larger, 60, moves them to 150 and 260. An item that ends exactly at 100 stays.
    for (QMAnimationGroup* other : itemsInLayer(item->layer(), item->track())) {
        const QRectF f = other->frame();
        if (f.x() >= x0 || f.x() + f.width() > x0) {
            shift = collected.empty() ? static_cast<int>(x0 + frame.width() - f.x())
                                      : std::max(shift, static_cast<int>(x0 + frame.width() - f.x()));
            collected.push_back(other);
        }
    }
    // One common shift keeps the gaps between the moved items. A shift below 1 means that the new
    // item already fits in front of them.
    if (!collected.empty() && shift >= 1)
        moveItems(collected, shift);

    double y = 0;
    double height = 0;
    // Only the vertical place comes from the row; start, width and height stay. If the row is not
    // found, the item keeps its frame.
    if (rowOf(item->track(), item->layer(), y, height)) {
        QRectF placed = item->frame();
        placed.moveTop(y);
        item->setFrame(placed);
    }
    // The item is given away here and must not be used afterwards. The width is computed after
    // this, so that the new item counts.
    appendItem(std::move(item));
    updateTimeLineWidth();
    setNeedsDisplay();
}

void QMTimeLineView::deleteTimeLineItem(QMAnimationGroup* item)
{
    removeItemsIf([item](const QMAnimationGroup& candidate) { return &candidate == item; });
    // The selection is dropped whichever item was deleted, even if another one was selected.
    m_selectedItem = nullptr;
    m_selectedSeizeKnob = -1;
    setNeedsDisplay();
}

void QMTimeLineView::moveItems(const QMAnimationGroupPointers& items, double dx)
{
    for (QMAnimationGroup* item : items) {
        // The width stays the same. There is no undo step and no repaint here; both are up to the
        // caller.
        QRectF frame = item->frame();
        frame.moveLeft(frame.x() + dx);
        item->setFrame(frame);
    }
}

QMAnimationGroup* QMTimeLineView::itemAtPoint(const QPointF& point) const
{
    // Searches from the back, so where items overlap the one added last is found.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if ((*it)->frame().contains(point))
            return it->get();
    return nullptr;
}

QMAnimationGroupPointers QMTimeLineView::itemsInLayer(int layer, int inTrack) const
{
    return QMItemQueries::itemsInLayer(m_items, layer, inTrack);
}

QMAnimationGroup* QMTimeLineView::itemInLayer(int layer, int inTrack, double atTime) const
{
    return QMItemQueries::itemInLayer(m_items, layer, inTrack, atTime);
}

QMAnimationGroup* QMTimeLineView::itemForTrackMedia(int track) const
{
    return QMItemQueries::itemForTrackMedia(m_items, track);
}

bool QMTimeLineView::isEmptyAtTime(double time, double duration, int track, int layer) const
{
    return QMItemQueries::isEmptyAtTime(m_items, time, duration, track, layer);
}

QMAnimationGroupPointers QMTimeLineView::itemsBelongingToLayerItem(const QMAnimationGroup& container) const
{
    return QMItemQueries::itemsBelongingToLayerItem(m_items, container, *m_leftTimeLineView);
}

int QMTimeLineView::firstAnimatedFrame() const
{
    return QMItemQueries::firstAnimatedFrame(m_items, *m_leftTimeLineView);
}

int QMTimeLineView::lastAnimatedFrame() const
{
    return QMItemQueries::lastAnimatedFrame(m_items, *m_leftTimeLineView);
}

// --- Selection ---

void QMTimeLineView::selectItem(QMAnimationGroup* item)
{
    // An item that is not in the list selects nothing, so no foreign pointer is kept. Selecting an
    // item also clears the selected row, as selectRow clears the item: at most one of the two is
    // set.
    m_selectedItem = containsItem(item) ? item : nullptr;
    m_selectedTrack = -1;
    m_selectedLayer = -1;
    m_selectedSeizeKnob = -1;
}

void QMTimeLineView::selectRow(int track, int layer)
{
    m_selectedItem = nullptr;
    m_selectedSeizeKnob = -1;
    m_selectedTrack = track;
    m_selectedLayer = layer;
}

// --- Size and the visible part ---

void QMTimeLineView::scrollViewSizeHasChanged(const QRectF& visibleRect)
{
    // Has to be stored first, because the timeline is never narrower than its visible part.
    m_visibleRect = visibleRect;
    updateTimeLineWidth();
}

void QMTimeLineView::updateTimeLineWidth()
{
    // Starts at 1, so an empty timeline still has an end to add the margin to.
    double farthestEnd = 1;
    for (const auto& item : m_items) {
        const int type = item->animationType();
        if (type != QMItemTypeBehavior && type != QMItemTypeContainer)
            continue;
        // A behavior that a file put on a media row is stretched to this width below: counted,
        // it would widen the timeline on every opening.
        if (item->layer() == 0)
            continue;
        farthestEnd = std::max(farthestEnd, std::trunc(item->frame().x() + item->frame().width()));
    }
    // The largest need wins. With the last item ending at 300, a visible width of 400 and a
    // mark-out at 500, the width is 500 plus widthMargin. It can also shrink again, for example
    // after items were removed.
    const double width
        = std::max({ farthestEnd + widthMargin, m_visibleRect.width(), m_markOut + widthMargin });
    if (width == m_bounds.width())
        return;
    m_bounds.setWidth(width);
    if (m_services.display)
        m_services.display->frameSizeDidChange(m_bounds);
    // Must follow the change of m_bounds, whose width it copies into the media items.
    adjustMediaTrackWidth();
}

void QMTimeLineView::adjustMediaTrackWidth()
{
    for (const auto& item : m_items) {
        if (item->layer() != 0)
            continue;
        // Only the width changes. An item that does not start at 0 keeps its start and so reaches
        // past the timeline's end.
        QRectF frame = item->frame();
        frame.setWidth(m_bounds.width());
        item->setFrame(frame);
    }
}

void QMTimeLineView::updateTimeLineHeight()
{
    const double height = m_leftTimeLineView->heightOfAllTrack();
    if (height == m_bounds.height())
        return;
    m_bounds.setHeight(height);
    if (m_services.display)
        m_services.display->frameSizeDidChange(m_bounds);
}

void QMTimeLineView::scrollToPoint(const QPointF& origin)
{
    // constrainScrollPoint: the visible part stays inside the timeline.
    const double maxX = std::max(0.0, m_bounds.width() - m_visibleRect.width());
    // When the visible part is larger than the timeline, the difference is negative; the limit of
    // 0 keeps the clamp range valid and pins the origin at 0.
    const double maxY = std::max(0.0, m_bounds.height() - m_visibleRect.height());
    const QPointF constrained(std::clamp(origin.x(), 0.0, maxX), std::clamp(origin.y(), 0.0, maxY));
    // Compared after clamping, so scrolling further at an edge sends nothing to the widget.
    if (constrained == m_visibleRect.topLeft())
        return;
    m_visibleRect.moveTopLeft(constrained);
    if (m_services.display)
        m_services.display->scrollToPoint(constrained);
}

void QMTimeLineView::scrollTrackToVisible(int track, int layer)
{
    double y = 0;
    double height = 0;
    if (!rowOf(track, layer, y, height))
        return;
    // Two units of air are kept above and below the row. A row at 100 with height 20 asks for 98
    // to 122; if 0 to 100 is visible, the origin moves down to 22. The horizontal place is the
    // current one and does not change.
    const QRectF wanted(m_visibleRect.x(), y - 2, 1, height + 4);
    QPointF origin = m_visibleRect.topLeft();
    if (wanted.top() < m_visibleRect.top())
        origin.setY(wanted.top());
    else if (wanted.bottom() > m_visibleRect.bottom())
        origin.setY(wanted.bottom() - m_visibleRect.height());
    scrollToPoint(origin);
}

void QMTimeLineView::scrollFrameToVisible(double x)
{
    // Scrolls just far enough to put x at the nearer edge: with 0 to 400 visible, an x of 500
    // gives an origin of 100.
    QPointF origin = m_visibleRect.topLeft();
    if (x < m_visibleRect.left())
        origin.setX(x);
    else if (x > m_visibleRect.right())
        origin.setX(x - m_visibleRect.width());
    scrollToPoint(origin);
}

// --- Playhead, marks and loop ---

void QMTimeLineView::setFramesPerSecond(int framesPerSecond)
{
    m_framesPerSecond = sanitisedFramesPerSecond(framesPerSecond);
    // The scale view keeps a rate of its own, so both are set together.
    m_scaleView.setFramesPerSecond(m_framesPerSecond);
}

QMAnimationGroupPointers QMTimeLineView::animationGroupsAtPlayhead() const
{
    QMAnimationGroupPointers groups;
    for (QMAnimationItem* item : m_animationGroupsAtPlayhead)
        groups.push_back(static_cast<QMAnimationGroup*>(item));
    return groups;
}

QMAnimationGroupPointers QMTimeLineView::animationGroupsAtTime(int time) const
{
    QMAnimationGroupPointers groups;
    // The same test and order as in the controller's evaluate, but for any time and without
    // touching the list at the playhead.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        const QRectF f = (*it)->frame();
        if (f.x() <= time && time < f.x() + f.width() && m_leftTimeLineView->trackIsVisible((*it)->track()))
            groups.push_back(it->get());
    }
    return groups;
}

void QMTimeLineView::setMarkInAtPlayhead()
{
    // A mark of 0 means not set. Mark-in cannot pass a mark-out that is set: with mark-out at 100
    // and the playhead at 150 it becomes 100.
    m_markIn = m_markOut >= 1 ? std::min(m_markOut, m_playhead) : m_playhead;
    m_scaleView.setMarkIn(m_markIn);
    setNeedsDisplay();
}

void QMTimeLineView::setMarkOutAtPlayhead()
{
    // Mark-out cannot lie before mark-in: with mark-in at 50 and the playhead at 30 it becomes 50.
    m_markOut = std::max(m_markIn, m_playhead);
    m_scaleView.setMarkOut(m_markOut);
    setNeedsDisplay();
}

void QMTimeLineView::clearMarkInMarkOut()
{
    m_markIn = 0;
    m_markOut = 0;
    m_scaleView.setMarkIn(0);
    m_scaleView.setMarkOut(0);
    setNeedsDisplay();
}

void QMTimeLineView::setRepeatLoopStartAtPlayhead()
{
    // The loop is kept in the scale view alone, where playback reads it on each tick.
    m_scaleView.setRepeatLoopStart(m_playhead);
}

void QMTimeLineView::setRepeatLoopEndAtPlayhead()
{
    m_scaleView.setRepeatLoopEnd(m_playhead);
}

void QMTimeLineView::clearRepeatLoop()
{
    m_scaleView.clearRepeatLoop();
}

// --- Locking and the context menu ---

void QMTimeLineView::lockAnimationGroup(QMAnimationGroup* item)
{
    std::shared_ptr<QMAnimationGroup> shared = sharedItem(item);
    if (!shared)
        return;
    shared->setLocked(true);
    setNeedsDisplay();
    // Locking and unlocking register each other as inverse. The captured pointer keeps the item
    // alive for the undo step, and if it has left the timeline by then, the lookup above finds
    // nothing and the step has no effect.
    registerUndo([this, shared] { unlockAnimationGroup(shared.get()); },
        QStringLiteral("Lock Behavior %1").arg(behaviorTitle(*shared)));
}

void QMTimeLineView::unlockAnimationGroup(QMAnimationGroup* item)
{
    std::shared_ptr<QMAnimationGroup> shared = sharedItem(item);
    if (!shared)
        return;
    shared->setLocked(false);
    setNeedsDisplay();
    registerUndo([this, shared] { lockAnimationGroup(shared.get()); },
        QStringLiteral("Unlock Behavior %1").arg(behaviorTitle(*shared)));
}

std::optional<QMTimeLineMenu> QMTimeLineView::menuForEvent(const QPointF& point)
{
    QMAnimationGroup* item = itemAtPoint(point);
    if (!item)
        return std::nullopt;
    // Remembered for the menu command, which arrives later without a point. itemsDidLeave clears
    // it if the item is removed meanwhile.
    m_contextAnimationGroup = item;
    QMTimeLineMenu menu { QStringLiteral("Timeline"), {} };
    if (item->isLocked())
        menu.items.push_back({ QStringLiteral("Unlock"), QMTimeLineAction::ContextMenuUnlockAnimationGroup });
    else
        menu.items.push_back({ QStringLiteral("Lock"), QMTimeLineAction::ContextMenuLockAnimationGroup });
    return menu;
}

bool QMTimeLineView::validateMenuItem(QMTimeLineAction action) const
{
    if (action == QMTimeLineAction::ContextMenuLockAnimationGroup)
        return m_contextAnimationGroup != nullptr;
    return true;
}

// --- Cursor rectangles and modifier keys ---

std::vector<QMCursorRect> QMTimeLineView::resetCursorRects() const
{
    std::vector<QMCursorRect> rects;
    // No resize cursors are offered while the option key is down.
    if (m_optionKeyPressed)
        return rects;
    for (const auto& item : m_items) {
        const QRectF f = item->frame();
        // Cut to the visible part, so an item that is scrolled out of view leaves an empty
        // rectangle and adds no entry.
        const QRectF left = QRectF(f.x(), f.y(), itemLeftResizeWidth, f.height()).intersected(m_visibleRect);
        const QRectF right
            = QRectF(f.x() + f.width() - itemRightResizeWidth, f.y(), itemRightResizeWidth, f.height())
                  .intersected(m_visibleRect);
        if (!left.isEmpty())
            rects.push_back({ left, QMCursorKind::ResizeLeft });
        if (!right.isEmpty())
            rects.push_back({ right, QMCursorKind::ResizeRight });
    }
    return rects;
}

void QMTimeLineView::flagsChanged(bool optionKey)
{
    // Stored before the request, because resetCursorRects reads the flag when the widget asks for
    // the rectangles.
    m_optionKeyPressed = optionKey;
    cursorRectsNeedReset();
}

void QMTimeLineView::setDisplaySeizeInfoAtPlayhead(bool on)
{
    m_displaySeizeInfoAtPlayhead = on;
    // Setting the playhead to its own frame repaints around it and animates the scene again, here
    // with drawing forced and scrolling suppressed.
    setPlayhead(m_playhead, false, true);
}
