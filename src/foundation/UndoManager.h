#pragma once
// Undo and redo by registered inverses: each undoable operation registers an action that reverts
// it, and that action registers its own inverse when it runs, which lands on the redo stack while
// undoing and on the undo stack while redoing. Actions are grouped into steps (explicitly, or
// per event-loop iteration), and a change count tells whether the document differs from its
// saved state.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

class UndoManager {
public:
    using Action = std::function<void()>;
    using Listener = std::function<void()>;

    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // The target only identifies the action for removeAllActionsWithTarget; it is not called.
    void registerUndo(const void* target, Action action);

    bool canUndo() const;
    bool canRedo() const;
    // Closes an open group of level 1 first; refused (logged) while a nested group is open.
    void undo();
    void redo();
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    // Names the step being built, or the latest one on the undo stack (the redo stack while
    // undoing). Names travel with their step through undo and redo.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;
    // Menu titles: "Undo" / "Redo", followed by the action name when there is one.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_level; }

    // When on (the default), the first registration outside an explicit group opens a group
    // that ends with the current event-loop iteration or at closeEventGroup().
    void setGroupsByEvent(bool on) { m_groupsByEvent = on; }
    bool groupsByEvent() const { return m_groupsByEvent; }
    void closeEventGroup();

    void removeAllActions();
    void removeAllActionsWithTarget(const void* target);

    // Nested: registration resumes after as many enables as disables.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    // Up by one per new step and per redo, down by one per undo.
    int changeCount() const { return m_changeCount; }
    void markSaved();
    // No state on the stacks is the saved one (a document recovered from an autosave).
    void markEdited();
    // True once the saved state can no longer be reached by undo or redo.
    bool isDocumentEdited() const;

    // Called after the stacks or the names change, so menus can update. Returns an id for removal.
    int addListener(Listener listener);
    void removeListener(int id);

private:
    struct Entry {
        const void* target;
        Action action;
    };
    struct Group {
        QString name;
        std::vector<Entry> entries;
    };

    void openEventGroup();
    bool dropEmptyGroups(std::vector<Group>& stack);
    void closeTopGroup();
    void discardRedoStack();
    void runGroup(bool undoing);
    void notify();
    const Group* topUndoGroup() const;

    std::vector<Group> m_undoStack; // back = most recent step
    std::vector<Group> m_redoStack;
    // Group being built while m_level > 0 (pushed on the recording stack only when closed).
    std::optional<Group> m_open;
    bool m_openHasCounted = false;
    Group* m_replayGroup = nullptr; // receives the inverses while undoing or redoing
    int m_level = 0;
    bool m_eventGroupOpen = false;
    bool m_eventGroupCloseDeferred = false;
    unsigned m_eventGeneration = 0; // a pending close only ends the event group it was made for
    bool m_groupsByEvent = true;
    bool m_undoing = false;
    bool m_redoing = false;
    int m_disabled = 0;
    int m_changeCount = 0;
    std::optional<int> m_savedCount = 0; // nullopt: the saved state is gone from the stacks
    int m_nextListenerId = 1;
    std::vector<std::pair<int, Listener>> m_listeners;
    std::unique_ptr<QObject> m_timerContext; // cancels a pending event-group close on destruction
};
