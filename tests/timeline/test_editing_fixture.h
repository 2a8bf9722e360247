/*
 * Builds a real timeline controller on top of test doubles, so a test can drive edits and then
 * read what the controller asked of its surroundings. The fixture owns the doubles as members and
 * hands the controller their addresses; calls made through those pointers end up in counters and
 * vectors that the test inspects. Item builders make detached animation groups, and add() passes
 * them to the controller. Undo checks compare the timeline as text before and after an edit.
 * Behaviors are created by class name through the registry, so registration has to come before any
 * item is built.
 */
#pragma once
// A timeline controller wired to test services: recorded alerts and display requests, an
// in-memory pasteboard, a clock whose ticks the test fires, pools of fake pictures and a scene
// view that keeps what it was handed. Test behaviors stand in for animations of each kind.
#include "animation/QMBehaviorRegistry.h"
#include "animation/behaviors/QMBehaviorLayer.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/UndoManager.h"
#include "show/QMSceneView.h"
#include "show/QMTexturePoolProvider.h"
#include "support/MemoryPasteboard.h"
#include "support/RecordingAlertPresenter.h"
#include "timeline/QMTimeLineController.h"
#include "timeline/QMTimeLineDisplay.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure messages for the timeline's texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class EditTestTexture : public QMObjectTexture {
public:
    // The size agrees with the ratio below: 48 / 64 = 0.75. Keep the three in step when changing
    // one.
    int textureWidth() const override { return 64; }
    int textureHeight() const override { return 48; }
    float heightToWidthRatio() const override { return 0.75f; }
    int movieTimeStep() const override { return 0; }
    long long movieDuration() const override { return 0; }
    int mediaType() const override { return 0; }
};

class EditTestPool : public QMTrackTexturePool {
public:
    explicit EditTestPool(int count)
    {
        for (int i = 0; i < count; ++i)
            textures.push_back(std::make_shared<EditTestTexture>());
    }
    int count() const override { return int(textures.size()); }
    std::shared_ptr<QMObjectTexture> textureAtIndex(int index) const override
    {
        // An index outside 0 to count() - 1 yields an empty pointer instead of reading past the
        // vector. With three pictures, index 2 is the last that gives a texture, and -1 and 3 both
        // give null.
        return index >= 0 && index < count() ? textures[size_t(index)] : nullptr;
    }
    // Advancing a movie stays on the same texture, and asking for a random one yields none.
    QMObjectTexture* nextMovieTexture(QMObjectTexture* current) override { return current; }
    QMObjectTexture* randomMovieTexture(QMObjectTexture*) override { return nullptr; }

    std::vector<std::shared_ptr<EditTestTexture>> textures;
};

// Every kind answers a pool of `pictures`, unless that kind is told to fail.
class EditTestPoolProvider : public QMTexturePoolProvider {
public:
    QMTexturePoolRef poolForAlbum(const QString&, int) override { return make(albumFails); }
    QMTexturePoolRef sharedTexturePoolForFilenames(const QStringList&, int) override
    {
        return make(filesFail);
    }
    QMTexturePoolRef sharedTexturePoolWithNumberOfDemoPhotos(int, int) override { return make(false); }
    QMTexturePoolRef sharedTexturePoolWithOneTransparentImageForSize(int) override { return make(false); }
    // An empty pool is a valid object whose count is 0, unlike a failed request, which yields a
    // null pool. Tests can therefore tell the two outcomes apart.
    QMTexturePoolRef emptyPool() override { return std::make_shared<EditTestPool>(0); }
    // The real limit walks folders; here each path is one file, and too many are refused after
    // the alert that the real limit shows.
    bool numFilesIsBelowMax(const QStringList& paths, AlertPresenter& alerts) override
    {
        // Counted before the limit is tested, so accepted and refused lists both show up in the
        // counter.
        ++fileCountChecks;
        // The limit itself is still allowed: with maxFiles at 1000, a list of 1000 paths passes
        // and 1001 brings up the alert.
        if (int(paths.size()) <= maxFiles)
            return true;
        alerts.showAlert(
            QStringLiteral("Import Media"), QStringLiteral("too many"), { QStringLiteral("Abort") });
        return false;
    }

    // Read at the moment a pool is requested, so a test must set it beforehand; pools already
    // handed out keep their size.
    int pictures = 3;
    int maxFiles = 1000;
    int fileCountChecks = 0;
    bool albumFails = false;
    bool filesFail = false;

private:
    // Builds a new pool on each successful call, even for the same files or album, so pool
    // pointers from two requests differ although their contents look alike.
    QMTexturePoolRef make(bool fail) { return fail ? nullptr : std::make_shared<EditTestPool>(pictures); }
};

class EditTestSceneView : public QMSceneView {
public:
    QMCameraType defaultCamera() const override { return { 0, 0, 20, 0, 0, 0, 45 }; }
    QMCameraType currentCamera() const override { return camera; }
    void setCamera(const QMCameraType& c) override { camera = c; }
    void setLight(const QMLightType&, int) override { }
    // Copies the vector but not the lists it points to. Those belong to the caller, so the stored
    // pointers are only good while the caller's lists exist.
    void setOpenGLObjectsArrays(const std::vector<const QMOpenGLObjectList*>& arrays) override
    {
        objectArrays = arrays;
        ++arraySets;
    }
    QMCameraType resetCamera() override { return camera = defaultCamera(); }
    void resetLightAtIndex(int) override { }
    // Only the camera is carried in the state, here and in setSceneState; lights do not take part
    // in a save and restore.
    QMSceneState sceneState() const override
    {
        QMSceneState state;
        state.camera = camera;
        return state;
    }
    void setSceneState(const QMSceneState& state) override { camera = state.camera; }

    // Starts with zeros, not with defaultCamera(); the default appears only after resetCamera() or
    // an explicit set.
    QMCameraType camera {};
    int arraySets = 0;
    std::vector<const QMOpenGLObjectList*> objectArrays;
};

// Turns each display request into a counter or a list entry and draws nothing. Full redraws and
// partial ones are recorded apart, so a test can check which kind an edit caused.
class RecordingTimeLineDisplay : public QMTimeLineDisplay {
public:
    void setNeedsDisplay() override { ++fullRedraws; }
    void setNeedsDisplayInRect(const QRectF& rect) override { dirtyRects.push_back(rect); }
    void frameSizeDidChange(const QSizeF& size) override { sizes.push_back(size); }
    void scrollToPoint(const QPointF& origin) override { scrolls.push_back(origin); }
    void rulerNeedsDisplay() override { ++rulerRedraws; }
    void beep() override { ++beeps; }
    void cursorRectsNeedReset() override { ++cursorResets; }
    void inspectorNeedsUpdate() override { ++inspectorUpdates; }
    void playStateDidChange(bool playing) override { playStates.push_back(playing); }
    void selectedItemIndicatorDidChange(const QMSelectedItemIdicatorType& indicator) override
    {
        lastIndicator = indicator;
        // Tells an indicator that was never sent from one sent with default values, which
        // lastIndicator alone cannot show.
        ++indicatorUpdates;
    }

    int fullRedraws = 0;
    std::vector<QRectF> dirtyRects;
    std::vector<QSizeF> sizes;
    std::vector<QPointF> scrolls;
    int rulerRedraws = 0;
    int beeps = 0;
    int cursorResets = 0;
    int inspectorUpdates = 0;
    std::vector<bool> playStates;
    QMSelectedItemIdicatorType lastIndicator {};
    int indicatorUpdates = 0;
};

// Time moves only by setNow; the repeating timers fire only when the test calls tick().
class SteppedClock : public Clock {
public:
    double now() const override { return m_now; }
    TimerId schedule(Callback callback, double seconds, bool repeats) override
    {
        const TimerId id = m_nextId++;
        // The interval is stored only for lastInterval() to report; tick() fires timers without
        // looking at it or at m_now.
        m_timers[id] = { std::move(callback), seconds, repeats };
        return id;
    }
    void cancel(TimerId id) override { m_timers.erase(id); }
    bool isScheduled(TimerId id) const override { return m_timers.count(id) != 0; }

    void setNow(double seconds) { m_now = seconds; }
    // Fires every timer scheduled now once (a callback may cancel and schedule timers).
    void tick()
    {
        // The ids are collected first because callbacks may change m_timers during the loop. A
        // timer scheduled by a callback waits for the next tick. For example, with timers 1 and 2,
        // if the callback of 1 cancels 2 and schedules 3, only 1 runs in this tick.
        std::vector<TimerId> due;
        for (const auto& [id, timer] : m_timers)
            due.push_back(id);
        for (TimerId id : due) {
            auto it = m_timers.find(id);
            // An earlier callback in the same tick has cancelled this timer.
            if (it == m_timers.end())
                continue;
            // Works on a copy, because erasing the entry, here or through cancel() inside the
            // callback, would destroy the function while it is still needed.
            Callback callback = it->second.callback;
            // One-shot timers are removed before the call, so isScheduled() is already false
            // inside their callback.
            if (!it->second.repeats)
                m_timers.erase(it);
            callback();
        }
    }
    // Ids only grow and the map is sorted by id, so the last entry is the most recently scheduled
    // timer still pending. Gives 0 when none is pending.
    double lastInterval() const { return m_timers.empty() ? 0 : m_timers.rbegin()->second.interval; }
    int timerCount() const { return int(m_timers.size()); }

private:
    struct Timer {
        Callback callback;
        double interval;
        bool repeats;
    };
    double m_now = 0;
    TimerId m_nextId = 1;
    std::map<TimerId, Timer> m_timers;
};

// An animation with one option of its own ("Strength") and a point of interest.
class EditTestBehavior : public QMBehavior {
public:
    EditTestBehavior(QString className, int type, QString title)
        : m_className(std::move(className))
        , m_type(type)
        , m_title(std::move(title))
    {
    }
    QString className() const override { return m_className; }
    QString title() const override { return m_title; }
    int behaviorType() const override { return m_type; }
    bool supportsSeizePoints() const override { return true; }
    void initWithDictionary(const Dictionary& d) override
    {
        QMBehavior::initWithDictionary(d);
        // A dictionary without the key leaves strength as it was, which is 1 for a new behavior.
        if (const auto v = dict::real(d, QStringLiteral("Strength")))
            strength = *v;
    }
    Dictionary encodedDictionary() const override
    {
        Dictionary d = QMBehavior::encodedDictionary();
        // Added on top of the base class's entries under the key that initWithDictionary reads, so
        // the option survives encoding and decoding.
        d.insert(QStringLiteral("Strength"), strength);
        return d;
    }
    bool selectedItemIndicator(QMSelectedItemIdicatorType& indicator) override
    {
        // Strength travels in the second value, so a test can recognise which behavior an
        // indicator came from: strength 2.5 gives { 1, 2.5, 0, 0 }.
        indicator = { 1, float(strength), 0, 0 };
        return true;
    }

    double strength = 1;

private:
    QString m_className;
    int m_type;
    QString m_title;
};

inline const QString kSpin = QStringLiteral("QMEditTestSpin"); // type 201, "Spin"
inline const QString kLightSweep = QStringLiteral("QMEditTestLight"); // type 9
inline const QString kCameraPan = QStringLiteral("QMEditTestCamera"); // type 8

inline void registerEditTestBehaviors()
{
    // The static's initializer runs on the first call only, so calling this from each SetUp
    // registers the classes once per process.
    static const bool once = [] {
        ClassRegistry<QMBehavior>& registry = QMBehaviorRegistry();
        registry.registerClass(kSpin, [] { return std::make_unique<EditTestBehavior>(kSpin, 201, "Spin"); });
        registry.registerClass(
            kLightSweep, [] { return std::make_unique<EditTestBehavior>(kLightSweep, 9, "Sweep"); });
        registry.registerClass(
            kCameraPan, [] { return std::make_unique<EditTestBehavior>(kCameraPan, 8, "Pan"); });
        registry.registerClass(
            QStringLiteral("QMBehaviorLayer"), [] { return std::make_unique<QMBehaviorLayer>(); });
        return true;
    }();
    (void)once;
}

class TimeLineTest : public ::testing::Test {
protected:
    // Also called again by table-driven tests to start each case afresh.
    void SetUp() override
    {
        registerEditTestBehaviors();
        // The old controller goes first, while the services it points to are still intact; only
        // then are they cleared below.
        timeline.reset();
        undo.removeAllActions();
        undo.setGroupsByEvent(false);
        alerts.clear();
        // The doubles are reset by assignment, which keeps their addresses. The pasteboard, the
        // notification center, framesPerSecond and shownSmall are not reset here, so a
        // table-driven test that calls SetUp again carries their values into the next case.
        display = RecordingTimeLineDisplay();
        pools = EditTestPoolProvider();
        view = EditTestSceneView();
        clock = SteppedClock();
        QMTimeLineServices services;
        services.undoManager = &undo;
        services.alertPresenter = &alerts;
        services.pasteboard = &pasteboard;
        services.clock = &clock;
        services.notificationCenter = &center;
        services.texturePoolProvider = &pools;
        services.openGLView = &view;
        services.display = &display;
        // Reads the member at each call, so a test can change the frame rate after the controller
        // exists.
        services.framesPerSecond = [this] { return framesPerSecond; };
        services.picturesShownSmall = [this] { return shownSmall; };
        timeline = std::make_unique<QMTimeLineController>(services);
        // Runs after the display was cleared, so any requests the controller makes here are
        // already recorded when the test body starts. Compare against a count taken beforehand
        // rather than assuming zero.
        timeline->scrollViewSizeHasChanged(QRectF(0, 0, 500, 200));
    }

    QMLeftTimeLineView& tracks() { return *timeline->leftTimeLineView(); }

    static std::shared_ptr<QMAnimationGroup> behaviorItem(
        int track, int layer, double x, double width, const QString& className = kSpin)
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(x, 0, width, 31));
        // Looks the class up by name, so className has to be one of the registered behaviors.
        item->setBehavior(QMBehaviorRegistry().create(className));
        item->setTrack(track);
        item->setLayer(layer);
        return item;
    }
    static std::shared_ptr<QMAnimationGroup> containerItem(int track, int layer, double x, double width)
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(x, 0, width, 23));
        item->setLayerBehavior(std::make_unique<QMBehaviorLayer>());
        item->setTrack(track);
        item->setLayer(layer);
        return item;
    }
    // Gives only file names and a track; unlike the other builders it sets no layer and starts at
    // x 0 with a fixed width of 10.
    static std::shared_ptr<QMAnimationGroup> filesItem(int track, const QStringList& names)
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 10, 23));
        item->setMediaFilenames(names);
        item->setTrack(track);
        return item;
    }
    QMAnimationGroup* add(std::shared_ptr<QMAnimationGroup> item)
    {
        return timeline->addAnimation(std::move(item));
    }

    // The items (in file form, order aside) and the tracks' layer structure, for comparing
    // the timeline before and after undo and redo.
    QStringList state()
    {
        QStringList itemLines;
        for (const auto& item : timeline->items())
            itemLines << QString::fromUtf8(*PropertyList::toXml(item->encodedDictionary()));
        // Sorted before the track lines are appended, so item order is ignored while tracks stay
        // in their own order. Comparing text rather than pointers also lets undo bring back an
        // equal item as a different object.
        itemLines.sort();
        for (int t = 0; t < tracks().numTracks(); ++t)
            itemLines << QString::fromUtf8(*PropertyList::toXml(tracks().trackInfoDictionary(t)));
        return itemLines;
    }

    // Runs an edit and checks that it made exactly one undo step with this name, that undoing
    // it brings back the state before and redoing it the state after.
    template <class Edit> void expectOneUndoStep(const QString& actionName, Edit edit)
    {
        // The edit has to change the timeline through a single undo step: from a change count of 4
        // it must reach 5. An edit that makes two steps fails the count check, and the single undo
        // would then take back only the last of them.
        const QStringList before = state();
        const int count = undo.changeCount();
        edit();
        EXPECT_EQ(undo.changeCount(), count + 1) << actionName.toStdString();
        EXPECT_EQ(undo.undoActionName(), actionName);
        const QStringList after = state();
        undo.undo();
        EXPECT_EQ(state(), before) << "undo of " << actionName.toStdString();
        // Ends with the edit applied again, so a test can chain further edits from the state after
        // it.
        undo.redo();
        EXPECT_EQ(state(), after) << "redo of " << actionName.toStdString();
    }

    double x(const QMAnimationGroup* item) const { return item->frame().x(); }

    NotificationCenter center;
    UndoManager undo;
    RecordingAlertPresenter alerts;
    MemoryPasteboard pasteboard;
    SteppedClock clock;
    EditTestPoolProvider pools;
    EditTestSceneView view;
    RecordingTimeLineDisplay display;
    int framesPerSecond = 25;
    int shownSmall = 0; // pictures drawn small so far, as the renderer counts them
    // Declared last so that it is destroyed first, before the services whose addresses it was
    // given.
    std::unique_ptr<QMTimeLineController> timeline;
};
