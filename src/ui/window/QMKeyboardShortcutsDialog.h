#pragma once
// Help › Keyboard Shortcuts: every shortcut of the window's menus, read from the menus themselves
// when the list opens (so none is left out or out of date), and the keys of the timeline and of
// full-screen playback that no menu item carries.
#include <QDialog>
#include <QString>

#include <vector>

class QMenuBar;
class QTreeWidget;

class QMKeyboardShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QString group; // the menu, or "Timeline" / "Full-Screen Playback"
        QString command;
        QString keys; // as the desktop writes them, alternatives joined by ", "
    };
    // The menus' rows in menu order (submenus under their menu's name), then the fixed keys.
    static std::vector<Row> rows(const QMenuBar& menus);
    static const std::vector<Row>& fixedRows();

    explicit QMKeyboardShortcutsDialog(const QMenuBar& menus, QWidget* parent = nullptr);
    QTreeWidget* list() const { return m_list; }

private:
    QTreeWidget* m_list = nullptr;
};
