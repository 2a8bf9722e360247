/*
 * Lists the keyboard shortcuts in a two-column tree, grouped under bold headings. The constructor
 * asks for all rows at once: the menu bar is walked recursively for actions that have shortcuts,
 * then a fixed table is added for keys that are not read from the menus. Rows carry their group as
 * text, and equal text is what puts them under the same heading. The menus are read only during
 * construction, so a shortcut changed later appears when a new dialogue is made.
 */
#include "ui/window/QMKeyboardShortcutsDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Menu texts mark their mnemonic letter with an ampersand, which should not appear in the list:
// "&File" becomes "File".
QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

// Appends a row for each action with a shortcut, in menu order, and goes down into submenus. The
// group grows into a path on the way, so a submenu "Zoom" in the group "View" gives "View › Zoom".
// Actions without keys leave no row, and a menu in which nothing has keys gets no heading.
void addMenu(const QMenu& menu, const QString& group, std::vector<QMKeyboardShortcutsDialog::Row>& rows)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        // An action that opens a submenu is only a way into it, so it gets no row of its own.
        if (const QMenu* sub = action->menu()) {
            addMenu(*sub, group + QStringLiteral(" › ") + plain(action->text()), rows);
            continue;
        }
        // An action can have several shortcuts. They share one row, separated by commas and
        // written in the platform's own notation.
        QStringList keys;
        for (const QKeySequence& shortcut : action->shortcuts())
            if (!shortcut.isEmpty())
                keys << shortcut.toString(QKeySequence::NativeText);
        if (!keys.isEmpty())
            rows.push_back({ group, plain(action->text()), keys.join(QStringLiteral(", ")) });
    }
}

} // namespace

// These rows are only text for display and bind nothing. When the handling of one of these keys
// changes, its row has to be changed here by hand. The table is built on the first call and kept
// from then on.
const std::vector<QMKeyboardShortcutsDialog::Row>& QMKeyboardShortcutsDialog::fixedRows()
{
    static const std::vector<Row> rows = [] {
        const QString timeline = QStringLiteral("Timeline (anywhere in the window but a text field)");
        const QString full = QStringLiteral("Full-Screen Playback");
        // Turns alternative keys into one text, in the same form that addMenu gives to menu
        // shortcuts. The wheel entry below is written out by hand, because a key sequence cannot
        // describe a wheel movement.
        const auto keys = [](std::initializer_list<QKeyCombination> alternatives) {
            QStringList texts;
            for (QKeyCombination key : alternatives)
                texts << QKeySequence(key).toString(QKeySequence::NativeText);
            return texts.join(QStringLiteral(", "));
        };
        return std::vector<Row> {
            { timeline, QStringLiteral("Play or stop"), keys({ Qt::Key_Space }) },
            { timeline, QStringLiteral("Play from Mark In to Mark Out, repeating"),
                keys({ Qt::ALT | Qt::Key_Space }) },
            { timeline, QStringLiteral("Playhead one frame back / on"),
                keys({ Qt::Key_Left, Qt::Key_Right }) },
            { timeline, QStringLiteral("Playhead one second back / on"),
                keys({ Qt::ALT | Qt::Key_Left, Qt::ALT | Qt::Key_Right }) },
            { timeline, QStringLiteral("Scroll the tracks a line up / down"),
                keys({ Qt::Key_Up, Qt::Key_Down }) },
            { timeline, QStringLiteral("Scroll the tracks a page up / down"),
                keys({ Qt::Key_PageUp, Qt::Key_PageDown }) },
            { timeline, QStringLiteral("Delete the selected item or seize knob (timeline focused)"),
                keys({ Qt::Key_Delete, Qt::Key_Backspace }) },
            { timeline, QStringLiteral("Zoom the time axis around the mouse"), QStringLiteral("Ctrl+Wheel") },
            { full, QStringLiteral("Play or stop"), keys({ Qt::Key_Space }) },
            { full, QStringLiteral("Leave full screen"), keys({ Qt::Key_Escape }) },
        };
    }();
    return rows;
}

// Menu rows come first, in the order of the menu bar, and the fixed rows follow. An entry that
// sits directly in the bar without a menu is passed over.
std::vector<QMKeyboardShortcutsDialog::Row> QMKeyboardShortcutsDialog::rows(const QMenuBar& menus)
{
    std::vector<Row> rows;
    for (QAction* action : menus.actions())
        if (const QMenu* menu = action->menu())
            addMenu(*menu, plain(action->text()), rows);
    const std::vector<Row>& fixed = fixedRows();
    rows.insert(rows.end(), fixed.begin(), fixed.end());
    return rows;
}

QMKeyboardShortcutsDialog::QMKeyboardShortcutsDialog(const QMenuBar& menus, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    setAccessibleName(QStringLiteral("Keyboard Shortcuts"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setAccessibleName(QStringLiteral("Shortcuts"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({ QStringLiteral("Command"), QStringLiteral("Keys") });
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setUniformRowHeights(true);
    // Finds the heading for a group name. The headings appear in the order in which their groups
    // first occur, since each is appended to the tree when made; the hash has no say in the order.
    QHash<QString, QTreeWidgetItem*> groups;
    for (const Row& row : rows(menus)) {
        // Looking up a new name inserts a null pointer, and the reference lets the block below
        // fill that same slot.
        QTreeWidgetItem*& group = groups[row.group];
        if (!group) {
            group = new QTreeWidgetItem(m_list, { row.group });
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            // Spanning and expanding act through the tree, so they must come after the item has
            // been added to it, which its constructor does.
            group->setFirstColumnSpanned(true);
            group->setExpanded(true);
        }
        new QTreeWidgetItem(group, { row.command, row.keys });
    }
    // Rows under a collapsed heading would not count towards the column width, so everything is
    // expanded before the column is measured.
    m_list->expandAll();
    m_list->resizeColumnToContents(0);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    // The Close button has the reject role, so pressing it arrives as rejected and not as
    // accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 620);
}
