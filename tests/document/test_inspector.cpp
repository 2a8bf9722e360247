// The inspector without widgets: the panel for each kind of selection, the shared timing, face
// and media controls, one undo step per completed edit, the picture-frame titles, and every
// built-in behavior's option controls against its file form.
#include "animation/QMBehaviorRegistry.h"
#include "animation/behaviors/QMBehaviorCylinder.h"
#include "animation/behaviors/QMBehaviorLayer.h"
#include "animation/behaviors/QMBehaviorMoveTo.h"
#include "animation/behaviors/QMBehaviorMovie.h"
#include "animation/behaviors/QMBehaviorSwitchType.h"
#include "animation/behaviors/QMBehaviorTransparency.h"
#include "document/QMBuiltInBehaviors.h"
#include "document/QMInspectorController.h"
#include "foundation/PropertyList.h"
#include "timeline/test_editing_fixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Runs the inspector controller against the timeline test fixture and checks what it reports and
// what each edit changes. Most tests select a row or an item, call `update()` so the controller
// picks up the selection, then send a control's tag and value and read back the behavior, the undo
// count or the notifications. The `completes` flag stands in for the mouse release: while it is
// false, slider edits change the model without adding an undo step. The last two tests need no
// timeline and write option values straight into freshly created behaviors, comparing them with
// their dictionary form.
void touch(const QString& path)
{
    // Opening for writing is enough to create an empty file, and the destructor closes it. A
    // failing ASSERT here returns only from this helper, so the calling test carries on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class InspectorTest : public TimeLineTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the inspector is built on its `timeline` and
        // `center`. The behaviors must be registered before a test creates an item by class name.
        TimeLineTest::SetUp();
        qmRegisterBuiltInBehaviors();
        ASSERT_TRUE(frames.isValid());
        // The temporary folder is the only frame folder given, so the border menu does not depend
        // on what is installed on the machine.
        inspector = std::make_unique<QMInspectorController>(*timeline, center, QStringList { frames.path() });
        inspector->setChangeHandler([this] { ++changes; });
        // The lambda reads `completes` at the time of the call, so a test can switch from dragging
        // to release between two edits.
        inspector->setEditCompletionTest([this] { return completes; });
    }
    // Releases the inspector while the fixture's timeline and center, which it was built on, still
    // exist.
    void TearDown() override { inspector.reset(); }

    // Puts the item on track 0, layer 1, counted from zero. The default span is 10 to 60, so a
    // test that adds a second behavior passes 100 and 30 (100 to 130) to stay clear of the first.
    QMAnimationGroup* addBuiltIn(const QString& className, double x = 10, double width = 50)
    {
        auto item = behaviorItem(0, 1, x, width, className);
        return add(item);
    }

    QTemporaryDir frames;
    std::unique_ptr<QMInspectorController> inspector;
    // Calls of the change handler since `SetUp`.
    int changes = 0;
    bool completes = false;
};

TEST_F(InspectorTest, PanelFollowsTheKindOfSelection)
{
    inspector->update();
    EXPECT_EQ(inspector->panel(), QMInspectorPanel::Empty);
    EXPECT_EQ(inspector->title(), QString());

    // A new project: the media track with its two layers.
    timeline->selectRow(0, 1);
    inspector->update();
    EXPECT_EQ(inspector->panel(), QMInspectorPanel::Track);
    EXPECT_EQ(inspector->title(), "Track & Layer");
    // Rows count from zero in `selectRow(0, 1)` but from one in the text: track 0 is shown as
    // index 1, layer 1 as index 2.
    EXPECT_EQ(inspector->trackInfo(), "Track 'Media Track 1' at Index 1\nLayer 'Animation Layer' at Index 2");

    QMAnimationGroup* media = add(filesItem(0, { "/photos/a.jpg" }));
    ASSERT_NE(media, nullptr);
    timeline->selectItem(media);
    inspector->update();
    EXPECT_EQ(inspector->panel(), QMInspectorPanel::Media);
    EXPECT_EQ(inspector->title(), "Media");
    // An item without a frame title maps to entry 0, "None".
    EXPECT_EQ(inspector->selectedBorderIndex(), 0);
    EXPECT_EQ(inspector->borderMenuTitles().value(0), "None");

    QMAnimationGroup* move = addBuiltIn("QMBehaviorMoveTo");
    timeline->selectItem(move);
    inspector->update();
    EXPECT_EQ(inspector->panel(), QMInspectorPanel::Behavior);
    EXPECT_EQ(inspector->title(), "Move To Point");
    EXPECT_TRUE(inspector->showsTiming());
    EXPECT_FALSE(inspector->showsFace());
    EXPECT_EQ(inspector->options().size(), 3);
    // One handler call for each of the four `update()` calls above. Changing the selection or
    // adding an item does not call it by itself.
    EXPECT_EQ(changes, 4);
}

TEST_F(InspectorTest, BehaviorPanelsStackUnderEachOtherAndOthersAreCentred)
{
    timeline->selectRow(0, 1);
    inspector->update();
    QMInspectorPlacement track = inspector->positionSubviewsAndResizeToFit(300, { 200, 60 }, {}, {});
    // Centred: (300 - 200) / 2 = 50. The height is that of this panel alone.
    EXPECT_EQ(track.panel, QRectF(50, 0, 200, 60));
    EXPECT_FALSE(track.timing);
    EXPECT_EQ(track.height, 60);

    QMAnimationGroup* cylinder = addBuiltIn("QMBehaviorCylinder");
    timeline->selectItem(cylinder);
    inspector->update();
    ASSERT_TRUE(inspector->showsFace());
    QMInspectorPlacement p
        = inspector->positionSubviewsAndResizeToFit(300, { 250, 100 }, { 250, 80 }, { 250, 40 });
    // Behavior panels keep a fixed left edge of 4 instead of being centred. Each starts where the
    // one above ends: timing at 100, face at 100 + 80 = 180, total 180 + 40 = 220.
    EXPECT_EQ(p.panel, QRectF(4, 0, 250, 100));
    ASSERT_TRUE(p.timing && p.face);
    EXPECT_EQ(*p.timing, QRectF(4, 100, 250, 80));
    EXPECT_EQ(*p.face, QRectF(4, 180, 250, 40));
    EXPECT_EQ(p.height, 220);
    EXPECT_EQ(inspector->face().menuTitles, QStringList({ "Unchanged", "Inwards", "Outwards" }));

    // The movie behavior has no timing options: only its own panel.
    QMAnimationGroup* movie = addBuiltIn("QMBehaviorMovie", 100, 30);
    timeline->selectItem(movie);
    inspector->update();
    // The same timing and face sizes are passed as before, so the height of 100 shows that the
    // sizes of hidden panels are ignored.
    p = inspector->positionSubviewsAndResizeToFit(300, { 250, 100 }, { 250, 80 }, { 250, 40 });
    EXPECT_FALSE(p.timing);
    EXPECT_EQ(p.height, 100);
}

TEST_F(InspectorTest, SpeedSliderSetsTheSpeedAndReleaseRecordsOneUndoStep)
{
    QMAnimationGroup* move = addBuiltIn("QMBehaviorMoveTo");
    timeline->selectItem(move);
    inspector->update();
    ASSERT_TRUE(inspector->timing().speedEnabled);
    EXPECT_EQ(inspector->timing().speed, 100);
    // Taken after the item is added, so that only steps made by the slider are counted.
    const int steps = undo.changeCount();

    // Dragging: changes without completing the edit.
    inspector->inspectorShapeOptionDidChange(QMInspectorController::SpeedSliderTag, 70);
    inspector->inspectorShapeOptionDidChange(QMInspectorController::SpeedSliderTag, 50);
    // The control works in percent and the behavior in fractions: 50 becomes 0.5.
    EXPECT_FLOAT_EQ(move->behavior()->shapeSpeed(), 0.5f);
    EXPECT_EQ(inspector->timing().speed, 50);
    EXPECT_EQ(undo.changeCount(), steps);

    // The mouse release completes it.
    completes = true;
    // The release repeats the value already set by the drag, so the step has to come from
    // completing the edit, not from a difference in value.
    inspector->inspectorShapeOptionDidChange(QMInspectorController::SpeedSliderTag, 50);
    EXPECT_EQ(undo.changeCount(), steps + 1);
    undo.undo();
    // One undo goes back to 1.0, the speed before the drag, and not to the intermediate 0.7. The
    // item is asked of the timeline again instead of using the pointer held from before the undo.
    EXPECT_FLOAT_EQ(timeline->selectedItem()->behavior()->shapeSpeed(), 1.0f);
}

TEST_F(InspectorTest, WithoutSeizePointsSpeedShowsHundredAndCannotChange)
{
    // Rotation has timing options but no seize points.
    QMAnimationGroup* rotate = addBuiltIn("QMBehaviorRotate");
    // Set directly on the behavior, past the inspector, so that the stored 0.3 differs from the
    // 100 the panel must show.
    rotate->behavior()->setShapeSpeed(0.3f);
    timeline->selectItem(rotate);
    inspector->update();
    EXPECT_TRUE(inspector->showsTiming());
    EXPECT_EQ(inspector->timing().speed, 100);
    EXPECT_FALSE(inspector->timing().speedEnabled);
    EXPECT_FALSE(inspector->timing().equalSpeedEnabled);
    EXPECT_FALSE(inspector->timing().equalSpeed);
    // The edit is ignored: the stored speed stays 0.3, becoming neither the typed 0.4 nor the
    // displayed 1.0.
    inspector->inspectorShapeOptionDidChange(QMInspectorController::SpeedFieldTag, 40);
    EXPECT_FLOAT_EQ(rotate->behavior()->shapeSpeed(), 0.3f);
}

TEST_F(InspectorTest, MenusCompleteTheEditAtOnce)
{
    QMAnimationGroup* cylinder = addBuiltIn("QMBehaviorCylinder");
    timeline->selectItem(cylinder);
    inspector->update();
    int steps = undo.changeCount();
    // `completes` is false throughout this test, so each new undo step below comes from the menu
    // choice itself.
    inspector->inspectorShapeOptionDidChange(QMInspectorController::SmoothMenuTag, 1);
    EXPECT_EQ(cylinder->behavior()->smoothType(), 1);
    EXPECT_EQ(undo.changeCount(), ++steps);
    inspector->inspectorFaceOptionDidChange(QMInspectorController::FaceMenuTag, 2);
    EXPECT_EQ(cylinder->behavior()->faceType(), 2);
    EXPECT_EQ(undo.changeCount(), ++steps);
    // The face fade-in slider counts as complete only on release.
    inspector->inspectorFaceOptionDidChange(QMInspectorController::FaceFadeinSliderTag, 40);
    EXPECT_FLOAT_EQ(cylinder->behavior()->faceFadein(), 0.4f);
    EXPECT_EQ(undo.changeCount(), steps);
    // A value that did not change while editing does nothing.
    inspector->inspectorFaceOptionDidChange(QMInspectorController::FaceFadeinFieldTag, 90, false);
    EXPECT_FLOAT_EQ(cylinder->behavior()->faceFadein(), 0.4f);
    // The switch-type panel's menus are final changes too.
    QMAnimationGroup* switcher = addBuiltIn("QMBehaviorSwitchType", 100, 30);
    timeline->selectItem(switcher);
    inspector->update();
    // Counted afresh, so that adding the second item does not enter the comparison.
    steps = undo.changeCount();
    ASSERT_TRUE(inspector->behaviorOptionDidChange(0, 1));
    EXPECT_EQ(static_cast<QMBehaviorSwitchType*>(switcher->behavior())->newType(), 1);
    EXPECT_EQ(undo.changeCount(), steps + 1);
    // A menu tag the menu does not offer is refused.
    EXPECT_FALSE(inspector->behaviorOptionDidChange(0, 7));
    EXPECT_EQ(static_cast<QMBehaviorSwitchType*>(switcher->behavior())->newType(), 1);
}

TEST_F(InspectorTest, BorderMenuListsTifFramesAndChoosingNoneStoresNoTitle)
{
    // The files appear after the inspector was built in `SetUp`, so the folder must be read later
    // than construction. Only two should be listed: the dot file, the .png, the folder named like
    // a frame and the file inside it must all be left out.
    touch(frames.filePath("Gold.tif"));
    touch(frames.filePath(".Gold.tif"));
    touch(frames.filePath("Gold.png"));
    touch(frames.filePath("antique.tif"));
    ASSERT_TRUE(QDir(frames.path()).mkdir("Inner.tif"));
    touch(frames.filePath("Inner.tif/Hidden.tif"));
    QMAnimationGroup* media = add(filesItem(0, { "/photos/a.jpg" }));
    timeline->selectItem(media);
    inspector->update();
    // Sorted without regard to case: by character code "Gold" would come before "antique". "None"
    // stays in front, which makes "Gold" index 2 in the edits below.
    EXPECT_EQ(inspector->borderMenuTitles(), QStringList({ "None", "antique", "Gold" }));

    const int steps = undo.changeCount();
    inspector->inspectorMediaOptionDidChange(QMInspectorController::BorderMenuTag, 2);
    EXPECT_EQ(media->borderTitle(), "Gold");
    EXPECT_EQ(undo.changeCount(), steps + 1);
    inspector->inspectorMediaOptionDidChange(QMInspectorController::BorderMenuTag, 0);
    // Choosing "None" must give a null title and leave the key out of the dictionary entirely, not
    // write the word "None" or an empty string.
    EXPECT_TRUE(media->borderTitle().isNull());
    EXPECT_FALSE(media->encodedDictionary().contains("BorderTitle"));
    EXPECT_EQ(undo.changeCount(), steps + 2);
    undo.undo();
    // After the undo the item is fetched and selected again through the timeline; it is the only
    // one there.
    timeline->selectItem(timeline->items().front().get());
    EXPECT_EQ(timeline->items().front()->borderTitle(), "Gold");
    // Re-selected, the menu shows the stored frame.
    inspector->update();
    EXPECT_EQ(inspector->selectedBorderIndex(), 2);
}

// Another open document: a timeline with a center, an undo manager and a scene view of its own.
struct OtherDocument {
    OtherDocument()
    {
        QMTimeLineServices services;
        // The services hold plain pointers to this object's own members, so nothing is shared with
        // the fixture's document.
        services.undoManager = &undo;
        services.alertPresenter = &alerts;
        services.notificationCenter = &center;
        services.texturePoolProvider = &pools;
        services.openGLView = &view;
        services.display = &display;
        timeline = std::make_unique<QMTimeLineController>(services);
        timeline->scrollViewSizeHasChanged(QRectF(0, 0, 500, 200));
    }
    NotificationCenter center;
    UndoManager undo;
    RecordingAlertPresenter alerts;
    EditTestPoolProvider pools;
    EditTestSceneView view;
    RecordingTimeLineDisplay display;
    // Declared last so that it is destroyed first, while the services it was given pointers to are
    // still alive.
    std::unique_ptr<QMTimeLineController> timeline;
};

// Reads the position of the first scene object on track 0. A track without objects gives the zero
// vector, which a caller cannot tell from an object at the origin.
QMVector firstObjectPosition(const QMTimeLineController& timeline)
{
    const QMOpenGLObjectList& objects = timeline.leftTimeLineView()->openGLObjectsOfTrack(0);
    QMVector position {};
    if (!objects.empty())
        objects.front()->getPosition(position);
    return position;
}

TEST_F(InspectorTest, AnEditIsOneNoteToItsOwnDocumentOneUndoStepAndOneRedrawOfTheScene)
{
    QMAnimationGroup* media = add(filesItem(0, { "/photos/a.jpg" }));
    QMAnimationGroup* move = addBuiltIn("QMBehaviorMoveTo", 10, 50);
    OtherDocument other;
    other.timeline->addAnimation(filesItem(0, { "/photos/b.jpg" }));
    other.timeline->addAnimation(behaviorItem(0, 1, 10, 50, "QMBehaviorMoveTo"));
    // Clears the steps left by filling the other document, so that `canUndo()` at the end can only
    // be true if an edit leaked into it.
    other.undo.removeAllActions();
    std::vector<Notification> heard;
    int heardByOther = 0;
    // No name and no object are given, so the observer is not limited to the expected notification
    // and an extra one would be counted too.
    center.addObserver(this, QString(), nullptr, [&](const Notification& n) { heard.push_back(n); });
    other.center.addObserver(this, QString(), nullptr, [&](const Notification&) { ++heardByOther; });
    // The playheads are set before any redraw count is taken, which keeps redraws caused by moving
    // them out of the comparisons.
    timeline->setPlayhead(59);
    other.timeline->setPlayhead(59);
    const int otherRedraws = other.view.arraySets;

    struct Case {
        const char* what;
        QMAnimationGroup* item;
        std::function<void()> edit;
        bool movesPoint = false;
    };
    // The order matters. The undo part after the loop expects the picture frame to be the newest
    // step and the point edit the one before it.
    const Case cases[] = {
        { "speed slider released", move,
            [&] {
                completes = true;
                inspector->inspectorShapeOptionDidChange(QMInspectorController::SpeedSliderTag, 50);
            } },
        { "smooth menu", move,
            [&] { inspector->inspectorShapeOptionDidChange(QMInspectorController::SmoothMenuTag, 1); } },
        { "point field left", move,
            [&] {
                completes = true;
                ASSERT_TRUE(inspector->behaviorOptionDidChange(0, 7));
            },
            true },
        { "picture frame menu", media,
            [&] { inspector->inspectorMediaOptionDidChange(QMInspectorController::BorderMenuTag, 1); } },
    };
    // Created before the first `update()`, so that the menu reads "None", "Gold" and the
    // picture-frame case can choose index 1.
    touch(frames.filePath("Gold.tif"));
    QMVector pointBefore {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, because the edits that imitate a release leave it true. The menu
        // cases then have to complete without it.
        completes = false;
        timeline->selectItem(c.item);
        inspector->update();
        heard.clear();
        const int steps = undo.changeCount();
        const int redraws = view.arraySets;
        const QMVector before = firstObjectPosition(*timeline);
        c.edit();
        // Fatal, because the next lines read `heard[0]`.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].name, QMBehavior::optionsDidChangeNotification);
        // A media edit is announced by the item itself, a behavior edit by the behavior inside the
        // item.
        EXPECT_EQ(heard[0].object, c.item == media ? static_cast<const void*>(media) : move->behavior());
        EXPECT_EQ(undo.changeCount(), steps + 1);
        EXPECT_EQ(view.arraySets, redraws + 1);
        if (c.movesPoint) {
            // The scene at the playhead shows the new point.
            pointBefore = before;
            EXPECT_GT(firstObjectPosition(*timeline).x, before.x + 1);
        }
    }
    EXPECT_EQ(heardByOther, 0);
    EXPECT_FALSE(other.undo.canUndo());
    EXPECT_EQ(other.view.arraySets, otherRedraws);

    // Undoing is one note and one redraw too; the point edit goes back.
    undo.undo(); // the picture frame
    heard.clear();
    const int redraws = view.arraySets;
    undo.undo();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(view.arraySets, redraws + 1);
    EXPECT_NEAR(firstObjectPosition(*timeline).x, pointBefore.x, 1e-4);
    EXPECT_EQ(heardByOther, 0);
    // The observers capture local variables by reference, and the fixture's center outlives this
    // function, so they are removed before it returns.
    center.removeObserver(this);
    other.center.removeObserver(this);
}

TEST(InspectorBorderTitles, FoldersInOrderSortedTogether)
{
    QTemporaryDir a;
    QTemporaryDir b;
    touch(a.filePath("Silver.tif"));
    touch(b.filePath("bronze.tif"));
    touch(b.filePath("Wood.TIF"));
    // "bronze" from the second folder precedes "Silver" from the first, so the merged list is
    // sorted as one and without regard to case. The extension does match by case, which leaves out
    // "Wood.TIF", and a missing folder adds nothing.
    EXPECT_EQ(QMInspectorController::scanBorderTitles({ a.path(), b.path(), "/no/such/folder" }),
        QStringList({ "bronze", "Silver" }));
}

// --- Every built-in class: each control's value survives the file ---

// A value inside the option's range that differs from what is shown now.
double otherValue(const QMBehaviorOptionDescription& option, double current)
{
    using Kind = QMBehaviorOptionDescription::Kind;
    switch (option.kind) {
    case Kind::Check:
        return current != 0 ? 0 : 1;
    case Kind::Menu:
        // Searches from the last entry, so the result is the last tag that differs from the
        // current one.
        for (auto it = option.menuItems.rbegin(); it != option.menuItems.rend(); ++it)
            if (it->tag != current)
                return it->tag;
        return current;
    case Kind::Colour:
        return current == 0.25 ? 0.75 : 0.25;
    case Kind::Number:
    case Kind::Text: // edited as text, below
        break;
    }
    // Takes a whole number 37% into the range: 0 to 100 gives 37, or 38 if 37 is already shown.
    // For 0 to 1 it rounds to 0, and if 0 is shown the step up gives 1, which the final `min`
    // keeps within the limit.
    double v = std::round(option.minimum + (option.maximum - option.minimum) * 0.37);
    if (v == std::round(current))
        v += 1;
    return std::min(v, option.maximum);
}

TEST(InspectorOptionTable, EveryControlOfEveryBuiltInClassRoundTripsThroughTheFile)
{
    qmRegisterBuiltInBehaviors();
    // The keys a plain `QMBehavior` writes. Subtracting them leaves the keys a subclass adds,
    // which are the ones that need a control.
    const QSet<QString> baseKeys = [] {
        QMBehavior base;
        const Dictionary d = base.encodedDictionary();
        return QSet<QString>(d.keyBegin(), d.keyEnd());
    }();
    int classesWithControls = 0;
    for (const QString& className : QMBehaviorRegistry().classNames()) {
        // Built-in classes only (the plug-in wrapper's panel is the plug-in's own).
        if (!className.startsWith("QMBehavior") || className == "QMBehaviorPlugin")
            continue;
        SCOPED_TRACE(className.toStdString());
        std::unique_ptr<QMBehavior> behavior = QMBehaviorRegistry().create(className);
        ASSERT_NE(behavior, nullptr);
        const QMBehaviorOptionDescriptions options = behavior->optionDescriptions();

        // Every key of the class's own is edited by some control.
        QSet<QString> controlled;
        for (const auto& option : options)
            controlled.insert(option.key);
        const Dictionary d = behavior->encodedDictionary();
        for (auto it = d.keyBegin(); it != d.keyEnd(); ++it)
            if (!baseKeys.contains(*it) && *it != "Class") {
                EXPECT_TRUE(controlled.contains(*it)) << "no control for " << it->toStdString();
            }
        if (!options.isEmpty())
            ++classesWithControls;

        for (qsizetype i = 0; i < options.size(); ++i) {
            const QMBehaviorOptionDescription& option = options[i];
            SCOPED_TRACE(option.label.toStdString());
            EXPECT_FALSE(option.label.isEmpty());
            if (option.kind == QMBehaviorOptionDescription::Kind::Text) {
                // A text is edited as a whole; a number cannot be put into it.
                const QString wanted
                    = QMBehaviorOptionValues::shownText(*behavior, option) + QStringLiteral("é\u0301");
                EXPECT_FALSE(QMBehaviorOptionValues::setShownValue(*behavior, option, 3));
                ASSERT_TRUE(QMBehaviorOptionValues::setShownText(*behavior, option, wanted));
                EXPECT_EQ(QMBehaviorOptionValues::shownText(*behavior, option), wanted);
                continue;
            }
            // Read anew for each option, because the same behavior is edited throughout and
            // earlier edits stay in it. Every option gets an entry, text ones included, so that
            // indexes match those of `options`.
            QList<double> before;
            for (const auto& other : options)
                before << QMBehaviorOptionValues::shownValue(*behavior, other);
            const double wanted = otherValue(option, before[i]);
            // Without a real change, the comparison after loading could pass even if the control
            // stored nothing.
            ASSERT_NE(wanted, before[i]);
            ASSERT_TRUE(QMBehaviorOptionValues::setShownValue(*behavior, option, wanted));
            EXPECT_NEAR(QMBehaviorOptionValues::shownValue(*behavior, option), wanted, 1e-3);

            const std::optional<QByteArray> xml = PropertyList::toXml(behavior->encodedDictionary());
            ASSERT_TRUE(xml);
            const PropertyList::ReadResult read = PropertyList::read(*xml);
            ASSERT_TRUE(read.ok());
            // A new instance starts from its defaults, so an edited value can only reach it
            // through the XML.
            std::unique_ptr<QMBehavior> loaded = QMBehaviorRegistry().create(className);
            loaded->initWithDictionary(read.value->toMap());
            for (qsizetype j = 0; j < options.size(); ++j) {
                // Only control `i` may differ. Checking all the others as well catches a control
                // that writes into another one's key.
                const double expected = j == i ? wanted : before[j];
                EXPECT_NEAR(QMBehaviorOptionValues::shownValue(*loaded, options[j]), expected, 1e-3)
                    << "control " << options[j].label.toStdString() << " after editing "
                    << option.label.toStdString();
            }
        }
    }
    // Keeps the test from passing on an empty or mostly empty registry, where the loop would check
    // next to nothing.
    EXPECT_GE(classesWithControls, 24);
}

// `shown` is the number entered in the control; `stored` is what must then stand under `key` in
// the behavior's dictionary.
struct ConversionCase {
    const char* className;
    const char* key;
    double shown;
    double stored;
};

TEST(InspectorOptionTable, ShownValuesConvertToStoredOnes)
{
    qmRegisterBuiltInBehaviors();
    // Conversions belong to the class, not to the key name: "Speed" 30 is stored as 0.3 by one
    // class and as 30 by another. Alpha is also inverted, so 20 becomes 1 - 0.2 = 0.8.
    const ConversionCase cases[] = {
        { "QMBehaviorMoveToBack", "Pause", 40, 0.4 },
        { "QMBehaviorGravity", "Bounce", 75, 0.75 },
        { "QMBehaviorRotateStep", "Pause", 10, 0.1 },
        { "QMBehaviorFaceFollow", "Speed", 30, 0.3 },
        { "QMBehaviorFaceCamera", "Speed", 30, 30 },
        { "QMBehaviorTransparency", "Alpha", 20, 0.8 },
        { "QMBehaviorCameraPerspective", "Fovy", 50, 45 },
        // Out of range: clamped to the field's limits.
        { "QMBehaviorGravity", "Gravity", 250, 100 },
        { "QMBehaviorCameraPerspective", "Fovy", 500, 75.96376 },
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.key);
        std::unique_ptr<QMBehavior> behavior = QMBehaviorRegistry().create(c.className);
        ASSERT_NE(behavior, nullptr);
        const QMBehaviorOptionDescriptions options = behavior->optionDescriptions();
        const auto option
            = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.key == c.key; });
        // Must be fatal, since the iterator is dereferenced next.
        ASSERT_NE(option, options.end());
        ASSERT_TRUE(QMBehaviorOptionValues::setShownValue(*behavior, *option, c.shown));
        // Reads the dictionary instead of `shownValue`, because a wrong conversion paired with its
        // own inverse would still show the right number.
        EXPECT_NEAR(*dict::real(behavior->encodedDictionary(), c.key), c.stored, 1e-3);
    }
}

} // namespace
