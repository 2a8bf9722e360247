// The playhead's keys anywhere in a window: from a list, a button or the timeline they move the
// playhead and play; in a text field they type; other windows and other modifiers keep theirs.
// And Help › Keyboard Shortcuts lists every key the menus carry.
#include "timeline_fixture.h"

#include "timeline/QMTimeLineController.h"
#include "ui/window/QMKeyboardShortcutsDialog.h"
#include "ui/window/QMWindowKeys.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Puts a list, a button, a text field and a spin box into a window beside the timeline pane of the
// base fixture. QMWindowKeys watches that window and gets the timeline through a callback, so keys
// pressed in these controls can be followed to the playhead.
class WindowKeysTest : public TimelinePaneTest {
protected:
    void SetUp() override
    {
        TimelinePaneTest::SetUp();
        openDemo(&clock);
        showPane();
        auto* layout = new QVBoxLayout(&window);
        list = new QListWidget(&window);
        list->addItems({ "one", "two", "three" });
        // The middle row, so that a step either way would show as a change.
        list->setCurrentRow(1);
        button = new QPushButton(QStringLiteral("Camera"), &window);
        field = new QLineEdit(&window);
        spin = new QSpinBox(&window);
        for (QWidget* w : std::initializer_list<QWidget*> { list, button, field, spin })
            layout->addWidget(w);
        // The callback looks the timeline up when it is called instead of holding a pointer taken
        // now.
        keys = new QMWindowKeys(window, [this] { return &timeline(); });
        window.show();
    }

    // Parent of the four controls below, which Qt deletes along with it; the plain pointers own
    // nothing.
    QWidget window;
    QListWidget* list = nullptr;
    QPushButton* button = nullptr;
    QLineEdit* field = nullptr;
    QSpinBox* spin = nullptr;
    QMWindowKeys* keys = nullptr;
};

} // namespace

TEST_F(WindowKeysTest, ThePlayheadKeysReachTheTimelineFromAnyControlButATextField)
{
    struct Case {
        const char* where;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int playhead; // from 100
    };
    // A plain arrow moves by 1 and Alt with an arrow by 25: from 100, Alt+Right gives 125 and
    // Alt+Left 75. The rows that stay at 100 are keys the playhead must leave to others.
    const Case cases[] = {
        { "list", Qt::Key_Right, Qt::NoModifier, 101 },
        { "list", Qt::Key_Left, Qt::NoModifier, 99 },
        { "list", Qt::Key_Right, Qt::AltModifier, 125 },
        { "button", Qt::Key_Left, Qt::AltModifier, 75 },
        { "button", Qt::Key_Right, Qt::NoModifier, 101 },
        { "list", Qt::Key_Right, Qt::ControlModifier, 100 }, // another command's key
        { "list", Qt::Key_Right, Qt::ShiftModifier, 100 },
        { "field", Qt::Key_Right, Qt::NoModifier, 100 },
        { "field", Qt::Key_Left, Qt::AltModifier, 100 },
        { "spin", Qt::Key_Up, Qt::NoModifier, 100 },
    };
    // The names used in the table; at() throws on a misspelt one instead of passing a null widget.
    const std::map<std::string, QWidget*> widgets { { "list", list }, { "button", button },
        { "field", field }, { "spin", spin } };
    for (const Case& c : cases) {
        // Put back for each row, so that no case depends on the one before.
        timeline().setPlayhead(100);
        QWidget* target = widgets.at(c.where);
        target->setFocus();
        QTest::keyClick(target, c.key, c.modifiers);
        EXPECT_EQ(timeline().playhead(), c.playhead) << c.where << " " << c.key << " " << int(c.modifiers);
    }
    // The list kept its own row: the arrows went to the playhead, not to it.
    EXPECT_EQ(list->currentRow(), 1);
    // One Up from the starting value of 0: the key that left the playhead alone did reach the spin
    // box.
    EXPECT_EQ(spin->value(), 1) << "the field's own arrows still work";
}

TEST_F(WindowKeysTest, SpacePlaysFromAButtonWithoutPressingItAndTypesInAField)
{
    // Space normally clicks a focused QPushButton, so a count of zero shows that the key was taken
    // before the button saw it.
    QSignalSpy clicked(button, &QPushButton::clicked);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_TRUE(pane->isPlaying());
    // Space is a toggle: the second press stops what the first one started.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_FALSE(pane->isPlaying());
    EXPECT_EQ(clicked.count(), 0);

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("a b"));
    EXPECT_EQ(field->text(), "a b");
    EXPECT_FALSE(pane->isPlaying());

    // Another window's keys are its own.
    QWidget other;
    auto* otherButton = new QPushButton(QStringLiteral("OK"), &other);
    QSignalSpy otherClicked(otherButton, &QPushButton::clicked);
    other.show();
    otherButton->setFocus();
    QTest::keyClick(otherButton, Qt::Key_Space);
    EXPECT_EQ(otherClicked.count(), 1);
    EXPECT_FALSE(pane->isPlaying());
}

TEST(WindowKeys, TextEntriesAreTheEditableFields)
{
    QLineEdit line;
    QSpinBox spin;
    QComboBox plainCombo;
    QComboBox editableCombo;
    editableCombo.setEditable(true);
    QPushButton button;
    QTreeWidget tree;
    for (QWidget* w : std::initializer_list<QWidget*> { &line, &spin, &editableCombo })
        EXPECT_TRUE(QMWindowKeys::isTextEntry(w)) << w->metaObject()->className();
    // A null widget, as when nothing has the focus, is accepted and counts as no text entry.
    for (QWidget* w : std::initializer_list<QWidget*> { &plainCombo, &button, &tree, nullptr })
        EXPECT_FALSE(QMWindowKeys::isTextEntry(w)) << (w ? w->metaObject()->className() : "none");
}

// Builds a small menu bar that has a mnemonic, an item without keys, a submenu and an action with
// two shortcuts, then compares the rows made from it with the dialogue's list.
TEST(KeyboardShortcuts, ListsEveryShortcutOfTheMenusAndTheTimelineKeys)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Save"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addAction(QStringLiteral("Revert"));
    // A submenu's rows carry the whole path as their group, "File › Open Recent", with the
    // mnemonic's ampersand removed.
    QMenu* recent = file->addMenu(QStringLiteral("Open &Recent"));
    recent->addAction(QStringLiteral("Clear Menu"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    QAction* redo = file->addAction(QStringLiteral("Redo"));
    // Two shortcuts of one action share a row, joined by a comma in the order given here.
    redo->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y) });
    QMenu* window = bar.addMenu(QStringLiteral("&Window"));
    window->addAction(QStringLiteral("Full Screen"))->setShortcut(QKeySequence(Qt::Key_F11));

    const auto rows = QMKeyboardShortcutsDialog::rows(bar);
    const auto has = [&rows](const QString& group, const QString& command, const QString& keys) {
        return std::any_of(rows.begin(), rows.end(), [&](const QMKeyboardShortcutsDialog::Row& r) {
            return r.group == group && r.command == command && r.keys == keys;
        });
    };
    EXPECT_TRUE(has("File", "Save", "Ctrl+S"));
    EXPECT_TRUE(has("File › Open Recent", "Clear Menu", "Ctrl+Alt+C"));
    EXPECT_TRUE(has("File", "Redo", "Ctrl+Shift+Z, Ctrl+Y"));
    EXPECT_TRUE(has("Window", "Full Screen", "F11"));
    EXPECT_FALSE(std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.command == "Revert"; }))
        << "an item without keys is not a shortcut";
    // Save, Clear Menu, Redo and Full Screen: Redo counts once despite its two keys, and Revert
    // not at all.
    const size_t fromMenus = 4;
    EXPECT_EQ(rows.size(), fromMenus + QMKeyboardShortcutsDialog::fixedRows().size());
    for (const char* key : { "Space", "Left, Right", "PgUp, PgDown", "Esc" })
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [key](const auto& r) { return r.keys == key; }))
            << key;

    // The dialogue shows them all, under their menus.
    QMKeyboardShortcutsDialog dialog(bar);
    int listed = 0;
    // The top level holds the groups and their children the shortcuts, so the children are added
    // up across the groups.
    for (int g = 0; g < dialog.list()->topLevelItemCount(); ++g)
        listed += dialog.list()->topLevelItem(g)->childCount();
    EXPECT_EQ(listed, int(rows.size()));
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(0), "File");
    EXPECT_FALSE(dialog.accessibleName().isEmpty());
}
