// The plug-in wrapper: its dictionary form, the answers it takes from its plug-in and the
// controller interface it offers the plug-in.
#include "AnimationTestFakes.h"

#include "animation/behaviors/QMBehaviorPlugin.h"
#include "animation/behaviors/QMBehaviorPluginRegistry.h"
#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <vector>

namespace {

// Registry key and saved name in one: the fixture registers it before each test, and the wrapper
// writes it under PluginClass so that loading can find the same factory again.
const QString swirlClass = QStringLiteral("TestSwirlPlugin");

// A plug-in that records what the wrapper asks of it and moves objects through its controller.
class SwirlPlugin : public QMBehaviorPluginInterface {
public:
    // Counts the calls besides keeping the pointer, so the loading test can tell a single
    // hand-over from a repeated one.
    void setPluginController(QMBehaviorPluginController* c) override
    {
        controller = c;
        ++controllerSets;
    }
    // A dictionary without a usable Strength leaves the strength as it was, which is 1 for a new
    // plug-in. The key is the one encodedDictionary() writes, so a round trip needs both to agree.
    void initWithDictionary(const Dictionary& d) override
    {
        if (const std::optional<double> v = dict::real(d, QStringLiteral("Strength")))
            strength = *v;
    }
    Dictionary encodedDictionary() const override { return { { QStringLiteral("Strength"), strength } }; }
    int behaviorType() const override { return type; }
    QString title() const override { return QStringLiteral("Swirl"); }
    QObject* optionsView() override { return &panel; }
    void showBehaviorOptions() override { ++shows; }
    // Moves object 0 alone, by the strength, along x. The frame is noted before anything can fail,
    // so frames counts the calls even when there is no controller or getPosition() refuses; in
    // both cases nothing is moved.
    void animateObjects(const QMOpenGLObjectList& objects, int time) override
    {
        frames.push_back(time);
        float p[3];
        if (controller && controller->getPosition(p, 0, objects)) {
            p[0] += static_cast<float>(strength);
            controller->setPosition(p, 0, objects);
        }
    }

    // Not owned. It points back at the wrapper, which owns this plug-in through the unique_ptr
    // given to setPlugin() or made by the registry.
    QMBehaviorPluginController* controller = nullptr;
    int controllerSets = 0;
    double strength = 1;
    int type = 201;
    int shows = 0;
    std::vector<int> frames;
    QObject panel;
};

// Each call below goes through a new QMBehaviorPluginRegistry temporary, so the registrations live
// outside those objects and would outlast a test if TearDown() didn't remove them.
class BehaviorPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMBehaviorPluginRegistry().registerClass(swirlClass, [] { return std::make_unique<SwirlPlugin>(); });
    }
    void TearDown() override { QMBehaviorPluginRegistry().unregisterClass(swirlClass); }

    // Gives null when the wrapper has no plug-in and also when it has one of another class, so
    // check the result before use. The wrapper stays the owner.
    static SwirlPlugin* swirlOf(const QMBehaviorPlugin& wrapper)
    {
        return dynamic_cast<SwirlPlugin*>(wrapper.pluginObject());
    }
};

} // namespace

TEST_F(BehaviorPlugin, AnswersWithThePluginsTitleTypeAndPanel)
{
    QMBehaviorPlugin wrapper;
    QObject ownPanel;
    wrapper.setOptionsView(&ownPanel);
    EXPECT_EQ(wrapper.title(), QStringLiteral("Plugin"));
    EXPECT_EQ(wrapper.behaviorType(), 0);
    EXPECT_EQ(wrapper.optionsView(), &ownPanel);
    wrapper.showBehaviorOptions(); // nothing to forward to

    auto plugin = std::make_unique<SwirlPlugin>();
    // Taken before the move, since the unique_ptr is empty afterwards. It stays valid as long as
    // the wrapper keeps this plug-in.
    SwirlPlugin* swirl = plugin.get();
    wrapper.setPlugin(std::move(plugin), swirlClass);
    EXPECT_EQ(swirl->controller, static_cast<QMBehaviorPluginController*>(&wrapper));
    EXPECT_EQ(wrapper.title(), QStringLiteral("Swirl (Plugin)"));
    EXPECT_EQ(wrapper.behaviorType(), 201);
    // The plug-in's panel wins although ownPanel was set earlier and never cleared.
    EXPECT_EQ(wrapper.optionsView(), &swirl->panel);
    wrapper.showBehaviorOptions();
    EXPECT_EQ(swirl->shows, 1);
    EXPECT_EQ(wrapper.className(), QStringLiteral("QMBehaviorPlugin"));
}

TEST_F(BehaviorPlugin, SavingAndLoadingRestoresPluginAndBaseOptions)
{
    QMBehaviorPlugin saved;
    auto plugin = std::make_unique<SwirlPlugin>();
    plugin->strength = 3.5;
    saved.setPlugin(std::move(plugin), swirlClass);
    saved.insertSeizePoint({ 0, 0.25f }, 0);
    saved.insertSeizePoint({ 30, 1 }, 1);
    saved.setSmoothType(1);
    const Dictionary d = saved.encodedDictionary();
    EXPECT_EQ(d.value(QStringLiteral("Class")).toString(), QStringLiteral("QMBehaviorPlugin"));
    EXPECT_EQ(d.value(QStringLiteral("PluginClass")).toString(), swirlClass);

    QMBehaviorPlugin loaded;
    loaded.initWithDictionary(d);
    SwirlPlugin* swirl = swirlOf(loaded);
    ASSERT_NE(swirl, nullptr);
    EXPECT_EQ(swirl->strength, 3.5);
    EXPECT_EQ(swirl->controller, static_cast<QMBehaviorPluginController*>(&loaded));
    EXPECT_EQ(swirl->controllerSets, 1);
    EXPECT_EQ(loaded.numSeizePoints(), 2);
    EXPECT_EQ(loaded.seizePointAtIndex(1).time, 30.0f);
    EXPECT_EQ(loaded.smoothType(), 1);
    // Encoding again catches keys lost or altered on loading that no check above names.
    EXPECT_EQ(loaded.encodedDictionary(), d);
}

TEST_F(BehaviorPlugin, MissingPluginHasNoEffectButKeepsItsEntries)
{
    QMBehaviorPlugin saved;
    saved.setPlugin(std::make_unique<SwirlPlugin>(), swirlClass);
    Dictionary d = saved.encodedDictionary();
    // Puts in a name nobody registered, with an option SwirlPlugin doesn't know, as if saved where
    // another plug-in is installed.
    d.insert(QStringLiteral("PluginClass"), QStringLiteral("NotInstalledPlugin"));
    d.insert(QStringLiteral("Plugin"), Dictionary { { QStringLiteral("Depth"), 4.0 } });

    QMBehaviorPlugin loaded;
    loaded.initWithDictionary(d);
    EXPECT_EQ(loaded.pluginObject(), nullptr);
    EXPECT_EQ(loaded.missingPluginClass(), QStringLiteral("NotInstalledPlugin"));
    EXPECT_EQ(loaded.behaviorType(), 0);
    EXPECT_EQ(loaded.title(), QStringLiteral("Plugin"));
    EXPECT_EQ(loaded.optionsView(), nullptr);
    ObjectSet objects(1);
    loaded.animateObjects(objects.list, 0);
    EXPECT_EQ(objects.owned[0]->objectData().localPosition.x, 0.0f);
    // Saved again, the plug-in's entries come back unchanged for a machine that has it.
    EXPECT_EQ(loaded.encodedDictionary(), d);

    // A plug-in attached later replaces them.
    loaded.setPlugin(std::make_unique<SwirlPlugin>(), swirlClass);
    EXPECT_EQ(loaded.encodedDictionary().value(QStringLiteral("PluginClass")).toString(), swirlClass);

    // A dictionary without the plug-in keys keeps the plug-in the wrapper has.
    Dictionary baseOnly = d;
    baseOnly.remove(QStringLiteral("PluginClass"));
    baseOnly.remove(QStringLiteral("Plugin"));
    loaded.initWithDictionary(baseOnly);
    EXPECT_NE(swirlOf(loaded), nullptr);

    // A wrapper that never met a plug-in, present or missing, writes neither key instead of empty
    // ones.
    QMBehaviorPlugin bare;
    bare.initWithDictionary(baseOnly);
    EXPECT_FALSE(bare.encodedDictionary().contains(QStringLiteral("PluginClass")));
    EXPECT_FALSE(bare.encodedDictionary().contains(QStringLiteral("Plugin")));
}

TEST_F(BehaviorPlugin, SetDurationKeepsSeizePointTimes)
{
    QMBehaviorPlugin wrapper;
    wrapper.setDuration(50);
    wrapper.insertSeizePoint({ 20, 0.5f }, 0);
    // Doubling the duration must not scale the point: 20 stays 20 and doesn't become 40.
    wrapper.setDuration(100);
    EXPECT_EQ(wrapper.duration(), 100);
    EXPECT_EQ(wrapper.seizePointAtIndex(0).time, 20.0f);
}

TEST_F(BehaviorPlugin, LegacyStepRunsTheBaseThenThePlugin)
{
    QMBehaviorPlugin wrapper;
    wrapper.animateObjects({}, 0); // no plug-in: nothing
    auto plugin = std::make_unique<SwirlPlugin>();
    plugin->type = 4; // a legacy type, for which the base trims even durations
    plugin->strength = 2;
    SwirlPlugin* swirl = plugin.get();
    wrapper.setPlugin(std::move(plugin), swirlClass);
    // An even number on purpose: with type 4 the step trims 50 to the 49 checked below.
    wrapper.setDuration(50);
    ObjectSet objects(2);
    wrapper.animateObjects(objects.list, 0);
    wrapper.animateObjects(objects.list, 1);
    EXPECT_EQ(swirl->frames, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(wrapper.duration(), 49);
    // This path doesn't record its progress here: the value is -1 although frames 0 and 1 have
    // run.
    EXPECT_EQ(wrapper.lastAnimatedFrame(), -1);
    EXPECT_EQ(wrapper.internalBufferSize(), 2);
    // Strength 2 is added in each of two calls: 0 + 2 + 2 = 4. The objects themselves move here,
    // unlike in the frame step tested further down.
    EXPECT_EQ(objects.owned[0]->objectData().localPosition.x, 4.0f);
}

TEST_F(BehaviorPlugin, ControllerReadsAndMovesObjectsInsideTheList)
{
    QMBehaviorPlugin wrapper;
    ObjectSet objects(2);
    ASSERT_TRUE(wrapper.setPosition({ 1, 2, 3 }, 1, objects.list));
    ASSERT_TRUE(wrapper.setSpeed({ 0, -1, 0 }, 1, objects.list));
    QMVector p {};
    QMVector v {};
    ASSERT_TRUE(wrapper.getPosition(p, 1, objects.list));
    ASSERT_TRUE(wrapper.getSpeed(v, 1, objects.list));
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_EQ(v.y, -1.0f);
    // Read from the object and not through the controller, so a wrapper that merely remembered the
    // value would fail.
    EXPECT_EQ(objects.owned[1]->objectData().localPosition.y, 2.0f);

    for (int bad : { -1, 2 }) {
        // A refused read must leave the caller's vector alone; 9 is a value that neither object
        // holds.
        QMVector untouched { 9, 9, 9 };
        EXPECT_FALSE(wrapper.setPosition({ 5, 5, 5 }, bad, objects.list));
        EXPECT_FALSE(wrapper.setSpeed({ 5, 5, 5 }, bad, objects.list));
        EXPECT_FALSE(wrapper.getPosition(untouched, bad, objects.list));
        EXPECT_FALSE(wrapper.getSpeed(untouched, bad, objects.list));
        EXPECT_EQ(untouched.x, 9.0f);
    }
    EXPECT_EQ(objects.owned[0]->objectData().localPosition.x, 0.0f);
}

TEST_F(BehaviorPlugin, OptionChangesPostWithTheWrapper)
{
    QMBehaviorPlugin wrapper;
    std::vector<const void*> posted;
    int token = 0;
    NotificationCenter::defaultCenter().addObserver(&token, QStringLiteral("QMBehaviorOptionsDidChange"),
        nullptr, [&](const Notification& n) { posted.push_back(n.object); });
    wrapper.pluginOptionsDidChange(nullptr);
    wrapper.updateBehaviorOptions(nullptr);
    // Removed before the assertion that may leave the test early, because the callback refers to
    // the local vector posted.
    NotificationCenter::defaultCenter().removeObserver(&token);
    ASSERT_EQ(posted.size(), 2u);
    // The object is posted as a bare address, so it has to be compared with the QMBehavior part of
    // the wrapper; the controller part may lie elsewhere.
    EXPECT_EQ(posted[0], static_cast<const QMBehavior*>(&wrapper));
    EXPECT_EQ(posted[1], static_cast<const QMBehavior*>(&wrapper));
}

namespace {

// Moves every object of the list by one along x, and notes which ones its controller says it holds.
class PushingPlugin : public SwirlPlugin {
public:
    // Tries to move every object, held or not, so that the test can see the moves of objects not
    // held being dropped. The held answers are collected here because they are valid only while
    // the frame step runs.
    void animateObjects(const QMOpenGLObjectList& objects, int time) override
    {
        held.clear();
        for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
            held.push_back(controller->isHeldObjectAtIndex(i));
            float p[3];
            controller->getPosition(p, i, objects);
            p[0] += 1;
            controller->setPosition(p, i, objects);
        }
        float start[3] = { 9, 9, 9 };
        // When the slot can't be read, startOfObject1 keeps its -1, which no start position in the
        // test equals.
        if (controller->getBuffer(1, 1, start))
            startOfObject1 = start[0];
    }
    std::vector<bool> held;
    float startOfObject1 = -1;
};

} // namespace

TEST_F(BehaviorPlugin, TheFrameStepTurnsMovesOfHeldObjectsIntoChangesAndLeavesTheObjectsAlone)
{
    struct Case {
        // First and last index of the group, both included: 1 to 2 holds objects 1 and 2.
        int from, to;
        float level; // seize level at the frame; 1 without seize points
        std::vector<bool> held;
    };
    const std::vector<Case> cases {
        { 0, 3, 1, { true, true, true, true } },
        { 1, 2, 1, { false, true, true, false } },
        // 4 objects at level 0.5 hold objects 0 and 1, and only those of the group count.
        { 1, 3, 0.5f, { false, true, false, false } },
    };
    for (const Case& c : cases) {
        QMBehaviorPlugin wrapper;
        auto plugin = std::make_unique<PushingPlugin>();
        PushingPlugin* pushing = plugin.get();
        wrapper.setPlugin(std::move(plugin), swirlClass);
        wrapper.setDuration(50);
        if (c.level < 1)
            wrapper.insertSeizePoint({ 0, c.level }, 0);
        ObjectSet objects(4);
        // A start other than zero tells a stored start position from an empty slot, and a change
        // from an absolute position: object 1 goes from 3 to 4 and must report 1.
        objects.owned[1]->setPosition(QMVector { 3, 0, 0 });
        std::vector<QMObjectChange> changes(4);
        QMTrackChange track {};
        wrapper.buildArrayOfChanges(changes, objects.list, c.from, c.to, track, 0);

        EXPECT_EQ(pushing->held, c.held);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(changes[i].positionChangeCount, c.held[i] ? 1 : 0) << i;
            EXPECT_EQ(changes[i].positionChange.x, c.held[i] ? 1.0f : 0.0f) << i;
            EXPECT_EQ(objects.owned[i]->objectData().localPosition.x, i == 1 ? 3.0f : 0.0f) << i;
        }
        // A held object's start position is in slot 1 for the plug-in to read.
        EXPECT_EQ(pushing->startOfObject1, 3.0f);
        // Object 1 is held in all three cases, so false here means that the hold ended with the
        // step.
        EXPECT_FALSE(wrapper.isHeldObjectAtIndex(1)) << "only during the frame step";
    }

    // Without plug-in the step changes nothing.
    QMBehaviorPlugin bare;
    ObjectSet objects(2);
    std::vector<QMObjectChange> changes(2);
    QMTrackChange track {};
    bare.buildArrayOfChanges(changes, objects.list, 0, 1, track, 0);
    EXPECT_EQ(changes[0].positionChangeCount, 0);
}
