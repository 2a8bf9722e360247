// Engine throughput: 1,000 picture objects in one track with a container layer and four active
// animation layers, computed frame after frame as during playback; and one layer driven by the
// plug-in Swirl against one driven by a built-in-style behavior and one by the built-in Cylinder.
// Also checks that a warmed-up frame allocates nothing, by counting every malloc the process
// makes while frames are computed.
#include "animation/QMAnimationEngine.h"
#include "animation/QMAnimationItem.h"
#include "animation/QMBasicTrackModel.h"
#include "animation/QMBehavior.h"
#include "animation/QMOpenGLObject.h"
#include "animation/behaviors/QMBehaviorCylinder.h"
#include "animation/behaviors/QMBehaviorPlugin.h"
#include "animation/behaviors/QMBehaviorPluginRegistry.h"
#include "document/QMPluginLoader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// ---- allocation counting ---------------------------------------------------------------------

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
}

namespace {
std::atomic<bool> g_counting { false };
std::atomic<long long> g_allocations { 0 };
bool g_steadyStateAllocated = false;

inline void countAllocation()
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// operator new ends in malloc, so these see every allocation of the program.
extern "C" void* malloc(size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t n, size_t size)
{
    countAllocation();
    return __libc_calloc(n, size);
}

extern "C" void* realloc(void* p, size_t size)
{
    countAllocation();
    return __libc_realloc(p, size);
}

namespace {

struct CountingWindow {
    CountingWindow()
    {
        g_allocations = 0;
        g_counting = true;
    }
    ~CountingWindow() { g_counting = false; }
    long long count() const { return g_allocations.load(); }
};

// ---- scene -----------------------------------------------------------------------------------

constexpr int kNumObjects = 1000;
constexpr int kItemLength = 1'000'000;

class Item : public QMAnimationItem {
public:
    Item(int layer, QMBehavior* behavior)
        : m_layer(layer)
        , m_behavior(behavior)
    {
    }
    int track() const override { return 0; }
    int layer() const override { return m_layer; }
    QRectF frame() const override { return { 0, 0, double(kItemLength), 1 }; }
    QMBehavior* behavior() const override { return m_behavior; }

private:
    int m_layer;
    QMBehavior* m_behavior;
};

// The common shape of a behavior: held objects start their movement when first seen, then get
// a change per frame from their smoothed progress.
class PatternBehavior : public QMBehavior {
public:
    void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time) override
    {
        QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
        for (int i = fromObject; i <= toObject; ++i) {
            if (!isSeizedObjectAtIndex(i, objects, fromObject, toObject, time))
                continue;
            int last = 0;
            getIntBuffer(1, i, last);
            setIntBuffer(1, i, time);
            if (time - 1 > last)
                setNewInitForObjectAtIndex(i, objects, time);
            const float p = squaredSmoothedTime(relativeTimeOfObject(i, time), smoothType());
            change(i, objects, changes[static_cast<size_t>(i)], p, time);
        }
        shapeChange(trackChanges, time);
    }

protected:
    virtual void change(int i, const QMOpenGLObjectList& objects, QMObjectChange& c, float p, int time) = 0;
    virtual void shapeChange(QMTrackChange& trackChanges, int time) { }
};

// Arranges the objects on a grid.
class GridBehavior : public PatternBehavior {
    void change(int i, const QMOpenGLObjectList& objects, QMObjectChange& c, float p, int time) override
    {
        QMVector target { float(i % 40) - 20, float(i / 40) - 12, 0 };
        QMVector position {};
        convertObjectAtIndex(i, objects, target, position, c.positionChange, p, false);
        c.positionChangeCount = 1;
    }
};

// Turns each object's facing towards one of seven directions that revolve.
class FaceBehavior : public PatternBehavior {
    void change(int i, const QMOpenGLObjectList& objects, QMObjectChange& c, float p, int time) override
    {
        if (time != m_facesTime) {
            for (int k = 0; k < 7; ++k) {
                m_faces[k] = { 0, 0, 1 };
                rotateVector(m_faces[k], { 0, float(time % 360), float(k) });
            }
            m_facesTime = time;
        }
        convertFace(m_faces[i % 7], c.facetoChange, p, objects, i);
        c.facetoChangeCount = 1;
    }
    QMVector m_faces[7] {};
    int m_facesTime = -1;
};

// A wave along z, its phase kept in a behavior slot.
class WaveBehavior : public PatternBehavior {
    void change(int i, const QMOpenGLObjectList& objects, QMObjectChange& c, float p, int time) override
    {
        QMVector phase {};
        if (!hasBuffer(15, i)) {
            phase = { float(i) * 0.1f, 0, 0 };
            setBuffer(15, i, phase);
        }
        getBuffer(15, i, phase);
        const float previous = std::sin(phase.x + float(time - 1) * 0.2f);
        const float now = std::sin(phase.x + float(time) * 0.2f);
        c.positionChange = { 0, 0, (now - previous) * 0.05f * p };
        c.positionChangeCount = 1;
    }
};

// Spins the whole shape slowly and keeps its centre.
class SpinBehavior : public PatternBehavior {
    void change(int i, const QMOpenGLObjectList& objects, QMObjectChange& c, float p, int time) override
    {
        c.positionChange = { 0.001f * p, 0, 0 };
        c.positionChangeCount = 1;
    }
    void shapeChange(QMTrackChange& trackChanges, int time) override
    {
        trackChanges.rotationChange = { 0, 0.5f, 0 };
        trackChanges.hasRotationChange = 1;
        trackChanges.fixCentre = (time % 2) == 0;
    }
};

// Stands in for the snapshot cache so that each request computes exactly one new frame from the
// live state, without the copies that snapshots make.
class LiveStateModel : public QMBasicTrackModel {
public:
    int lastOpenGLCacheTimeForTrack(int track, int time) const override
    {
        return m_last >= 1 && m_last <= time ? m_last : -1;
    }
    bool loadOpenGLObjectsFromCache(
        const QMOpenGLObjectList&, QMTrackTimedData& trackData, int track, int) override
    {
        trackData = trackTimedData(track);
        return true;
    }
    bool addOpenGLObjectToCache(const QMOpenGLObjectList&, const QMAnimationItemList*,
        const QMTrackTimedData&, int, int time) override
    {
        m_last = time;
        return true;
    }

private:
    int m_last = -1;
};

// Track 0 with kNumObjects squares and the given layers.
void addShowTrack(QMBasicTrackModel& model, int layers, int layerTypes, int layerActive)
{
    model.addTrack();
    for (int i = 0; i < kNumObjects; ++i)
        model.addObjectToTrack(0, std::make_unique<QMOpenGLObject>(QMObjectTypeSquare, 256.0f, nullptr));
    model.setNumLayersOfTrack(0, layers);
    model.setLayerTypesForTrack(0, layerTypes);
    model.setLayerActiveForTrack(0, layerActive);
}

struct Show {
    explicit Show(QMBasicTrackModel& trackModel)
        : model(trackModel)
    {
        addShowTrack(model, 6, 0b10, 0b111111);
        container.insertSeizePoint({ 0, 0.5f }, 0);
        container.insertSeizePoint({ 40, 1 }, 1);
        for (QMBehavior* b : std::initializer_list<QMBehavior*> { &container, &grid, &face, &wave, &spin })
            b->setDuration(60);
        int layer = 1;
        for (QMBehavior* b : std::initializer_list<QMBehavior*> { &container, &grid, &face, &wave, &spin }) {
            owned.push_back(std::make_unique<Item>(layer++, b));
            items.push_back(owned.back().get());
        }
        engine.setTrackModel(&model);
    }

    QMBasicTrackModel& model;
    QMAnimationEngine engine;
    QMBehavior container;
    GridBehavior grid;
    FaceBehavior face;
    WaveBehavior wave;
    SpinBehavior spin;
    std::vector<std::unique_ptr<Item>> owned;
    QMAnimationItemList items;
};

// One measured frame, kept out of line so that an instruction counter can be limited to it:
// scripts/... run this program under callgrind with --toggle-collect on this function.
[[gnu::noinline]] void computeMeasuredFrame(
    QMAnimationEngine& engine, const QMAnimationItemList& items, int time)
{
    engine.animateGroups({}, items, time);
}

// Steady state: one frame step per iteration, after a warm-up in which buffers reach their size
// and every object joins its group; fails when a warmed-up frame allocates.
void measureWarmedUpFrames(
    benchmark::State& state, QMAnimationEngine& engine, const QMAnimationItemList& items)
{
    int t = 0;
    for (; t <= 100; ++t)
        engine.animateGroups({}, items, t);
    long long allocations = 0;
    {
        CountingWindow window;
        for (auto _ : state) {
            computeMeasuredFrame(engine, items, t);
            ++t;
        }
        allocations = window.count();
    }
    state.counters["frames_per_second"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocations"] = double(allocations);
    if (allocations != 0) {
        g_steadyStateAllocated = true;
        std::fprintf(stderr,
            "\n*** FAILURE: %lld allocations in %lld warmed-up frames (expected none) ***\n\n", allocations,
            static_cast<long long>(state.iterations()));
        state.SkipWithError("warmed-up frames allocated");
    }
}

// Snapshots left out.
void BM_EngineFrameStep(benchmark::State& state)
{
    LiveStateModel model;
    Show show(model);
    measureWarmedUpFrames(state, show.engine, show.items);
}
BENCHMARK(BM_EngineFrameStep)->Unit(benchmark::kMicrosecond);

// Playback as the timeline does it: each request restores the previous frame's snapshot,
// computes one frame and stores a new snapshot (which allocates by design). Runs over frames
// 1 to 40 and starts again, dropping the snapshots, so memory stays bounded.
void BM_EnginePlayback(benchmark::State& state)
{
    QMBasicTrackModel model;
    Show show(model);
    constexpr int kLoop = 40;
    for (int t = 0; t <= kLoop; ++t)
        show.engine.animateGroups({}, show.items, t);
    model.removeAllOpenGLObjectsFromCacheForTrack(0, 1);
    int t = 1;
    long long allocations = 0;
    {
        CountingWindow window;
        for (auto _ : state) {
            show.engine.animateGroups({}, show.items, t);
            if (++t > kLoop) {
                state.PauseTiming();
                g_counting = false;
                model.removeAllOpenGLObjectsFromCacheForTrack(0, 1);
                g_counting = true;
                t = 1;
                state.ResumeTiming();
            }
        }
        allocations = window.count();
    }
    state.counters["frames_per_second"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["snapshot_allocations_per_frame"]
        = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EnginePlayback)->Unit(benchmark::kMicrosecond);

// One animation layer over all objects, driven by the sample plug-in Swirl (through its module,
// its controller and the wrapper's frame step) or by a built-in-style behavior, for the ratio.
struct OneLayerShow {
    OneLayerShow(QMBasicTrackModel& trackModel, QMBehavior& animation)
        : model(trackModel)
        , item(1, &animation)
    {
        addShowTrack(model, 2, 0, 0b11);
        animation.setDuration(kItemLength);
        items.push_back(&item);
        engine.setTrackModel(&model);
    }
    QMBasicTrackModel& model;
    Item item;
    QMAnimationItemList items;
    QMAnimationEngine engine;
};

void runOneLayer(benchmark::State& state, QMBehavior& animation)
{
    LiveStateModel model;
    OneLayerShow show(model, animation);
    measureWarmedUpFrames(state, show.engine, show.items);
}

void BM_EnginePluginFrameStep(benchmark::State& state)
{
    QMPluginLoader loader;
    loader.loadPlugins(QStringLiteral(QM_SWIRL_PLUGIN_DIR));
    const QString swirl = QStringLiteral("QMSwirlPlugin");
    QMBehaviorPlugin wrapper;
    wrapper.setPlugin(QMBehaviorPluginRegistry().create(swirl), swirl);
    if (!wrapper.pluginObject()) {
        state.SkipWithError("Swirl.so not found in " QM_SWIRL_PLUGIN_DIR);
        return;
    }
    wrapper.pluginObject()->initWithDictionary({ { QStringLiteral("Radius"), 2.0 } });
    runOneLayer(state, wrapper);
}
BENCHMARK(BM_EnginePluginFrameStep)->Unit(benchmark::kMicrosecond);

void BM_EngineBuiltInFrameStep(benchmark::State& state)
{
    GridBehavior grid;
    runOneLayer(state, grid);
}
BENCHMARK(BM_EngineBuiltInFrameStep)->Unit(benchmark::kMicrosecond);

// A real arrangement behavior: rings of pictures turned to face outwards.
void BM_EngineCylinderFrameStep(benchmark::State& state)
{
    QMBehaviorCylinder cylinder;
    cylinder.setFaceType(2);
    runOneLayer(state, cylinder);
}
BENCHMARK(BM_EngineCylinderFrameStep)->Unit(benchmark::kMicrosecond);

long residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096 / (1 << 20);
}

// A long show played from its start with the real snapshot cache and its default budget: every
// frame is requested (and stored), so the cache fills up and then drops what is far behind.
// Reports the resident memory at the end and the allocations of the last 1,000 frames.
void BM_LongShowPlayback(benchmark::State& state)
{
    const int frames = int(state.range(0));
    long long allocations = 0;
    long resident = 0;
    size_t cacheBytes = 0;
    for (auto _ : state) {
        QMBasicTrackModel model;
        Show show(model);
        for (int t = 0; t < frames - 1000; ++t)
            show.engine.animateGroups({}, show.items, t);
        {
            CountingWindow window;
            for (int t = frames - 1000; t < frames; ++t)
                show.engine.animateGroups({}, show.items, t);
            allocations = window.count();
        }
        resident = residentMegabytes();
        cacheBytes = model.openGLObjectsCache().memoryUsed();
    }
    state.counters["frames_per_second"]
        = benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["resident_MB"] = double(resident);
    state.counters["cache_MB"] = double(cacheBytes) / double(1 << 20);
    state.counters["allocations_last_1000_frames"] = double(allocations);
}
BENCHMARK(BM_LongShowPlayback)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_steadyStateAllocated ? 1 : 0;
}
