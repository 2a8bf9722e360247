/*
 * Records reverting actions in groups and replays them for undo and redo. An edit enters through
 * registerUndo(), which opens a group if none is open; closeTopGroup() moves the finished group to
 * the undo stack. undo() and redo() hand the top group to runGroup(), and whatever its actions
 * register meanwhile is collected as the inverse step for the opposite stack. The change count
 * moves along with the steps and is compared with the count at the last save. Event grouping
 * relies on a zero-length timer, so it needs a running event loop to end a group by itself.
 */
#include "foundation/UndoManager.h"

#include "foundation/Log.h"

#include <QObject>
#include <QTimer>
#include <algorithm>

UndoManager::UndoManager()
    : m_timerContext(std::make_unique<QObject>())
{
}

// Defined here because the header only declares QObject, and deleting m_timerContext needs the
// complete type.
UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(const void* target, Action action)
{
    if (!action || m_disabled > 0)
        return;
    // Replay returns before discardRedoStack(): otherwise the first inverse registered during a
    // redo would wipe the remaining redo steps.
    if (m_undoing || m_redoing) {
        if (m_replayGroup)
            m_replayGroup->entries.push_back({ target, std::move(action) });
        return;
    }
    // A new edit: what could be redone no longer follows from the current state.
    discardRedoStack();
    bool closeAfter = false;
    if (m_level == 0) {
        if (m_groupsByEvent) {
            openEventGroup();
        } else {
            // Without event grouping, an action outside any group is a step of its own.
            beginUndoGrouping();
            closeAfter = true;
        }
    }
    m_open->entries.push_back({ target, std::move(action) });
    // A step counts once, at its first action, so the document shows as edited before the group
    // closes. Two actions in one group take the count from 0 to 1, and the single undo brings it
    // back to 0.
    if (!m_openHasCounted) {
        m_openHasCounted = true;
        ++m_changeCount;
    }
    // Closing the group already notifies the listeners, so they are called once either way.
    if (closeAfter)
        endUndoGrouping();
    else
        notify();
}

void UndoManager::openEventGroup()
{
    beginUndoGrouping();
    m_eventGroupOpen = true;
    // The timer remembers the generation it was made for. If undo() closes this group early and
    // another edit opens a new one in the same loop iteration, the old timer finds a different
    // number and leaves the new group alone.
    const unsigned generation = ++m_eventGeneration;
    QTimer::singleShot(0, m_timerContext.get(), [this, generation] {
        if (generation == m_eventGeneration)
            closeEventGroup();
    });
}

void UndoManager::beginUndoGrouping()
{
    if (m_undoing || m_redoing)
        return; // everything an undo step registers forms one redo step anyway
    // Only the outermost call starts a group. Nested calls just raise the level, so their actions
    // join the same step.
    if (m_level == 0) {
        m_open = Group {};
        m_openHasCounted = false;
    }
    ++m_level;
}

void UndoManager::endUndoGrouping()
{
    if (m_undoing || m_redoing)
        return;
    if (m_level == 0) {
        qmLog("endUndoGrouping called without a matching beginUndoGrouping");
        return;
    }
    --m_level;
    // The event group's own level has no matching end call. Once closeEventGroup() has been
    // deferred, ending the last explicit group inside takes the level from 2 to 1 and then
    // straight to 0, which closes the step.
    if (m_level == 1 && m_eventGroupOpen && m_eventGroupCloseDeferred)
        m_level = 0;
    if (m_level == 0)
        closeTopGroup();
}

void UndoManager::closeEventGroup()
{
    if (!m_eventGroupOpen)
        return;
    if (m_level > 1) {
        // An explicit group is still open inside; the event group ends with it.
        m_eventGroupCloseDeferred = true;
        return;
    }
    m_level = 0;
    closeTopGroup();
}

// Callers bring m_level to 0 first. A group without actions is dropped, so opening and closing one
// leaves no blank step to undo.
void UndoManager::closeTopGroup()
{
    m_eventGroupOpen = false;
    m_eventGroupCloseDeferred = false;
    ++m_eventGeneration;
    if (m_open && !m_open->entries.empty())
        m_undoStack.push_back(std::move(*m_open));
    m_open.reset();
    m_openHasCounted = false;
    notify();
}

// Must run before the new edit is counted. Saved at 4 and undone to 3, the comparison 4 > 3 clears
// the saved count; after counting, both would be 4 and a different document would pass as saved.
void UndoManager::discardRedoStack()
{
    if (m_redoStack.empty())
        return;
    // The saved state was on the redo side: it cannot come back any more.
    if (m_savedCount && *m_savedCount > m_changeCount)
        m_savedCount.reset();
    m_redoStack.clear();
}

bool UndoManager::canUndo() const
{
    // Level 1 is allowed because undo() closes such a group itself.
    if (m_undoing || m_redoing || m_level > 1)
        return false;
    return topUndoGroup() != nullptr;
}

bool UndoManager::canRedo() const
{
    if (m_undoing || m_redoing)
        return false;
    // An open group holding actions closes into the undo stack, which clears the redo stack.
    if (m_open && !m_open->entries.empty())
        return false;
    return !m_redoStack.empty();
}

void UndoManager::undo()
{
    if (m_undoing || m_redoing) {
        qmLog("undo requested while an undo or redo is running");
        return;
    }
    if (m_level > 1) {
        qmLog("undo requested inside a nested undo group");
        return;
    }
    // Closing first puts the latest edits on the stack, so they are what gets reverted.
    if (m_level == 1) {
        m_level = 0;
        closeTopGroup();
    }
    if (m_undoStack.empty())
        return;
    runGroup(true);
}

void UndoManager::redo()
{
    if (m_undoing || m_redoing) {
        qmLog("redo requested while an undo or redo is running");
        return;
    }
    if (m_level > 0 || m_redoStack.empty())
        return;
    runGroup(false);
}

// Entries run backwards in both directions. Actions A, B are undone as B, A; their inverses are
// registered in that order, so redo, again backwards, restores A before B.
void UndoManager::runGroup(bool undoing)
{
    std::vector<Group>& from = undoing ? m_undoStack : m_redoStack;
    // The group is moved off its stack before any action runs, so an action that clears the stacks
    // cannot destroy the list being walked.
    Group group = std::move(from.back());
    from.pop_back();

    Group inverse;
    inverse.name = group.name;
    m_replayGroup = &inverse;
    (undoing ? m_undoing : m_redoing) = true;
    // Last registered, first reverted.
    for (auto it = group.entries.rbegin(); it != group.entries.rend(); ++it)
        it->action();
    (undoing ? m_undoing : m_redoing) = false;
    // The pointer refers to a local variable and has to be cleared before this method returns.
    m_replayGroup = nullptr;

    if (!inverse.entries.empty())
        (undoing ? m_redoStack : m_undoStack).push_back(std::move(inverse));
    m_changeCount += undoing ? -1 : 1;
    notify();
}

// The pointer is good only until the stacks or the open group change. An open group still without
// actions is passed over in favour of the last finished step.
const UndoManager::Group* UndoManager::topUndoGroup() const
{
    if (m_open && !m_open->entries.empty())
        return &*m_open;
    return m_undoStack.empty() ? nullptr : &m_undoStack.back();
}

void UndoManager::setActionName(const QString& name)
{
    // With no group open the name goes to the last finished step, so an edit should register its
    // action before naming it.
    if (m_replayGroup)
        m_replayGroup->name = name;
    else if (m_open)
        m_open->name = name;
    else if (!m_undoStack.empty())
        m_undoStack.back().name = name;
    else
        return;
    notify();
}

QString UndoManager::undoActionName() const
{
    const Group* group = topUndoGroup();
    return group ? group->name : QString();
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().name;
}

QString UndoManager::undoMenuItemTitle() const
{
    const QString name = undoActionName();
    return name.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + name;
}

QString UndoManager::redoMenuItemTitle() const
{
    const QString name = redoActionName();
    return name.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + name;
}

void UndoManager::removeAllActions()
{
    const bool hadSteps = !m_undoStack.empty() || !m_redoStack.empty();
    m_undoStack.clear();
    m_redoStack.clear();
    // The group stays open and the level is kept, so the caller's pending endUndoGrouping() still
    // matches.
    if (m_open) {
        m_open->entries.clear();
        m_openHasCounted = false; // the next edit in this group is a change of its own
    }
    if (m_replayGroup)
        m_replayGroup->entries.clear();
    // Saved at 5 and undone to 3, two fresh edits would reach 5 again with different content, so
    // the saved count is given up. A document that is at its saved state now stays unedited.
    if (hadSteps && m_savedCount != m_changeCount)
        m_savedCount.reset();
    notify();
}

bool UndoManager::dropEmptyGroups(std::vector<Group>& stack)
{
    const auto before = stack.size();
    stack.erase(std::remove_if(stack.begin(), stack.end(), [](const Group& g) { return g.entries.empty(); }),
        stack.end());
    return stack.size() != before;
}

void UndoManager::removeAllActionsWithTarget(const void* target)
{
    // A step that also holds actions of other targets survives with those.
    auto strip = [target](Group& g) {
        g.entries.erase(std::remove_if(g.entries.begin(), g.entries.end(),
                            [target](const Entry& e) { return e.target == target; }),
            g.entries.end());
    };
    for (Group& g : m_undoStack)
        strip(g);
    for (Group& g : m_redoStack)
        strip(g);
    // The open and replay groups are stripped but not dropped, as they may still receive actions.
    if (m_open)
        strip(*m_open);
    if (m_replayGroup)
        strip(*m_replayGroup);
    // Both stacks are cleaned in separate statements; joined directly by ||, a drop in the first
    // would skip the second.
    const bool droppedUndo = dropEmptyGroups(m_undoStack);
    const bool droppedRedo = dropEmptyGroups(m_redoStack);
    // Steps are gone, so counting back to the saved state no longer means reaching it.
    if ((droppedUndo || droppedRedo) && m_savedCount != m_changeCount)
        m_savedCount.reset();
    notify();
}

void UndoManager::disableUndoRegistration()
{
    ++m_disabled;
}

void UndoManager::enableUndoRegistration()
{
    if (m_disabled == 0) {
        qmLog("enableUndoRegistration called without a matching disableUndoRegistration");
        return;
    }
    --m_disabled;
}

void UndoManager::markSaved()
{
    m_savedCount = m_changeCount;
    notify();
}

void UndoManager::markEdited()
{
    // An empty value differs from every count, so the document stays edited until the next
    // markSaved().
    m_savedCount = std::nullopt;
    notify();
}

bool UndoManager::isDocumentEdited() const
{
    return m_savedCount != m_changeCount;
}

int UndoManager::addListener(Listener listener)
{
    const int id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void UndoManager::removeListener(int id)
{
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                          [id](const auto& entry) { return entry.first == id; }),
        m_listeners.end());
}

void UndoManager::notify()
{
    if (m_undoing || m_redoing)
        return; // once, when the step has finished
    // Working on a copy also means that a listener added during this pass is first called at the
    // next change, and one removed by another listener may still be called once.
    const auto listeners = m_listeners; // a listener may remove itself
    for (const auto& entry : listeners)
        if (entry.second)
            entry.second();
}
