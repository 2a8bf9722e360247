// The composition behavior: finding its file, the attribute entries and their merging, ranges,
// the generated controls, option edits, the dictionary form and the debug text.
#include "CompositionTestSupport.h"

#include "bundles/composition/QMBehaviorComposition.h"
#include "bundles/composition/QMCompositionKeys.h"
#include "foundation/NotificationCenter.h"
#include "foundation/SupportPaths.h"
#include "support/RecordingAlertPresenter.h"

using namespace comptest;
using namespace QMCompositionKeys;

namespace {

// The ports cover the different ways an attribute can turn into a control. The port's own limits
// for n are 2 to 5, but the nRange output says 0 to 10, so a test can tell which one wins. The
// styleIndexTitles output names the three choices 0 to 2 of style, and on has no DEFAULT. Image
// and Duration are published but get no control. The key lists and the debug text expected below
// depend on these names and on their order.
const QString kProbe = QStringLiteral(
    "/*{ \"DESCRIPTION\": \"A probe.\",\n"
    "  \"INPUTS\": [ {\"NAME\": \"Image\", \"TYPE\": \"image\"},\n"
    "    {\"NAME\": \"n\", \"TYPE\": \"float\", \"LABEL\": \"Amount\", \"MIN\": 2, \"MAX\": 5, \"DEFAULT\": "
    "3},\n"
    "    {\"NAME\": \"c\", \"TYPE\": \"color\", \"LABEL\": \"Colour\", \"DEFAULT\": [1, 0, 0, 1]},\n"
    "    {\"NAME\": \"Duration\", \"TYPE\": \"float\"},\n"
    "    {\"NAME\": \"on\", \"TYPE\": \"bool\", \"LABEL\": \"On\"},\n"
    "    {\"NAME\": \"style\", \"TYPE\": \"long\", \"LABEL\": \"Style\", \"MIN\": 0, \"MAX\": 2} ],\n"
    "  \"OUTPUTS\": [ {\"NAME\": \"OutputImage\", \"TYPE\": \"image\"},\n"
    "    {\"NAME\": \"nRange\", \"TYPE\": \"text\", \"VALUE\": \"0,10\"},\n"
    "    {\"NAME\": \"styleIndexTitles\", \"TYPE\": \"text\", \"VALUE\": \"Soft,Hard,Wild\"} ] }*/\n"
    "void main() { gl_FragColor = IMG_THIS_PIXEL() * c * n; }\n");

class BehaviorCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(setUpGraphics());
        ASSERT_TRUE(home.isValid());
        // The environment belongs to the whole process, so the old value is kept for TearDown. The
        // redirect has to come before compositionsPath() is asked for, or Probe.qtz would be
        // written to the real user folder.
        savedHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QDir().mkpath(SupportPaths::compositionsPath());
        probePath = SupportPaths::compositionsPath() + "/Probe.qtz";
        QFile file(probePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kProbe.toUtf8());
        // The module is handed the address of a member of this fixture. TearDown therefore clears
        // it before the fixture is destroyed, and later alerts cannot reach a dead recorder.
        QMCompositionModule::setAlertPresenter(&alerts);
    }
    void TearDown() override
    {
        QMCompositionModule::setAlertPresenter(nullptr);
        qputenv("XDG_DATA_HOME", savedHome);
        // Renderers and composers are shared through static pools, so they would outlive this test
        // and turn up in the counts of later ones.
        QMQCRenderer::deallocAllRenderers();
        QMQuartzComposer::deallocAllComposers();
    }

    // Finds the inspector control built for an attribute key. The result is null when no control
    // carries the key, which is why n and its end value are asserted before their fields are read.
    const QMCompositionControl* control(const QMBehaviorComposition& b, const QString& key)
    {
        for (const QMCompositionControl& c : b.controls())
            if (c.key == key)
                return &c;
        return nullptr;
    }

    QTemporaryDir home;
    QByteArray savedHome;
    QString probePath;
    RecordingAlertPresenter alerts;
};

} // namespace

TEST_F(BehaviorCompositionTest, FindsItsFileInTheUsersFolderAfterTheResources)
{
    QMBehaviorComposition sepia;
    EXPECT_TRUE(sepia.setQuartzComposition("Sepia"));
    // Sepia ships with the program and resolves to the resources folder. Probe exists just in the
    // redirected user folder, so finding it below shows that the second place is searched too.
    EXPECT_EQ(sepia.compositionFile(), QMQuartzComposer::compositionsFolder() + "/Sepia.qtz");
    QMBehaviorComposition probe;
    EXPECT_TRUE(probe.setQuartzComposition("Probe"));
    EXPECT_EQ(probe.compositionFile(), probePath);
    EXPECT_EQ(probe.title(), "Probe");
    EXPECT_TRUE(probe.supportsTimingOptions());
    // The number matches the Type that project files store for composition items.
    EXPECT_EQ(probe.behaviorType(), 201);
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(BehaviorCompositionTest, AMissingCompositionAlertsOncePerBehavior)
{
    QMBehaviorComposition first;
    QMBehaviorComposition second;
    // Three failed calls follow on two behaviors, but two alerts are expected. The repeat on first
    // stays quiet while second still reports the same title, so the memory of having alerted
    // belongs to the object and not to the title.
    EXPECT_FALSE(first.setQuartzComposition("Nope"));
    EXPECT_FALSE(first.setQuartzComposition("Nope"));
    EXPECT_FALSE(first.updateInspectorView()) << "no file, no inspector";
    EXPECT_FALSE(second.setQuartzComposition("Nope"));
    ASSERT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(alerts.alerts()[0].title, "Missing Quartz Composition");
    EXPECT_EQ(alerts.alerts()[0].message,
        "The Quartz Composition 'Nope' is missing, it's animation item in the timeline will have no effect.");
    EXPECT_EQ(first.title(), "Unknown Composition Nope");
    EXPECT_FALSE(first.supportsTimingOptions());
    // Titles naming other folders are not looked up, even where such a file exists.
    QMBehaviorComposition escaping;
    EXPECT_FALSE(escaping.setQuartzComposition("../Compositions/Probe"));
    EXPECT_TRUE(escaping.compositionFile().isEmpty());
}

TEST_F(BehaviorCompositionTest, TheInspectorMergesThePortsAndBuildsOneControlPerEntry)
{
    QMBehaviorComposition b;
    ASSERT_TRUE(b.setQuartzComposition("Probe"));
    b.showBehaviorOptions();
    EXPECT_EQ(b.optionsTitle(), "Probe (Quartz Composition)");
    EXPECT_EQ(b.compositionDescription(), "A probe.");
    // These are the map's own keys, sorted with capitals before small letters, so
    // ZZZ__QMRenderingLayer comes second here. The tags below ignore case and put it last.
    // Duration is among the attributes but has no tag, which leaves seven tags for eight entries.
    const QStringList keys = b.attributes().keys();
    EXPECT_EQ(keys,
        (QStringList {
            "Duration", "ZZZ__QMRenderingLayer", "c", "c__QMEndValue", "n", "n__QMEndValue", "on", "style" }))
        << "no end value for Duration, booleans or indexes; Image has no entry";
    // No port of the probe asks for this entry. It is added with layer 1 as its starting value.
    EXPECT_EQ(b.attributes()[renderingLayerKey].toMap()[dataKey].toString(), "1");
    // The position of a key in this list is the tag that setControlValue() takes, so a change of
    // order changes which attribute an edit reaches.
    EXPECT_EQ(b.attributeTags(),
        (QStringList { "c", "c__QMEndValue", "n", "n__QMEndValue", "on", "style", "ZZZ__QMRenderingLayer" }))
        << "case-insensitive order, without Image and Duration";

    const QMCompositionControl* n = control(b, "n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->kind, QMCompositionControl::Kind::Slider);
    EXPECT_EQ(n->label, "Amount");
    EXPECT_EQ(n->minimum, 0) << "the range output narrows the port's 2 to 5";
    EXPECT_EQ(n->maximum, 10);
    EXPECT_DOUBLE_EQ(n->value.toDouble(), 3) << "no value chosen yet: the composition's default";
    const QMCompositionControl* nEnd = control(b, "n__QMEndValue");
    ASSERT_NE(nEnd, nullptr);
    EXPECT_EQ(nEnd->label, "Amount (at end)");
    EXPECT_EQ(nEnd->maximum, 10);
    // The kind of control follows the port's type: color gives a well, bool a check box and float
    // a slider.
    EXPECT_EQ(control(b, "c")->kind, QMCompositionControl::Kind::ColorWell);
    EXPECT_EQ(control(b, "on")->kind, QMCompositionControl::Kind::CheckBox);
    // The titles are the text of styleIndexTitles split at its commas, one for each index from 0
    // to 2.
    EXPECT_EQ(control(b, "style")->items, (QStringList { "Soft", "Hard", "Wild" }));
    EXPECT_EQ(control(b, renderingLayerKey)->items, (QStringList { "Back", "Centre", "Front" }));
    EXPECT_EQ(control(b, renderingLayerKey)->label, "Rendering Layer");
}

TEST_F(BehaviorCompositionTest, EditsAreStoredAsTextLimitedToTheRangeAndPosted)
{
    QMBehaviorComposition b;
    ASSERT_TRUE(b.setQuartzComposition("Probe"));
    ASSERT_TRUE(b.updateInspectorView());
    int finals = 0;
    // The observer listens for changes of b and is registered under this fixture's address. Its
    // lambda refers to the local counter, so it has to be removed before the test returns.
    NotificationCenter::defaultCenter().addObserver(
        this, "QMBehaviorOptionsDidFinalChange", &b, [&](const Notification&) { ++finals; });
    const int n = int(b.attributeTags().indexOf("n"));
    // 42 lies above the upper end of nRange, so 10 is stored. The text is the shortest form of the
    // number, without decimals.
    EXPECT_EQ(b.setControlValue(n, 42.0), "10");
    EXPECT_DOUBLE_EQ(control(b, "n")->value.toDouble(), 10) << "written back to the row's other control";
    // A colour becomes one braced text with six decimals per component, so 0.5 is written as
    // 0.500000.
    EXPECT_EQ(b.setControlValue(int(b.attributeTags().indexOf("c")),
                  QVariant::fromValue(QList<float> { 0.5f, 0.25f, 0, 1 })),
        "{0.500000,0.250000,0.000000,1.000000}");
    EXPECT_EQ(b.setControlValue(int(b.attributeTags().indexOf("on")), true), "YES");
    EXPECT_EQ(b.setControlValue(int(b.attributeTags().indexOf("style")), 2), "2");
    EXPECT_EQ(b.setControlValue(99, 1), QString()) << "an unknown tag changes nothing";
    // The four valid edits posted once each. The call with tag 99 returned an empty text and
    // posted nothing, otherwise this would be 5.
    EXPECT_EQ(finals, 4);
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(b.attributes()["n"].toMap()[dataKey].toString(), "10");
}

TEST_F(BehaviorCompositionTest, ReloadingKeepsTheUsersValuesAndDropsVanishedInputs)
{
    QMBehaviorComposition b;
    ASSERT_TRUE(b.setQuartzComposition("Probe"));
    ASSERT_TRUE(b.updateInspectorView());
    b.setControlValue(int(b.attributeTags().indexOf("n")), 4.5);
    b.setControlValue(int(b.attributeTags().indexOf("n__QMEndValue")), 7.0);
    Dictionary saved = b.encodedDictionary();
    EXPECT_EQ(saved["Class"].toString(), "QMBehaviorComposition");
    EXPECT_EQ(saved["Composition"].toString(), "Probe");
    Dictionary attributes = saved["Attributes"].toMap();
    // The probe publishes no input of this name, so the entry stands for an input that was taken
    // out of the composition after the project was saved.
    attributes.insert("gone", Dictionary { { portTypeKey, typeNumber }, { dataKey, "1" } });
    saved.insert("Attributes", attributes);

    QMBehaviorComposition reopened;
    reopened.initWithDictionary(saved);
    // Reading the dictionary takes the stored text as it is. The ports are compared with it later,
    // in updateInspectorView(), and the log capture starts between the two steps to catch the
    // message of that comparison.
    EXPECT_EQ(reopened.attributes()["n"].toMap()[dataKey].toString(), "4.5");
    ScopedLogCapture log;
    ASSERT_TRUE(reopened.updateInspectorView());
    EXPECT_EQ(reopened.attributes()["n"].toMap()[dataKey].toString(), "4.5") << "merging does not overwrite";
    EXPECT_EQ(reopened.attributes()["n__QMEndValue"].toMap()[dataKey].toString(), "7");
    EXPECT_FALSE(reopened.attributes().contains("gone"));
    EXPECT_TRUE(log.contains("Input key 'gone' in composition 'Probe.qtz' was removed."));
}

TEST_F(BehaviorCompositionTest, AMissingFileKeepsItsStoredAttributes)
{
    const Dictionary attributes { { "n", Dictionary { { portTypeKey, typeNumber }, { dataKey, "4" } } } };
    QMBehaviorComposition b;
    b.initWithDictionary({ { "Composition", "Nope" }, { "Attributes", attributes } });
    // Reading the dictionary already looks for the file and alerts, without waiting for the
    // inspector to open.
    EXPECT_EQ(alerts.alerts().size(), 1u);
    const Dictionary saved = b.encodedDictionary();
    EXPECT_EQ(saved["Composition"].toString(), "Nope");
    // With no file there are no ports to compare with, so nothing may be dropped. The user's 4 is
    // written back and is still there if the composition returns.
    EXPECT_EQ(saved["Attributes"].toMap()["n"], attributes["n"]);
}

TEST_F(BehaviorCompositionTest, TheDebugTextListsThePorts)
{
    QMBehaviorComposition b;
    ASSERT_TRUE(b.setQuartzComposition("Probe"));
    // The ports appear in the order of the header and not in the sorted order of the tags. Image
    // and Duration are listed as well, although they have no control.
    EXPECT_EQ(b.rendererDebugInfo(),
        "Title: Probe\n\nPath: " + probePath
            + "\n\nInput Key: Image\nInput Key: n\nInput Key: c\nInput Key: Duration\nInput Key: on\n"
              "Input Key: style\n\nOutput Key: OutputImage\nOutput Key: nRange\nOutput Key: "
              "styleIndexTitles\n");
    b.showRendererDebugInfo();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].title, "Quartz Composition Debug Info");
    QMBehaviorComposition missing;
    missing.setQuartzComposition("Nope");
    // The title and an empty path are still printed when nothing was found, and the error takes
    // the place of the port lists.
    EXPECT_EQ(missing.rendererDebugInfo(), "Title: Nope\n\nPath: \n\nError: Can't Load .QTZ File!\n");
}
