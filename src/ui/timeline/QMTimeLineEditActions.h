#pragma once
// The Edit menu's commands for one timeline: Undo and Redo named after the step they take, Cut,
// Copy, Paste and Delete, Lock and Unlock of the selected item, and copying the 3-D view as a
// picture. The window adds the actions to its menu bar and calls updateActions() before the menu
// shows (and whenever it likes); the enabling is the timeline's own validation.
#include <QImage>
#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMTimeLineController;
class QMTimeLineViewWidget;

class QMTimeLineEditActions : public QObject {
    Q_OBJECT
public:
    // Follows the undo history from the start; `view`, when given, tells about selection changes.
    explicit QMTimeLineEditActions(
        QMTimeLineController& controller, QMTimeLineViewWidget* view = nullptr, QObject* parent = nullptr);
    ~QMTimeLineEditActions() override;

    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    QAction* cutAction() const { return m_cut; }
    QAction* copyAction() const { return m_copy; }
    QAction* pasteAction() const { return m_paste; }
    QAction* deleteAction() const { return m_delete; }
    QAction* lockAction() const { return m_lock; }
    QAction* unlockAction() const { return m_unlock; }
    QAction* copy3DViewAction() const { return m_copy3DView; }
    QAction* copy3DViewWithBackgroundAction() const { return m_copy3DViewWithBackground; }
    // In menu order; a null entry stands for a separator.
    std::vector<QAction*> actions() const;

    // The 3-D view's current picture, rows top to bottom, with or without its background; the
    // window hands over its scene view's capture. Without one the two copy commands are off.
    using SceneImageSource = std::function<QImage(bool withBackground)>;
    void setSceneImageSource(SceneImageSource source);

    // Fills an "Edit" menu and keeps it current each time it opens.
    void addToMenu(QMenu& menu);
    void updateActions();

private:
    QAction* make(const QString& text, const QString& objectName);
    void copyImage(bool withBackground);

    QMTimeLineController& m_controller;
    SceneImageSource m_sceneImage;
    int m_undoListener = 0;
    QAction* m_undo;
    QAction* m_redo;
    QAction* m_cut;
    QAction* m_copy;
    QAction* m_paste;
    QAction* m_delete;
    QAction* m_lock;
    QAction* m_unlock;
    QAction* m_copy3DView;
    QAction* m_copy3DViewWithBackground;
};
