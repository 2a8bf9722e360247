// Dictionary form, registration and capability answers of the arrangement and motion behaviors.
#include "animation/behaviors/QMBehaviorAttraction.h"
#include "animation/behaviors/QMBehaviorExplosion.h"
#include "animation/behaviors/QMBehaviorGravity.h"
#include "animation/behaviors/QMBehaviorMoveTo.h"
#include "animation/behaviors/QMBuiltInBehaviorsA.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One registered class: the answers it must give about itself and the options it reads and writes.
// Three of the tests below loop over these rows, so adding a row covers a new class in them.
struct ClassCase {
    QString className;
    QString title;
    int behaviorType;
    bool seizePoints;
    bool timing;
    bool fades;
    QStringList faceTypes;
    // The class's own keys with values other than the defaults, as the encoder writes them.
    Dictionary custom;
};

std::vector<ClassCase> classCases()
{
    // The value types matter: whole numbers are qint64, reals are double and vectors are text with
    // six decimals, so encoded values can be compared directly and wrongTyped can tell text from
    // number. The container has no keys of its own, so the per-key loops do nothing for it.
    return {
        { "QMBehaviorLineup", "Lineup", 201, true, true, false, {},
            { { "Distance", 4.0 }, { "Axis", qint64(2) } } },
        { "QMBehaviorWall", "Wall", 201, true, true, false, {},
            { { "Columns", qint64(3) }, { "Distance", QString("{1.500000,-2.000000}") } } },
        { "QMBehaviorCube", "Cube", 201, true, true, false, {},
            { { "Columns", qint64(2) }, { "Rows", qint64(4) },
                { "Distance", QString("{1.000000,2.000000,3.000000}") } } },
        { "QMBehaviorCylinder", "Cylinder", 201, true, true, true, { "Inwards", "Outwards" },
            { { "Axis", qint64(0) }, { "ObjectsPerRing", qint64(6) }, { "Radius", 2.5 },
                { "Distance", 1.25 } } },
        { "QMBehaviorLayer", "Container", 101, true, true, false, {}, {} },
        { "QMBehaviorBox", "Box", 3, false, true, false, {},
            { { "StartSize", 12.0 }, { "FinalSize", 2.0 }, { "CentreX", 1.0 }, { "CentreY", -2.0 },
                { "CentreZ", 0.5 } } },
        { "QMBehaviorMoveTo", "Move To Point", 201, true, true, false, {},
            { { "Move", QString("{-1.000000,2.000000,0.500000}") } } },
        { "QMBehaviorMoveToBack", "Move To Point And Back", 201, true, true, false, {},
            { { "Move", QString("{3.000000,0.000000,-1.000000}") }, { "Pause", 0.25 } } },
        { "QMBehaviorMoveOneByOne", "Move By Distance", 201, true, true, false, {},
            { { "Move", QString("{0.000000,2.000000,0.000000}") } } },
        { "QMBehaviorGravity", "Gravity", 1, true, true, false, {},
            { { "Gravity", 50.0 }, { "Ground", -2.0 }, { "Bounce", 0.5 } } },
        { "QMBehaviorAttraction", "Attraction", 201, true, false, false, {},
            { { "Centre", QString("{0.000000,-1.000000,2.000000}") }, { "Attraction", 10.0 },
                { "Stick", 40.0 } } },
        { "QMBehaviorExplosion", "Explosion", 201, true, true, false, {},
            { { "Centre", QString("{2.000000,2.000000,2.000000}") }, { "Intensity", 75.0 } } },
    };
}

ClassRegistry<QMBehavior>& registry()
{
    // Filled once, on first use, and then shared by the tests.
    static ClassRegistry<QMBehavior> r = [] {
        ClassRegistry<QMBehavior> made;
        registerArrangementAndMotionBehaviors(made);
        return made;
    }();
    return r;
}

std::unique_ptr<QMBehavior> make(const QString& name)
{
    std::unique_ptr<QMBehavior> b = registry().create(name);
    // EXPECT records the failure and goes on, because ASSERT cannot be used in a function that
    // returns a value. A null result still reaches the caller.
    EXPECT_NE(b, nullptr) << name.toStdString();
    return b;
}

// A value of the wrong kind for a key: a text for a number, a number for a text.
QVariant wrongTyped(const QVariant& value)
{
    // The text "7" would convert to a number, so a decoder that accepts it sets the option to 7
    // and is caught.
    return value.typeId() == QMetaType::QString ? QVariant(7.0) : QVariant(QStringLiteral("7"));
}

} // namespace

TEST(BehaviorsAClasses, RegisteredWithTheirAnswers)
{
    // Twelve is also the number of rows in classCases. A newly registered class fails here until
    // the count is raised, and its answers are checked only once it has a row.
    EXPECT_EQ(registry().classNames().size(), 12);
    for (const ClassCase& c : classCases()) {
        SCOPED_TRACE(c.className.toStdString());
        std::unique_ptr<QMBehavior> b = make(c.className);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->className(), c.className);
        EXPECT_EQ(b->title(), c.title);
        EXPECT_EQ(b->behaviorType(), c.behaviorType);
        EXPECT_EQ(b->supportsSeizePoints(), c.seizePoints);
        EXPECT_EQ(b->supportsTimingOptions(), c.timing);
        EXPECT_EQ(b->behaviorSupportsFadeinAndFadeOut(), c.fades);
        EXPECT_EQ(b->faceTypeOptions(), c.faceTypes);
    }
}

// Encoding, writing as a property list, reading back and decoding into a fresh instance gives the
// same dictionary, with the class's options as they were set.
TEST(BehaviorsAClasses, DictionaryRoundTrips)
{
    for (const ClassCase& c : classCases()) {
        SCOPED_TRACE(c.className.toStdString());
        std::unique_ptr<QMBehavior> first = make(c.className);
        ASSERT_NE(first, nullptr);
        // Neither this option nor the seize point is in c.custom, so decoding must leave them
        // alone: SmoothType is still expected to be 1 afterwards. Setting them after
        // initWithDictionary would not show that.
        first->setSmoothType(1);
        first->insertSeizePoint({ 10, 0.5f }, 0);
        first->initWithDictionary(c.custom);
        const Dictionary encoded = first->encodedDictionary();
        EXPECT_EQ(encoded.value("Class").toString(), c.className);
        EXPECT_EQ(encoded.value("SmoothType").toLongLong(), 1);
        for (auto it = c.custom.constBegin(); it != c.custom.constEnd(); ++it)
            EXPECT_EQ(encoded.value(it.key()), it.value()) << it.key().toStdString();

        // Going through XML text, rather than copying the dictionary, shows that the encoded
        // values survive being stored as a property list.
        const std::optional<QByteArray> xml = PropertyList::toXml(encoded);
        ASSERT_TRUE(xml.has_value());
        const PropertyList::ReadResult read = PropertyList::read(*xml);
        ASSERT_TRUE(read.ok());
        std::unique_ptr<QMBehavior> second = make(c.className);
        second->initWithDictionary(read.value->toMap());
        // The second instance gets no setter calls, so apart from its defaults all it encodes came
        // from the dictionary read back. Whole dictionaries are compared, shared keys included.
        EXPECT_EQ(second->encodedDictionary(), encoded);
    }
}

// Each class key that is missing, of the wrong kind, or a text with too few values leaves its
// option as it was, while the other keys are still read.
TEST(BehaviorsAClasses, MissingOrBadKeyLeavesTheOption)
{
    for (const ClassCase& c : classCases()) {
        const Dictionary defaults = make(c.className)->encodedDictionary();
        for (auto key = c.custom.constBegin(); key != c.custom.constEnd(); ++key) {
            SCOPED_TRACE(c.className.toStdString() + " " + key.key().toStdString());
            // The invalid QVariant marks the case where the key is absent; the loop removes the
            // key for it instead of storing it.
            std::vector<QVariant> bad { QVariant(), wrongTyped(key.value()) };
            // Vectors need two or three numbers, so one is too few: a bad wall Distance must not
            // end up with 9 in x and the default in y.
            if (key.value().typeId() == QMetaType::QString)
                bad.emplace_back(QStringLiteral("{9.000000}"));
            for (const QVariant& value : bad) {
                Dictionary d = c.custom;
                if (value.isValid())
                    d.insert(key.key(), value);
                else
                    d.remove(key.key());
                // A new instance for each bad value, so nothing read in an earlier round can pass
                // for a default.
                std::unique_ptr<QMBehavior> b = make(c.className);
                b->initWithDictionary(d);
                const Dictionary encoded = b->encodedDictionary();
                EXPECT_EQ(encoded.value(key.key()), defaults.value(key.key()));
                // For a cube with a bad Rows, Rows stays at its default while Columns is still 2
                // and Distance still reads 1, 2, 3.
                for (auto other = c.custom.constBegin(); other != c.custom.constEnd(); ++other) {
                    if (other.key() != key.key()) {
                        EXPECT_EQ(encoded.value(other.key()), other.value()) << other.key().toStdString();
                    }
                }
            }
        }
    }
}

// Checks which behaviors report a point to mark and that the point follows the decoded option.
// Gravity has only a ground height, so -3 gives (0, -3, 0). MoveOneByOne reads a Move option too,
// but as a distance, and offers no point.
TEST(BehaviorsAClasses, SelectedItemIndicators)
{
    struct Case {
        QString className;
        Dictionary options;
        bool offers;
        QMVector point;
    };
    const Case cases[] = {
        { "QMBehaviorMoveTo", { { "Move", "{1.000000,2.000000,3.000000}" } }, true, { 1, 2, 3 } },
        { "QMBehaviorMoveToBack", { { "Move", "{-1.000000,0.000000,4.000000}" } }, true, { -1, 0, 4 } },
        { "QMBehaviorGravity", { { "Ground", -3.0 } }, true, { 0, -3, 0 } },
        { "QMBehaviorAttraction", { { "Centre", "{0.500000,0.500000,0.500000}" } }, true,
            { 0.5f, 0.5f, 0.5f } },
        { "QMBehaviorExplosion", { { "Centre", "{2.000000,0.000000,0.000000}" } }, true, { 2, 0, 0 } },
        { "QMBehaviorMoveOneByOne", {}, false, {} },
        { "QMBehaviorLineup", {}, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.toStdString());
        std::unique_ptr<QMBehavior> b = make(c.className);
        b->initWithDictionary(c.options);
        QMSelectedItemIdicatorType indicator {};
        // Asserted first, so that a wrong answer ends the test before the point is compared.
        ASSERT_EQ(b->selectedItemIndicator(indicator), c.offers);
        if (!c.offers)
            continue;
        EXPECT_TRUE(indicator.enabled);
        EXPECT_FLOAT_EQ(indicator.x, c.point.x);
        EXPECT_FLOAT_EQ(indicator.y, c.point.y);
        EXPECT_FLOAT_EQ(indicator.z, c.point.z);
    }
}

// The panel's point selector sets the point and tells the inspector, with the behavior as object.
TEST(BehaviorsAClasses, PointSelectorPostsOptionsChange)
{
    QMBehaviorAttraction attraction;
    QMBehaviorMoveTo moveTo;
    std::vector<const void*> posters;
    // Only its address matters: it identifies the observer when it is removed.
    int token = 0;
    // The center is shared by the whole process and the lambda holds a reference to the local
    // posters, so the observer must be removed before this test returns.
    NotificationCenter::defaultCenter().addObserver(&token, QStringLiteral("QMBehaviorOptionsDidChange"),
        nullptr, [&](const Notification& n) { posters.push_back(n.object); });
    attraction.selector3DDidChange({ 1, 2, 3 });
    moveTo.selector3DDidChange({ 4, 5, 6 });
    NotificationCenter::defaultCenter().removeObserver(&token);
    // Each call must post once, in the order made. The casts matter because the notification
    // carries the QMBehavior address, which need not equal the address of the derived object.
    EXPECT_EQ(posters,
        (std::vector<const void*> {
            static_cast<QMBehavior*>(&attraction), static_cast<QMBehavior*>(&moveTo) }));
    // The three coordinates passed in differ, so a mix-up of axes would show.
    EXPECT_EQ(attraction.centre().z, 3);
    EXPECT_EQ(moveTo.moveTo().x, 4);
}
