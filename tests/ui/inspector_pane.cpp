// The inspector pane through its real widgets: the panel for the selection, the shared speed
// controls with their undo steps, the value field's stepping and editing rules, and every
// built-in behavior's generated panel against the file form.
#include "animation/QMBehaviorRegistry.h"
#include "animation/behaviors/QMBehaviorPanZoom.h"
#include "document/QMBuiltInBehaviors.h"
#include "foundation/PropertyList.h"
#include "timeline/test_editing_fixture.h"
#include "ui/inspector/QMDisclosureBox.h"
#include "ui/inspector/QMFramingEditor.h"
#include "ui/inspector/QMInspectorPane.h"
#include "ui/inspector/QMValueTextField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// Each pane test starts from the timeline document of TimeLineTest with a QMInspectorPane built
// over it. A test changes the selection, calls updateInspector(), and then works the pane's
// widgets as a user would. The outcome is read from the behavior behind the selected item and from
// undo.changeCount(), so an edit has to reach the model and also be recorded as a single step. The
// value field and the disclosure box are tested at the end on their own, without a document.
class InspectorPaneTest : public TimeLineTest {
protected:
    // The base fixture goes first because the pane is built on *timeline. The behaviors are
    // registered before a test lists the registry's class names or creates a behavior by name.
    void SetUp() override
    {
        TimeLineTest::SetUp();
        qmRegisterBuiltInBehaviors();
        pane = std::make_unique<QMInspectorPane>(*timeline, center, QStringList { frames.path() });
        pane->resize(300, 500);
    }
    // Drops the pane while the timeline it refers to still exists.
    void TearDown() override { pane.reset(); }

    // Adds an animation of the given class, selects it and refreshes the pane. The x position
    // follows from the number of items already there: 10 with none, 70 with one, 130 with two. At
    // a width of 50 this leaves a gap of 10, so the loops over all classes can add item after item
    // without overlaps.
    QMAnimationGroup* select(const QString& className)
    {
        QMAnimationGroup* item
            = add(behaviorItem(0, 1, 10 + 60 * double(timeline->items().size()), 50, className));
        timeline->selectItem(item);
        pane->updateInspector();
        return item;
    }

    // Declared before the pane, so the directory is removed only after the pane is gone.
    QTemporaryDir frames;
    std::unique_ptr<QMInspectorPane> pane;
};

TEST_F(InspectorPaneTest, TrackSelectionShowsTheTwoLineText)
{
    // Rows are selected by indexes from 0, while the text counts from 1: selectRow(0, 1) reads as
    // Index 1 and Index 2.
    timeline->selectRow(0, 1);
    pane->updateInspector();
    EXPECT_EQ(pane->titleLabel()->text(), "Track & Layer");
    EXPECT_EQ(pane->trackInfoLabel()->text(),
        "Track 'Media Track 1' at Index 1\nLayer 'Animation Layer' at Index 2");
    // The pane is not shown in this test, so isVisible() would be false whatever the pane did.
    // isVisibleTo() asks whether the box would appear together with the pane.
    EXPECT_TRUE(pane->trackInfoLabel()->parentWidget()->isVisibleTo(pane.get()));
}

TEST_F(InspectorPaneTest, SpeedSliderAtFiftySetsHalfSpeedAndOneUndoStepOnRelease)
{
    QMAnimationGroup* item = select("QMBehaviorMoveTo");
    ASSERT_TRUE(pane->speedSlider()->isEnabled());
    const int steps = undo.changeCount();
    // Stands for the mouse button held on the slider. The values 80 and 50 then belong to one
    // drag, and the undo count must not move until the release.
    pane->speedSlider()->setSliderDown(true);
    pane->speedSlider()->setValue(80);
    pane->speedSlider()->setValue(50);
    EXPECT_EQ(undo.changeCount(), steps);
    pane->speedSlider()->setSliderDown(false); // the release
    EXPECT_FLOAT_EQ(item->behavior()->shapeSpeed(), 0.5f);
    EXPECT_EQ(pane->speedField()->text(), "50");
    EXPECT_EQ(undo.changeCount(), steps + 1);
}

TEST_F(InspectorPaneTest, APanAndZoomsWindowsAreDraggedOnTheThumbnailAsOneUndoStepEach)
{
    QMAnimationGroup* item = select("QMBehaviorPanZoom");
    auto* pan = static_cast<QMBehaviorPanZoom*>(item->behavior());
    QMFramingEditor* editor = pane->framingEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isEnabled()) << "random framing leaves the fixed windows unused";
    // Changed directly on the behavior and not through the pane, so the pane needs a refresh
    // before its editor can follow.
    pan->setRandomFraming(false);
    pan->setEndFraming({ 0.5f, 0.5f, 2.0f });
    pane->updateInspector();
    // Fetched again, since the pointer from before the refresh need not be the editor the pane
    // shows now.
    editor = pane->framingEditor();
    ASSERT_TRUE(editor->isEnabled());
    editor->resize(220, 150);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));

    // The end window (a quarter of the picture, in the middle) dragged right by a tenth of the
    // picture's width: its centre goes from 0.5 to 0.6; the drag is one undo step, at its end.
    const QRectF picture = editor->pictureRect();
    const QRectF end = editor->windowRect(true);
    // At zoom 2 the window spans half the picture on each axis.
    EXPECT_NEAR(end.width(), picture.width() / 2, 0.5);
    const QPoint from = end.center().toPoint();
    // The tenth is rounded to whole pixels. The check below therefore works out the new centre
    // from the pixels really moved instead of expecting exactly 0.6.
    const QPoint to = from + QPoint(int(std::lround(picture.width() / 10)), 0);
    const int steps = undo.changeCount();
    QTest::mousePress(editor, Qt::LeftButton, {}, from);
    QTest::mouseMove(editor, from + QPoint(5, 0));
    QTest::mouseMove(editor, to);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, to);
    EXPECT_NEAR(pan->endFraming().centreX, 0.5f + float((to.x() - from.x()) / picture.width()), 1e-3f);
    EXPECT_NEAR(pan->endFraming().centreY, 0.5f, 1e-3f);
    EXPECT_EQ(undo.changeCount(), steps + 1);
    // Dragged far past the edge, the window stops at it: zoom 2 keeps its centre within 0.25 … 0.75.
    QTest::mousePress(editor, Qt::LeftButton, {}, editor->windowRect(true).center().toPoint());
    // The test sends no move between press and release, so the release position alone has to carry
    // the drag.
    QTest::mouseRelease(
        editor, Qt::LeftButton, {}, editor->windowRect(true).center().toPoint() + QPoint(500, 500));
    // Half the window is a quarter of the picture, so the centre can go no further than 1 - 0.25 =
    // 0.75 on either axis.
    EXPECT_FLOAT_EQ(pan->endFraming().centreX, 0.75f);
    EXPECT_FLOAT_EQ(pan->endFraming().centreY, 0.75f);
    // The wheel over the start window (the whole picture) zooms it in.
    QWheelEvent wheel(editor->windowRect(false).topLeft() + QPointF(3, 3), editor->mapToGlobal(QPointF(3, 3)),
        QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The end window now sits in the lower right corner, so a point 3 pixels inside the top left
    // corner belongs to the start window only. A delta of 120 is one notch of an ordinary wheel,
    // and it takes the zoom from 1.0 to 1.1.
    QApplication::sendEvent(editor, &wheel);
    EXPECT_NEAR(pan->startFraming().zoom, 1.1f, 1e-4f);
    // The first drag, the drag past the edge and the wheel notch have added one step each.
    EXPECT_EQ(undo.changeCount(), steps + 3);
    undo.undo();
    EXPECT_NEAR(pan->startFraming().zoom, 1.0f, 1e-4f);
}

TEST_F(InspectorPaneTest, WithoutSeizePointsSpeedShowsHundredDisabled)
{
    // Rotate has no speed to edit. The shared controls stay in the pane but are switched off and
    // read 100, which is a speed of 1.
    select("QMBehaviorRotate");
    EXPECT_EQ(pane->speedSlider()->value(), 100);
    EXPECT_EQ(pane->speedField()->text(), "100");
    EXPECT_FALSE(pane->speedSlider()->isEnabled());
    EXPECT_FALSE(pane->speedField()->isEnabled());
    EXPECT_FALSE(pane->equalSpeedSwitch()->isEnabled());
    EXPECT_FALSE(pane->equalSpeedSwitch()->isChecked());
}

// Edits each generated control once and then compares several views of the result: the
// controller's value, the undo count, and the value shown by a new behavior loaded from the XML.
// The options of a class are edited one after another on the same item, so the later ones run with
// the earlier changes in place.
TEST_F(InspectorPaneTest, EveryBuiltInPanelControlRoundTripsItsOptionThroughTheFile)
{
    using Kind = QMBehaviorOptionDescription::Kind;
    // Counted so that an empty registry, or a filter that skips too much, cannot let the loop pass
    // without testing anything.
    int panels = 0;
    for (const QString& className : QMBehaviorRegistry().classNames()) {
        // The plug-in behavior shows the panel of its plug-in, so it has no generated one to walk
        // through.
        if (!className.startsWith("QMBehavior") || className == "QMBehaviorPlugin")
            continue;
        SCOPED_TRACE(className.toStdString());
        QMAnimationGroup* item = select(className);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(pane->behaviorPanel(), nullptr);
        ++panels;
        const QMBehaviorOptionDescriptions options = pane->controller().options();
        for (int i = 0; i < options.size(); ++i) {
            const QMBehaviorOptionDescription& option = options[i];
            SCOPED_TRACE(option.label.toStdString());
            // The index ties everything together: description i, control i and the controller's
            // value i belong to the same option.
            QWidget* control = pane->optionControl(i);
            ASSERT_NE(control, nullptr);
            EXPECT_FALSE(control->accessibleName().isEmpty());
            const double before = pane->controller().behaviorOptionValue(i);
            double wanted = before;
            const int steps = undo.changeCount();
            switch (option.kind) {
            case Kind::Number: {
                QMValueTextField* field = pane->optionField(i);
                ASSERT_NE(field, nullptr);
                // Aims at a whole number 61 % into the range. A range of 0 to 10 gives round(6.1)
                // = 6, and if the option already stands at 6, 5 is taken instead, because an edit
                // that changes nothing could not be expected to add an undo step.
                wanted = std::round(option.minimum + (option.maximum - option.minimum) * 0.61);
                if (wanted == std::round(before))
                    wanted -= 1;
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, QMValueTextField::textForValue(wanted, option.format));
                QTest::keyClick(field, Qt::Key_Return);
                // The slider counts in steps of the format, not in units: a value of 6 with the
                // format 0.0 has a step of 0.1 and puts the slider at 60.
                EXPECT_EQ(static_cast<QSlider*>(control)->value(),
                    std::lround(wanted / QMValueTextField::stepForFormat(option.format)));
                break;
            }
            case Kind::Check:
                wanted = before != 0 ? 0 : 1;
                static_cast<QCheckBox*>(control)->click();
                break;
            case Kind::Menu: {
                auto* popup = static_cast<QComboBox*>(control);
                // Takes the last entry, or the first if the last is already current, so the choice
                // changes. The option's value is the data stored with the entry, not its index.
                const int index = popup->currentIndex() == popup->count() - 1 ? 0 : popup->count() - 1;
                wanted = popup->itemData(index).toInt();
                popup->setCurrentIndex(index);
                // QComboBox sends activated() only for a choice by the user, not for
                // setCurrentIndex(), so the test sends it itself.
                emit popup->activated(index);
                break;
            }
            case Kind::Colour:
                // The colour dialog is modal; the well's choice goes the same way.
                wanted = 0.25;
                // The one number read back for a colour is its first component, hence 0.25.
                pane->controller().behaviorColourDidChange(i, 0.25, 0.5, 0.75);
                break;
            case Kind::Text: {
                // Typed, then taken over as the field is left (a line field also on Return).
                const QString typed = QStringLiteral("Sea"); // key clicks type ASCII only
                // The cursor is moved to the end before typing, so the old text stays in front of
                // the new.
                const QString expected = pane->controller().behaviorOptionText(i) + typed;
                if (auto* line = qobject_cast<QLineEdit*>(control)) {
                    line->setFocus();
                    line->end(false);
                    QTest::keyClicks(line, typed);
                    QTest::keyClick(line, Qt::Key_Return);
                } else {
                    auto* edit = qobject_cast<QPlainTextEdit*>(control);
                    ASSERT_NE(edit, nullptr);
                    edit->moveCursor(QTextCursor::End);
                    QTest::keyClicks(edit, typed);
                    // The pane is not shown here and no real change of focus can be counted on.
                    // The event that completes the edit is therefore sent by hand.
                    QFocusEvent leave(QEvent::FocusOut);
                    QApplication::sendEvent(edit, &leave);
                }
                EXPECT_EQ(pane->controller().behaviorOptionText(i), expected);
                EXPECT_EQ(QMBehaviorOptionValues::shownText(*item->behavior(), option), expected);
                break;
            }
            }
            // A text option leaves wanted at before, so its number is expected to stay as it was.
            EXPECT_NEAR(pane->controller().behaviorOptionValue(i), wanted, 1e-3);
            EXPECT_EQ(undo.changeCount(), steps + 1) << "one undo step per completed edit";

            // Goes all the way through the XML and into a new object, so an option that is changed
            // in memory but not written, or written but not read, fails here.
            const std::optional<QByteArray> xml = PropertyList::toXml(item->behavior()->encodedDictionary());
            ASSERT_TRUE(xml);
            const PropertyList::ReadResult read = PropertyList::read(*xml);
            ASSERT_TRUE(read.ok());
            std::unique_ptr<QMBehavior> loaded = QMBehaviorRegistry().create(className);
            loaded->initWithDictionary(read.value->toMap());
            EXPECT_NEAR(QMBehaviorOptionValues::shownValue(*loaded, option), wanted, 1e-3);
        }
    }
    // A lower bound, so that registering another behavior does not break the test.
    EXPECT_GE(panels, 27);
}

// The pane as the window shows it, saved to QM_SCREENSHOT_DIR when set.
TEST_F(InspectorPaneTest, PaintsABehaviorPanelWithItsSharedPanels)
{
    select("QMBehaviorCylinder");
    pane->show();
    const QImage image = pane->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(pane->facePopup()->isVisibleTo(pane.get()));
    EXPECT_EQ(pane->facePopup()->count(), 3);
    const QString shots = qEnvironmentVariable("QM_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(image.save(shots + "/inspector-cylinder.png"));
    }
    QMAnimationGroup* media = add(filesItem(0, { "/photos/a.jpg" }));
    timeline->selectItem(media);
    pane->updateInspector();
    EXPECT_TRUE(pane->borderPopup()->isVisibleTo(pane.get()));
    // One pane serves both items, so a popup shown for the cylinder has to be hidden again for the
    // media item.
    EXPECT_FALSE(pane->facePopup()->isVisibleTo(pane.get()));
    if (!shots.isEmpty()) {
        EXPECT_TRUE(pane->grab().save(shots + "/inspector-media.png"));
    }
}

TEST_F(InspectorPaneTest, EveryBuiltInPanelShowsItsLabelsWhole)
{
    pane->show();
    for (const QString& className : QMBehaviorRegistry().classNames()) {
        if (!className.startsWith("QMBehavior") || className == "QMBehaviorPlugin")
            continue;
        SCOPED_TRACE(className.toStdString());
        select(className);
        // Lets the layout work posted by the new panel run. Without it the labels could still have
        // the widths from before.
        QCoreApplication::processEvents();
        for (const QLabel* label : pane->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(pane.get()) || label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            // A label narrower than its size hint would cut its text.
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
    }
}

// A number format and the step that one click in an end zone of the field has to make with it.
struct StepCase {
    const char* format;
    double step;
};

TEST(ValueTextField, PressesInTheEndZonesStepByTheFormatsPlaces)
{
    // The step is one unit in the last decimal place: two places give 0.01, none gives 1. Grouping
    // commas, a unit behind the digits and a second pattern after the semicolon do not alter it,
    // and an empty format steps by 0.01.
    const StepCase cases[] = { { "#,##0.00", 0.01 }, { "0.0", 0.1 }, { "0", 1 }, { "0.0000", 0.0001 },
        { "", 0.01 }, { "0.0 cm", 0.1 }, { "#,##0.000;-#,##0.000", 0.001 } };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.format);
        // The second argument is false for the empty format only, as its first character is the
        // terminating zero.
        EXPECT_DOUBLE_EQ(QMValueTextField::stepForFormat(c.format, *c.format != 0), c.step);
        QMValueTextField field;
        field.setFormat(c.format);
        field.resize(100, 22);
        field.setValue(5);
        // Up at the right end, down at the left; a press and release makes one step.
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(96, 11));
        EXPECT_NEAR(field.value(), 5 + c.step, 1e-9);
        // Two clicks down from 5 + step pass through 5 and end at 5 - step, as in 5.01, 5.00,
        // 4.99. This shows that both directions use the same step.
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(3, 11));
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(3, 11));
        EXPECT_NEAR(field.value(), 5 - c.step, 1e-9);
        // The middle is an ordinary press.
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(50, 11));
        EXPECT_NEAR(field.value(), 5 - c.step, 1e-9);
    }
    EXPECT_EQ(QMValueTextField::textForValue(1234.5, "#,##0.00"), "1,234.50");
    // Rounded to one place this is zero, and the minus sign must not be left in front of it.
    EXPECT_EQ(QMValueTextField::textForValue(-0.01, "0.0"), "0.0");
}

TEST(ValueTextField, BlankTypedLeavesTheTextAndTabWithoutChangeMovesFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QMValueTextField;
    auto* second = new QMValueTextField;
    first->setFormat("0");
    first->setValue(12);
    layout->addWidget(first);
    layout->addWidget(second);
    int actions = 0;
    QObject::connect(first, &QMValueTextField::valueAction, [&](QMValueTextField*, bool) { ++actions; });
    window.show();
    QApplication::setActiveWindow(&window);
    // Only an active window gives its widgets the keyboard focus, and the hasFocus() checks below
    // depend on that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    // Behind the last digit, where an accepted blank would turn the text into "12" and a space.
    first->setCursorPosition(2);
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_EQ(first->text(), "12");
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(actions, 0);

    // A changed text is taken when editing ends.
    first->setFocus();
    first->selectAll();
    QTest::keyClicks(first, "30");
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(actions, 1);
    // Return does not only take the value, it also gives up the focus.
    EXPECT_FALSE(first->hasFocus());
    EXPECT_EQ(first->value(), 30);
}

TEST(DisclosureBox, ClosingHidesTheContentAndTellsTheDelegate)
{
    auto* header = new QLabel("Timing");
    auto* content = new QLabel("content");
    // Gives the content a height of its own, so that the closed box is certain to be lower than
    // the open one.
    content->setMinimumHeight(60);
    QMDisclosureBox box(header, content);
    int told = 0;
    // Called for closing and for opening alike, so the two clicks below add up to 2.
    box.setDelegate([&](QMDisclosureBox* sender) {
        EXPECT_EQ(sender, &box);
        ++told;
    });
    const int open = box.height();
    box.disclosureButton()->click();
    EXPECT_FALSE(box.isDisclosed());
    EXPECT_FALSE(content->isVisibleTo(&box));
    EXPECT_EQ(box.height(), header->sizeHint().height());
    EXPECT_LT(box.height(), open);
    box.disclosureButton()->click();
    EXPECT_EQ(box.height(), open);
    EXPECT_EQ(told, 2);
}

} // namespace
