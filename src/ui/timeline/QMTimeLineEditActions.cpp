/*
 * Provides the timeline's edit commands as shared QActions, which forward to the controller, its
 * undo manager or the clipboard. What is enabled is worked out in one place, updateActions, which
 * runs after each command, on undo manager changes, on the view's inspector updates and before a
 * menu filled here opens. The two image commands also depend on a scene image source, which is set
 * separately.
 */
#include "ui/timeline/QMTimeLineEditActions.h"

#include "foundation/UndoManager.h"
#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMTimeLineViewWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>

QMTimeLineEditActions::QMTimeLineEditActions(
    QMTimeLineController& controller, QMTimeLineViewWidget* view, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_undo(make(QStringLiteral("Undo"), QStringLiteral("undo")))
    , m_redo(make(QStringLiteral("Redo"), QStringLiteral("redo")))
    , m_cut(make(QStringLiteral("Cut"), QStringLiteral("cut")))
    , m_copy(make(QStringLiteral("Copy"), QStringLiteral("copy")))
    , m_paste(make(QStringLiteral("Paste"), QStringLiteral("paste")))
    , m_delete(make(QStringLiteral("Delete"), QStringLiteral("delete")))
    , m_lock(make(QStringLiteral("Lock"), QStringLiteral("lock")))
    , m_unlock(make(QStringLiteral("Unlock"), QStringLiteral("unlock")))
    , m_copy3DView(make(QStringLiteral("Copy 3-D View"), QStringLiteral("copy3DView")))
    , m_copy3DViewWithBackground(
          make(QStringLiteral("Copy 3-D View With Background"), QStringLiteral("copy3DViewWithBackground")))
{
    m_undo->setShortcut(QKeySequence::Undo);
    // Both of the desktop's Redo keys, whatever the platform theme names.
    m_redo->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y) });
    m_cut->setShortcut(QKeySequence::Cut);
    m_copy->setShortcut(QKeySequence::Copy);
    m_paste->setShortcut(QKeySequence::Paste);
    // Delete, Backspace and the arrows reach the timeline view as keys; a menu shortcut would
    // take them from every text field of the window.

    connect(m_undo, &QAction::triggered, this, [this] {
        // The manager is fetched at each use and may be null, and canUndo is asked again in case
        // the enabling is out of date.
        if (UndoManager* undo = m_controller.undoManager(); undo && undo->canUndo())
            undo->undo();
    });
    connect(m_redo, &QAction::triggered, this, [this] {
        if (UndoManager* undo = m_controller.undoManager(); undo && undo->canRedo())
            undo->redo();
    });
    connect(m_cut, &QAction::triggered, this, [this] { m_controller.cut(); });
    connect(m_copy, &QAction::triggered, this, [this] { m_controller.copy(); });
    connect(m_paste, &QAction::triggered, this, [this] { m_controller.paste(); });
    // Takes the same path as the Delete key, so menu and keyboard behave alike.
    connect(m_delete, &QAction::triggered, this, [this] { m_controller.keyDown(QMKey::Delete, false); });
    connect(m_lock, &QAction::triggered, this,
        [this] { m_controller.lockAnimationGroup(m_controller.selectedItem()); });
    connect(m_unlock, &QAction::triggered, this,
        [this] { m_controller.unlockAnimationGroup(m_controller.selectedItem()); });
    connect(m_copy3DView, &QAction::triggered, this, [this] { copyImage(false); });
    connect(m_copy3DViewWithBackground, &QAction::triggered, this, [this] { copyImage(true); });
    // Each command changes what the others may do.
    for (QAction* action : actions())
        if (action)
            connect(action, &QAction::triggered, this, &QMTimeLineEditActions::updateActions);
    // Shortcuts of disabled actions do not fire, so the enabling follows every change.
    if (UndoManager* undo = m_controller.undoManager())
        m_undoListener = undo->addListener([this] { updateActions(); });
    if (view)
        connect(view, &QMTimeLineViewWidget::inspectorUpdateRequested, this,
            &QMTimeLineEditActions::updateActions);
    updateActions();
}

// The controller must outlive this object, since it is asked for its undo manager here. A token of
// zero or null means no listener was added.
QMTimeLineEditActions::~QMTimeLineEditActions()
{
    if (UndoManager* undo = m_controller.undoManager(); undo && m_undoListener)
        undo->removeListener(m_undoListener);
}

// Called from the initialiser list, which works because the QObject base is already built by then
// and can be the action's parent. The parent also deletes the action.
QAction* QMTimeLineEditActions::make(const QString& text, const QString& objectName)
{
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    return action;
}

// Gives the menu order, with null standing for a separator; whoever walks the list has to test for
// it.
std::vector<QAction*> QMTimeLineEditActions::actions() const
{
    return { m_undo, m_redo, nullptr, m_cut, m_copy, m_paste, m_delete, nullptr, m_lock, m_unlock, nullptr,
        m_copy3DView, m_copy3DViewWithBackground };
}

void QMTimeLineEditActions::addToMenu(QMenu& menu)
{
    for (QAction* action : actions()) {
        if (action)
            menu.addAction(action);
        else
            menu.addSeparator();
    }
    // Catches changes that none of the other signals report, such as new clipboard contents, just
    // before the user sees the menu.
    connect(&menu, &QMenu::aboutToShow, this, &QMTimeLineEditActions::updateActions);
}

// Only reads state and sets texts and enabling, so it can be called at any time and as often as
// needed. Without an undo manager both entries fall back to plain titles and are disabled.
void QMTimeLineEditActions::updateActions()
{
    UndoManager* undo = m_controller.undoManager();
    m_undo->setText(undo ? undo->undoMenuItemTitle() : QStringLiteral("Undo"));
    m_undo->setEnabled(undo && undo->canUndo());
    m_redo->setText(undo ? undo->redoMenuItemTitle() : QStringLiteral("Redo"));
    m_redo->setEnabled(undo && undo->canRedo());
    m_cut->setEnabled(m_controller.validateMenuItem(QMTimeLineAction::Cut));
    m_copy->setEnabled(m_controller.validateMenuItem(QMTimeLineAction::Copy));
    m_paste->setEnabled(m_controller.validateMenuItem(QMTimeLineAction::Paste));
    m_delete->setEnabled(m_controller.selectedItem() != nullptr);
    m_lock->setEnabled(m_controller.canLockSelectedItem());
    m_unlock->setEnabled(m_controller.canUnlockSelectedItem());
    // Tells only that a source is set, not that it will deliver an image; copyImage deals with an
    // empty result.
    const bool hasView = static_cast<bool>(m_sceneImage);
    m_copy3DView->setEnabled(hasView);
    m_copy3DViewWithBackground->setEnabled(hasView);
}

// Passing an empty source disables the two image commands again.
void QMTimeLineEditActions::setSceneImageSource(SceneImageSource source)
{
    m_sceneImage = std::move(source);
    updateActions();
}

void QMTimeLineEditActions::copyImage(bool withBackground)
{
    const QImage image = m_sceneImage ? m_sceneImage(withBackground) : QImage();
    // Covers both a missing source and one that returned no image. The clipboard keeps its
    // contents in that case, and the beep is the only sign.
    if (image.isNull()) {
        QApplication::beep();
        return;
    }
    QApplication::clipboard()->setImage(image);
}
