// Dictionary form, titles, types and capability answers of the rotation, facing, appearance,
// camera and light behaviors and the plug-in wrapper, over all of them at once.
#include "animation/behaviors/QMBehaviorAngle.h"
#include "animation/behaviors/QMBehaviorCameraPerspective.h"
#include "animation/behaviors/QMBehaviorCameraPosition.h"
#include "animation/behaviors/QMBehaviorCandleLight.h"
#include "animation/behaviors/QMBehaviorFace.h"
#include "animation/behaviors/QMBehaviorFaceCamera.h"
#include "animation/behaviors/QMBehaviorFaceFollow.h"
#include "animation/behaviors/QMBehaviorGrowTo.h"
#include "animation/behaviors/QMBehaviorLightColor.h"
#include "animation/behaviors/QMBehaviorLightPosition.h"
#include "animation/behaviors/QMBehaviorMovie.h"
#include "animation/behaviors/QMBehaviorOrder.h"
#include "animation/behaviors/QMBehaviorPanZoom.h"
#include "animation/behaviors/QMBehaviorRotate.h"
#include "animation/behaviors/QMBehaviorRotateStep.h"
#include "animation/behaviors/QMBehaviorSwitchType.h"
#include "animation/behaviors/QMBehaviorTitle.h"
#include "animation/behaviors/QMBehaviorTransition.h"
#include "animation/behaviors/QMBehaviorTransparency.h"
#include "animation/behaviors/QMBuiltInBehaviorsB.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One row per registered class, which drives all the tests below. Rows are filled by position, so
// a new field must be added to every row in the same place. Each key listed in defaults must be
// altered by change, because the round trip test checks that it was.
struct ClassCase {
    const char* className;
    const char* title;
    int behaviorType;
    bool supportsSeizePoints;
    bool supportsTimingOptions;
    // Each key with the default text or number it is written with.
    std::vector<std::pair<const char*, QVariant>> defaults;
    // Sets every option of the class away from its default.
    std::function<void(QMBehavior&)> change;
};

// Lets a row use the setters of its own class although the tests hold only the base type. The cast
// is to a reference, so a row that names the wrong class throws instead of quietly changing
// nothing. The class must be given explicitly, since it cannot be deduced from a lambda.
template <class T> std::function<void(QMBehavior&)> changing(std::function<void(T&)> f)
{
    return [f](QMBehavior& b) { f(dynamic_cast<T&>(b)); };
}

// Makes a QString value, which is also what wrongKind looks for when it picks a value of another
// kind.
QVariant text(const char* s)
{
    return QString::fromLatin1(s);
}

// Builds the table anew on each call. Defaults such as 1.15f are widened from float because the
// double 1.15 is a different number; 0.25 or 0.5 are exact in both and need no cast.
std::vector<ClassCase> cases()
{
    return {
        { "QMBehaviorRotate", "Rotate Container", 201, false, true,
            { { "Rotate", text("{0.000000,360.000000,0.000000}") }, { "FixCentre", false },
                { "ConstantFace", false } },
            changing<QMBehaviorRotate>([](QMBehaviorRotate& b) {
                // All three components differ from the default and from each other, with a
                // negative and a fraction among them. 12.5 survives the six-decimal text exactly.
                b.setRotate({ 90, -720, 12.5f });
                b.setFixCentre(true);
                b.setConstantFace(true);
            }) },
        { "QMBehaviorRotateStep", "Rotate Container in Steps", 201, false, true,
            { { "Rotate", text("{0.000000,360.000000,0.000000}") }, { "FixCentre", false },
                { "ConstantFace", false }, { "Steps", qint64(2) }, { "Pause", 0.25 } },
            changing<QMBehaviorRotateStep>([](QMBehaviorRotateStep& b) {
                b.setRotate({ 0, 0, 180 });
                b.setFixCentre(true);
                b.setConstantFace(true);
                // The first three keys are shared with the plain container rotation; steps and
                // pause exist only in this class.
                b.setSteps(5);
                b.setPause(0.5f);
            }) },
        { "QMBehaviorAngle", "Rotate", 201, true, true,
            { { "Angle", text("{0.000000,360.000000,0.000000}") }, { "AbsoluteValues", false } },
            changing<QMBehaviorAngle>([](QMBehaviorAngle& b) {
                b.setAngle({ 45, 0, -30 });
                b.setAbsoluteValues(true);
            }) },
        { "QMBehaviorFace", "Face", 201, true, true, { { "Face", text("{0.000000,0.000000,1.000000}") } },
            changing<QMBehaviorFace>([](QMBehaviorFace& b) {
                b.setFace({ 1, 0.5f, 0 });
            }) },
        { "QMBehaviorFaceFollow", "Face Direction", 201, true, false, { { "Speed", 0.25 } },
            changing<QMBehaviorFaceFollow>([](QMBehaviorFaceFollow& b) { b.setFollow(0.75f); }) },
        { "QMBehaviorFaceCamera", "Face Camera", 4, false, true, { { "Speed", 25.0 } },
            changing<QMBehaviorFaceCamera>([](QMBehaviorFaceCamera& b) { b.setFollow(60); }) },
        { "QMBehaviorSwitchType", "Texture Type", 201, true, true,
            { { "Type", qint64(3) }, { "Transformation", qint64(2) }, { "SizeAdjustment", qint64(1) } },
            changing<QMBehaviorSwitchType>([](QMBehaviorSwitchType& b) {
                // The defaults 3, 2, 1 become 2, 1, 0. As the three still differ from each other,
                // a loader that mixed up two keys would not give back the same dictionary.
                b.setNewType(2);
                b.setTransformation(1);
                b.setSizeAdjustment(0);
            }) },
        { "QMBehaviorGrowTo", "Size", 201, true, true, { { "GrowTo", text("{2.000000,1.000000,1.000000}") } },
            changing<QMBehaviorGrowTo>([](QMBehaviorGrowTo& b) {
                b.setGrowTo({ 0.5f, 3, 1.25f });
            }) },
        { "QMBehaviorTransparency", "Transparency", 201, true, true, { { "Alpha", 0.5 } },
            changing<QMBehaviorTransparency>([](QMBehaviorTransparency& b) { b.setAlpha(0.125f); }) },
        { "QMBehaviorMovie", "Movie", 201, false, false,
            { { "MovieTime", qint64(0) }, { "MovieEndAction", qint64(1) } },
            changing<QMBehaviorMovie>([](QMBehaviorMovie& b) {
                b.setMovieTime(12);
                b.setMovieEndAction(3);
            }) },
        { "QMBehaviorOrder", "Texture Order", 6, false, true, {}, [](QMBehavior&) {} },
        { "QMBehaviorPanZoom", "Pan and Zoom", 201, true, true,
            { { "StartCentre", text("{0.500000,0.500000}") }, { "StartZoom", 1.0 },
                { "EndCentre", text("{0.500000,0.500000}") }, { "EndZoom", static_cast<double>(1.15f) },
                { "InTurn", false }, { "RandomFraming", true }, { "RandomSeed", qint64(1) } },
            changing<QMBehaviorPanZoom>([](QMBehaviorPanZoom& b) {
                // One setter fills two keys: the first two numbers go to StartCentre and the third
                // to StartZoom.
                b.setStartFraming({ 0.25f, 0.75f, 2 });
                b.setEndFraming({ 0.125f, 0.375f, 1.5f });
                b.setInTurn(true);
                b.setRandomFraming(false);
                b.setRandomSeed(17);
            }) },
        { "QMBehaviorTransition", "Transitions", 201, false, true,
            { { "TransitionStyle", qint64(0) }, { "TransitionDirection", qint64(0) },
                { "TransitionLength", qint64(12) } },
            changing<QMBehaviorTransition>([](QMBehaviorTransition& b) {
                // Style and direction both default to 0, so the enumerators chosen here must not
                // be 0, or the check that the option changed would fail.
                b.setStyle(QMBehaviorTransition::CardFlip);
                b.setDirection(QMBehaviorTransition::Down);
                b.setLength(30);
            }) },
        { "QMBehaviorTitle", "Title", 201, true, true,
            { { "Text", text("Title") }, { "Source", qint64(0) }, { "FontFamily", text("DejaVu Sans") },
                { "FontSize", static_cast<double>(0.12f) },
                { "TextColour", text("{1.000000,1.000000,1.000000}") }, { "Outline", 0.0 },
                { "OutlineColour", text("{0.000000,0.000000,0.000000}") }, { "Shadow", true },
                { "Alignment", qint64(1) }, { "VerticalPlace", qint64(1) }, { "Background", qint64(0) },
                { "BackgroundColour", text("{0.000000,0.000000,0.000000}") }, { "Placement", qint64(0) },
                { "KeepAfterEnd", false } },
            changing<QMBehaviorTitle>([](QMBehaviorTitle& b) {
                // Right-to-left text, a line break and a combining accent must come back unit for
                // unit. Loading that merged the e and its accent into one character would make the
                // dictionaries differ.
                b.setText(QStringLiteral("مرحبا\nCre\u0300me"));
                b.setSource(QMBehaviorTitle::Description);
                // Every style field with a key in this row is set, as a field forgotten here could
                // keep its default.
                QMTitleStyle s;
                s.fontFamily = QStringLiteral("DejaVu Serif");
                s.fontSize = 0.3f;
                // The fourth component stays 1 because the colour keys hold only three numbers, so
                // another value could not be seen in the dictionary.
                s.colour = { 1, 0.5f, 0.25f, 1 };
                s.outline = 0.05f;
                s.outlineColour = { 0.5f, 0.5f, 0.5f, 1 };
                s.shadow = false;
                s.alignment = QMTitleStyle::Right;
                s.verticalPlace = QMTitleStyle::Bottom;
                s.background = QMTitleStyle::FrameBackground;
                s.backgroundColour = { 0.25f, 0.5f, 0.75f, 1 };
                s.placement = QMTitleStyle::BelowPicture;
                b.setStyle(s);
                b.setKeepAfterEnd(true);
            }) },
        { "QMBehaviorCaption", "Caption", 201, true, true,
            { { "Text", text("") }, { "Source", qint64(1) }, { "FontSize", static_cast<double>(0.08f) },
                { "VerticalPlace", qint64(0) }, { "Placement", qint64(1) }, { "Shadow", false },
                { "KeepAfterEnd", true } },
            changing<QMBehaviorCaption>([](QMBehaviorCaption& b) {
                b.setText(QStringLiteral("x"));
                b.setSource(QMBehaviorTitle::Date);
                // Starts from the caption's own style and alters just the fields listed in this
                // row. The row names only the keys whose defaults differ from those of the title.
                QMTitleStyle s = b.style();
                s.fontSize = 0.2f;
                s.verticalPlace = QMTitleStyle::Middle;
                s.placement = QMTitleStyle::OnPicture;
                s.shadow = true;
                b.setStyle(s);
                b.setKeepAfterEnd(false);
            }) },
        { "QMBehaviorCameraPosition", "Camera Position", 8, false, true,
            { { "Position", text("{1.000000,0.000000,20.000000}") },
                { "Rotate", text("{0.000000,0.000000,0.000000}") } },
            changing<QMBehaviorCameraPosition>([](QMBehaviorCameraPosition& b) {
                // This setter is the one behind the Position key, despite its name.
                b.setMove({ 0, 0, -10 });
                b.setRotate({ 5, 10, 15 });
            }) },
        { "QMBehaviorCameraPerspective", "Camera Focal Length", 8, false, true, { { "Fovy", 45.0 } },
            changing<QMBehaviorCameraPerspective>([](QMBehaviorCameraPerspective& b) { b.setFovy(21.5f); }) },
        { "QMBehaviorLightPosition", "Light Position", 9, false, true,
            { { "Position", text("{1.000000,0.000000,20.000000}") },
                { "Rotate", text("{0.000000,0.000000}") } },
            changing<QMBehaviorLightPosition>([](QMBehaviorLightPosition& b) {
                b.setPosition({ -3, 4, 5 });
                // The two angles share one key, written as a pair, so Rotate becomes 30 and -60.
                b.setRotateX(30);
                b.setRotateY(-60);
            }) },
        { "QMBehaviorLightColor", "Light Color", 9, false, true,
            { { "Light", text("{1.000000,1.000000,1.000000}") } },
            changing<QMBehaviorLightColor>([](QMBehaviorLightColor& b) {
                // Three setters feed the single Light key. One of them would be enough to make the
                // text differ; the round trip then compares all three numbers.
                b.setRed(0.25f);
                b.setGreen(0.5f);
                b.setBlue(0.75f);
            }) },
        { "QMBehaviorCandleLight", "Candle Light", 9, false, true, {}, [](QMBehavior&) {} },
        { "QMBehaviorPlugin", "Plugin", 0, false, true, {}, [](QMBehavior&) {} },
    };
}

// Base options away from their defaults, so the round trip covers the base keys too.
void changeBase(QMBehavior& b)
{
    b.insertSeizePoint({ 0, 0.5f }, 0);
    // The index must follow the order of the frames; the round trip test later expects exactly
    // these two points.
    b.insertSeizePoint({ 25, 1 }, 1);
    b.setSmoothType(2);
    b.setShapeSpeed(1.5f);
    b.setIndividualDurations(false);
}

// A value of another kind than the key's own, which must read as absent.
QVariant wrongKind(const QVariant& v)
{
    // Both replacements can be converted by QVariant, so the loader has to check the kind and not
    // just convert: 5 would turn into the text "5", and the braces text would read as true for a
    // switch.
    return v.typeId() == QMetaType::QString ? QVariant(qint64(5)) : QVariant(QStringLiteral("{1,2,3}"));
}

class LookCameraDictionary : public ::testing::Test {
protected:
    // A new fixture is made for each test, so the registry starts empty and is filled once per
    // test.
    void SetUp() override { registerLookCameraAndPluginBehaviors(registry); }
    ClassRegistry<QMBehavior> registry;
};

} // namespace

TEST_F(LookCameraDictionary, EveryClassIsRegisteredWithItsAnswers)
{
    const std::vector<ClassCase> all = cases();
    // Catches a class that was registered without getting a row here; the loop below catches a row
    // without a registered class.
    EXPECT_EQ(registry.classNames().size(), static_cast<qsizetype>(all.size()));
    for (const ClassCase& c : all) {
        std::unique_ptr<QMBehavior> b = registry.create(QString::fromLatin1(c.className));
        // Stops the test here, because the following lines use the pointer.
        ASSERT_NE(b, nullptr) << c.className;
        EXPECT_EQ(b->className(), QString::fromLatin1(c.className));
        EXPECT_EQ(b->title(), QString::fromLatin1(c.title)) << c.className;
        EXPECT_EQ(b->behaviorType(), c.behaviorType) << c.className;
        EXPECT_EQ(b->supportsSeizePoints(), c.supportsSeizePoints) << c.className;
        EXPECT_EQ(b->supportsTimingOptions(), c.supportsTimingOptions) << c.className;
        EXPECT_FALSE(b->behaviorSupportsFadeinAndFadeOut()) << c.className;
        EXPECT_TRUE(b->faceTypeOptions().isEmpty()) << c.className;
        // The call needs somewhere to put its marker, but only the returned answer is checked.
        QMSelectedItemIdicatorType marker {};
        // The std::string makes this compare characters; two plain literals would compare
        // addresses. Only the light position is expected to answer true.
        EXPECT_EQ(b->selectedItemIndicator(marker), c.className == std::string("QMBehaviorLightPosition"))
            << c.className;
    }
}

TEST_F(LookCameraDictionary, DefaultsAreWrittenUnderTheirKeys)
{
    for (const ClassCase& c : cases()) {
        // The behavior is a temporary that is gone after this line, so the dictionary is kept by
        // value.
        const Dictionary d = registry.create(QString::fromLatin1(c.className))->encodedDictionary();
        EXPECT_EQ(d.value(QStringLiteral("Class")).toString(), QString::fromLatin1(c.className));
        // Only the keys listed in the row are checked, so a row without defaults tests just the
        // Class entry.
        for (const auto& [key, value] : c.defaults)
            EXPECT_EQ(d.value(QString::fromLatin1(key)), value) << c.className << " " << key;
    }
}

TEST_F(LookCameraDictionary, ChangedOptionsRoundTrip)
{
    for (const ClassCase& c : cases()) {
        const QString name = QString::fromLatin1(c.className);
        std::unique_ptr<QMBehavior> saved = registry.create(name);
        // The base options are set first, then those of the class, so one dictionary carries both.
        changeBase(*saved);
        c.change(*saved);
        const Dictionary d = saved->encodedDictionary();
        // Without this check, an option that change forgot would pass the round trip even if
        // loading ignored its key, since the default would match anyway.
        for (const auto& [key, value] : c.defaults)
            EXPECT_NE(d.value(QString::fromLatin1(key)), value)
                << c.className << " " << key << " was changed";

        // Loads into a new object with default options, so every changed value in its dictionary
        // must have come from d.
        std::unique_ptr<QMBehavior> loaded = registry.create(name);
        loaded->initWithDictionary(d);
        // Compares whole dictionaries, including base keys and keys not listed in the row.
        EXPECT_EQ(loaded->encodedDictionary(), d) << c.className;
        // Asked of the object itself, because an option that was neither written nor read would
        // leave the dictionaries equal.
        EXPECT_EQ(loaded->numSeizePoints(), 2) << c.className;
        EXPECT_FALSE(loaded->individualDurations()) << c.className;
    }
}

TEST_F(LookCameraDictionary, MissingOrWrongKindKeysLeaveTheirOption)
{
    for (const ClassCase& c : cases()) {
        const QString name = QString::fromLatin1(c.className);
        std::unique_ptr<QMBehavior> saved = registry.create(name);
        // Class options are moved away from their defaults so that a fallback to the default can
        // be told apart from a loaded value.
        c.change(*saved);
        const Dictionary full = saved->encodedDictionary();
        // Breaks one key at a time, once by removing it and once by giving it a value of another
        // kind; both must have the same effect.
        for (const auto& [key, value] : c.defaults) {
            const QString k = QString::fromLatin1(key);
            Dictionary missing = full;
            missing.remove(k);
            Dictionary wrong = full;
            wrong.insert(k, wrongKind(value));
            for (const Dictionary& d : { missing, wrong }) {
                std::unique_ptr<QMBehavior> loaded = registry.create(name);
                loaded->initWithDictionary(d);
                const Dictionary back = loaded->encodedDictionary();
                // The saved value differs from the default, so finding the default shows that the
                // broken entry was not used.
                EXPECT_EQ(back.value(k), value) << c.className << " " << key << " keeps its default";
                // One bad key must not stop the rest from loading: with FixCentre removed,
                // ConstantFace must still come back as true.
                for (auto it = full.cbegin(); it != full.cend(); ++it) {
                    // The broken key is left out because full holds its changed value, while the
                    // loaded object is back at the default.
                    if (it.key() != k) {
                        EXPECT_EQ(back.value(it.key()), it.value())
                            << c.className << " " << it.key().toStdString();
                    }
                }
            }
        }
    }
}
