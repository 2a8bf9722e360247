// The inspector's generated panel for a composition animation, with the real composition module:
// one row per input with its kind of control, values that reach the behavior at once, one undo
// step per completed edit, values shown again after an undo, and the debug information alert.
#include "composition_support.h"
#include "document/QMCompositionModule.h"
#include "foundation/SupportPaths.h"
#include "show/QMAnimationGroup.h"
#include "timeline/test_editing_fixture.h"
#include "ui/controls/QMColorWell.h"
#include "ui/inspector/QMCompositionPanel.h"
#include "ui/inspector/QMInspectorPane.h"
#include "ui/inspector/QMValueTextField.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Writes a small composition into a temporary data directory, selects a timeline item whose
// behavior carries its title, and operates the panel that the inspector generates for it. The
// tests find a control by input key, through the tag the behavior assigned to that key. After an
// edit they compare three things: what the widgets show, what the behavior encodes, and how many
// undo steps exist. The composition module is shared by the whole run, while the directory, pane
// and item are made anew for each test.
const char* const kProbe
    = "/*{ \"DESCRIPTION\": \"A probe.\",\n"
      "  \"INPUTS\": [ {\"NAME\": \"Image\", \"TYPE\": \"image\"},\n"
      "    {\"NAME\": \"n\", \"TYPE\": \"float\", \"LABEL\": \"Amount\", \"MIN\": 2, \"MAX\": 5, "
      "\"DEFAULT\": 3},\n"
      "    {\"NAME\": \"c\", \"TYPE\": \"color\", \"LABEL\": \"Colour\", \"DEFAULT\": [1, 0, 0, 1]},\n"
      "    {\"NAME\": \"on\", \"TYPE\": \"bool\", \"LABEL\": \"On\"},\n"
      "    {\"NAME\": \"caption\", \"TYPE\": \"text\", \"LABEL\": \"Caption\", \"DEFAULT\": \"hi\"},\n"
      "    {\"NAME\": \"style\", \"TYPE\": \"long\", \"LABEL\": \"Style\", \"MIN\": 0, \"MAX\": 2} ],\n"
      "  \"OUTPUTS\": [ {\"NAME\": \"OutputImage\", \"TYPE\": \"image\"},\n"
      "    {\"NAME\": \"nRange\", \"TYPE\": \"text\", \"VALUE\": \"0,10\"},\n"
      "    {\"NAME\": \"styleIndexTitles\", \"TYPE\": \"text\", \"VALUE\": \"Soft,Hard,Wild\"} ] }*/\n"
      "void main() { gl_FragColor = IMG_THIS_PIXEL() * c * n; }\n";

// The fixture works in a fixed order: module, data directory, composition file, pane, then the
// titled item and its selection. A failed ASSERT in SetUp keeps the test body from running, so the
// tests can use item, panel and controls without checking them again.
class CompositionInspectorTest : public TimeLineTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qmTestCompositionsReady()) << "the composition module could not be loaded";
        TimeLineTest::SetUp();
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("XDG_DATA_HOME");
        // Set before the compositions path is asked for, so that the probe is not written among
        // the user's own data.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QDir().mkpath(SupportPaths::compositionsPath());
        QFile file(SupportPaths::compositionsPath() + "/Probe.qtz");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kProbe);
        file.close();
        QMCompositionModule::setAlertPresenter(&alerts);

        pane = std::make_unique<QMInspectorPane>(*timeline, center, QStringList {});
        pane->resize(320, 700);
        pane->show();
        auto made = behaviorItem(0, 1, 10, 100, "QMBehaviorComposition");
        ASSERT_NE(made->behavior(), nullptr);
        made->behavior()->setTitle("Probe");
        item = add(made);
        timeline->selectItem(item);
        // The panel is generated for the selected item, so it is fetched only after the selection
        // and this update.
        pane->updateInspector();
        panel = pane->compositionPanel();
        ASSERT_NE(panel, nullptr);
        controls = dynamic_cast<QMCompositionControls*>(item->behavior());
        ASSERT_NE(controls, nullptr);
    }
    void TearDown() override
    {
        // The pane was built on the timeline, so it goes first, while the timeline still exists.
        pane.reset();
        // The module outlives the test and must not keep a pointer to this test's presenter.
        QMCompositionModule::setAlertPresenter(nullptr);
        qputenv("XDG_DATA_HOME", savedHome);
    }

    // Tags are looked up rather than written into the tests, since the behavior hands them out. An
    // unknown key gives -1.
    int tagOf(const QString& key) const
    {
        for (const QMCompositionControl& c : controls->controls())
            if (c.key == key)
                return c.tag;
        return -1;
    }
    // Null means either that the key has no control or that the control is of another class, so a
    // check against null also tests the kind of control.
    template <class W> W* widget(const QString& key) const
    {
        return qobject_cast<W*>(panel->control(tagOf(key)));
    }
    // The stored choice of an input, as the project file keeps it.
    QString data(const QString& key) const
    {
        // Reads the encoded form of the behavior and not the widget, so a value that is shown but
        // never stored is noticed. A missing key at either level gives an empty string.
        const Dictionary attributes
            = item->behavior()->encodedDictionary().value(QStringLiteral("Attributes")).toMap();
        return attributes.value(key).toMap().value(QStringLiteral("__QMData")).toString();
    }

    QTemporaryDir home;
    QByteArray savedHome;
    std::unique_ptr<QMInspectorPane> pane;
    // Plain pointers that the fixture does not delete. panel comes from the pane and must not be
    // used once the pane has been reset.
    QMAnimationGroup* item = nullptr;
    QMCompositionPanel* panel = nullptr;
    QMCompositionControls* controls = nullptr;
};

TEST_F(CompositionInspectorTest, ARowPerInputWithItsKindOfControl)
{
    EXPECT_EQ(panel->titleLabel()->text(), "Probe (Quartz Composition)");
    EXPECT_TRUE(panel->isVisibleTo(pane.get()));
    ASSERT_NE(widget<QMColorWell>("c"), nullptr);
    EXPECT_EQ(widget<QMColorWell>("c")->color(), QColor(255, 0, 0));
    // Colour and number inputs get a second control for the value at the end, under the input's
    // key with this suffix.
    ASSERT_NE(widget<QMColorWell>("c__QMEndValue"), nullptr);
    ASSERT_NE(widget<QSlider>("n"), nullptr);
    // The input itself declares 2 to 5, but the nRange output, "0,10", takes precedence: the
    // maximum is 10 × 100 = 1000 and not 500, and the default 3 stands at 300.
    EXPECT_EQ(widget<QSlider>("n")->maximum(), 1000) << "the range output's 0 … 10, in hundredths";
    EXPECT_EQ(widget<QSlider>("n")->value(), 300);
    QMValueTextField* field = panel->valueField(tagOf("n"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->format(), "#,##0.00;0.00;-#,##0.00");
    EXPECT_EQ(field->text(), "3.00");
    EXPECT_EQ(widget<QSlider>("n__QMEndValue")->accessibleName(), "Amount (at end)");
    ASSERT_NE(widget<QCheckBox>("on"), nullptr);
    ASSERT_NE(widget<QLineEdit>("caption"), nullptr);
    EXPECT_EQ(widget<QLineEdit>("caption")->text(), "hi");
    QComboBox* style = widget<QComboBox>("style");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->count(), 3);
    // The names come from the styleIndexTitles output; the values 0 to 2 give three entries, the
    // last being Wild.
    EXPECT_EQ(style->itemText(2), "Wild");
    // The probe declares no such input; this row is added to those of the composition.
    QComboBox* layer = widget<QComboBox>("ZZZ__QMRenderingLayer");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->currentText(), "Centre");
    EXPECT_EQ(layer->accessibleName(), "Rendering Layer");
    EXPECT_EQ(widget<QWidget>("Duration"), nullptr);
}

// A user's edit through one row of the panel (its tag), and the text the behavior stores for it;
// steps() counts the undo steps so far.
struct EditCase {
    // Becomes the last part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* key;
    // steps lets an edit check the count midway, before the edit is complete.
    std::function<void(QMCompositionPanel& panel, int tag, const std::function<int()>& steps)> edit;
    const char* stored;
};

class CompositionInspectorEdits : public CompositionInspectorTest,
                                  public ::testing::WithParamInterface<EditCase> { };

TEST_P(CompositionInspectorEdits, EachCompletedEditIsOneUndoStep)
{
    const EditCase& c = GetParam();
    // Checked here because the edits cast the control without testing it.
    ASSERT_NE(panel->control(tagOf(c.key)), nullptr);
    const QStringList before = state();
    const int steps = undo.changeCount();
    c.edit(*panel, tagOf(c.key), [this] { return undo.changeCount(); });
    EXPECT_EQ(data(c.key), c.stored);
    // Exactly one step, however many events the edit took: typing "hello" is five keys and Return,
    // yet a single undo must bring back the whole earlier state.
    EXPECT_EQ(undo.changeCount(), steps + 1);
    const QStringList after = state();
    undo.undo();
    EXPECT_EQ(state(), before);
    undo.redo();
    EXPECT_EQ(state(), after);
}

INSTANTIATE_TEST_SUITE_P(Controls, CompositionInspectorEdits,
    ::testing::Values(EditCase { "CheckBox", "on",
                          [](QMCompositionPanel& p, int tag, const auto&) {
                              // On the box itself, at the row's left end.
                              QWidget* box = p.control(tag);
                              QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                          },
                          "YES" },
        EditCase { "PopUp", "style",
            [](QMCompositionPanel& p, int tag, const auto&) {
                p.control(tag)->setFocus();
                // Moves from the first entry to the second. What is stored is the entry's number,
                // "1", and not its title, Hard.
                QTest::keyClick(p.control(tag), Qt::Key_Down);
            },
            "1" },
        EditCase { "TextField", "caption",
            [](QMCompositionPanel& p, int tag, const auto&) {
                auto* field = static_cast<QLineEdit*>(p.control(tag));
                field->setFocus();
                // Selects the default "hi" so that the typed text replaces it; Return then
                // completes the edit.
                field->selectAll();
                QTest::keyClicks(field, "hello");
                QTest::keyClick(field, Qt::Key_Return);
            },
            "hello" },
        EditCase { "ValueFieldLimitedToTheRange", "n",
            [](QMCompositionPanel& p, int tag, const auto&) {
                // The tag leads to the slider, and the number field beside it is reached through
                // valueField. Typing 12 exceeds the range 0 to 10, so the field, the slider and
                // the stored value all end at 10.
                QMValueTextField* field = p.valueField(tag);
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, "12");
                QTest::keyClick(field, Qt::Key_Return);
                EXPECT_EQ(field->text(), "10.00");
                EXPECT_EQ(static_cast<QSlider*>(p.control(tag))->value(), 1000);
            },
            "10" },
        EditCase { "ColourWellAfterOK", "c",
            [](QMCompositionPanel& p, int tag, const std::function<int()>& steps) {
                auto* well = static_cast<QMColorWell*>(p.control(tag));
                QTest::mouseClick(well, Qt::LeftButton);
                QColorDialog* colours = well->colorPanel();
                ASSERT_NE(colours, nullptr);
                const int before = steps();
                // Reports a new current colour while the panel stays open, as when the user tries
                // out colours.
                colours->setCurrentColor(QColor(0, 255, 0));
                EXPECT_EQ(steps(), before) << "choosing in the panel is not yet an undo step";
                // Closing with OK completes the edit. The colour is stored as four fractions, so
                // pure green becomes 0, 1, 0 with alpha 1.
                colours->accept();
                EXPECT_EQ(well->color(), QColor(0, 255, 0));
            },
            "{0.000000,1.000000,0.000000,1.000000}" }),
    [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });

TEST_F(CompositionInspectorTest, DraggingTheSliderShowsAtOnceAndReleasingMakesOneUndoStep)
{
    QSlider* slider = widget<QSlider>("n");
    QMValueTextField* field = panel->valueField(tagOf("n"));
    const QStringList before = state();
    const int steps = undo.changeCount();
    // Marks the handle as held, so the following values count as parts of one drag: 7.5, then 8.
    slider->setSliderDown(true);
    slider->setValue(750);
    slider->setValue(800);
    EXPECT_EQ(data("n"), "8") << "the behavior has the value while dragging";
    EXPECT_EQ(field->text(), "8.00");
    EXPECT_EQ(undo.changeCount(), steps);
    // Letting go emits sliderReleased, which ends the drag; both moves together make one step.
    slider->setSliderDown(false);
    EXPECT_EQ(undo.changeCount(), steps + 1);
    EXPECT_EQ(data("n"), "8");

    undo.undo();
    EXPECT_EQ(state(), before);
    pane->updateInspector();
    // The panel is asked for again, so the check does not depend on the earlier one surviving
    // updateInspector().
    EXPECT_EQ(pane->compositionPanel()->valueField(tagOf("n"))->text(), "3.00") << "the panel shows the undo";
    EXPECT_EQ(qobject_cast<QSlider*>(pane->compositionPanel()->control(tagOf("n")))->value(), 300);
}

TEST_F(CompositionInspectorTest, CancellingTheColourPanelGoesBackToTheColourItOpenedWith)
{
    auto* well = widget<QMColorWell>("c");
    QTest::mouseClick(well, Qt::LeftButton);
    ASSERT_NE(well->colorPanel(), nullptr);
    well->colorPanel()->setCurrentColor(QColor(0, 0, 255));
    EXPECT_EQ(data("c"), "{0.000000,0.000000,1.000000,1.000000}") << "shown at once";
    // Choosing blue had already reached the behavior, so cancelling has to put red back both in
    // the well and in the stored value.
    well->colorPanel()->reject();
    EXPECT_EQ(well->color(), QColor(255, 0, 0));
    EXPECT_EQ(data("c"), "{1.000000,0.000000,0.000000,1.000000}");
}

TEST_F(CompositionInspectorTest, TheDebugButtonShowsTheCompositionsPorts)
{
    // Empties the list first, so that the last alert can only come from the button.
    alerts.clear();
    QTest::mouseClick(panel->debugButton(), Qt::LeftButton);
    ASSERT_NE(alerts.lastAlert(), nullptr);
    EXPECT_EQ(alerts.lastAlert()->title, "Quartz Composition Debug Info");
    const QString text = alerts.lastAlert()->message;
    EXPECT_TRUE(
        text.startsWith("Title: Probe\n\nPath: " + SupportPaths::compositionsPath() + "/Probe.qtz\n\n"))
        << text.toStdString();
    // The ports of both directions are listed, including nRange, which has no row of its own in
    // the panel.
    EXPECT_TRUE(text.contains("Input Key: n\n"));
    EXPECT_TRUE(text.contains("Output Key: nRange\n"));
}

} // namespace
