/*
 * Lets track and item code run without a window or OpenGL by answering its calls from plain fields
 * and noting what was asked. The controller is the hub: a test adds an item, the item loads itself
 * against the controller, and any textures it needs come from the pool provider. Changed object
 * arrays travel back through the controller to the scene view, which only stores them. Tests set
 * the public fields before a call and read the counters and lists after it. The track view must
 * outlive the controller, which holds a reference to it and uses it again in its destructor.
 */
#pragma once
// Stand-ins for what the track model and the items talk to: textures and pools, the pool
// provider, the scene view, and a controller that keeps items and renumbers them the way the
// timeline controller does.
#include "animation/QMAnimationEngine.h"
#include "foundation/UndoManager.h"
#include "show/QMAnimationGroup.h"
#include "show/QMLeftTimeLineView.h"
#include "show/QMSceneView.h"
#include "show/QMTexturePoolProvider.h"
#include "show/QMTrackModelOwner.h"
#include "support/RecordingAlertPresenter.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Carries a size and no pixels. Time step, duration and media type are all 0, so there is nothing
// to play.
class TrackFakeTexture : public QMObjectTexture {
public:
    TrackFakeTexture(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }
    int textureWidth() const override { return m_width; }
    int textureHeight() const override { return m_height; }
    // Both sides become float before the division; as integers, a 101 by 100 texture would give 0
    // instead of about 0.99.
    float heightToWidthRatio() const override { return float(m_height) / float(m_width); }
    int movieTimeStep() const override { return 0; }
    long long movieDuration() const override { return 0; }
    int mediaType() const override { return 0; }

private:
    int m_width;
    int m_height;
};

class TrackFakePool : public QMTrackTexturePool {
public:
    explicit TrackFakePool(int count)
    {
        // Widths count up from 100, so the textures of a pool can be told apart by size: index 2
        // is 102 by 100. A count of 0 leaves the pool empty.
        for (int i = 0; i < count; ++i)
            textures.push_back(std::make_shared<TrackFakeTexture>(100 + i, 100));
    }
    int count() const override { return int(textures.size()); }
    std::shared_ptr<QMObjectTexture> textureAtIndex(int index) const override
    {
        // An index outside the pool, negative ones included, gives null instead of reading past
        // the vector.
        return index >= 0 && index < count() ? textures[size_t(index)] : nullptr;
    }
    // There are no movies to step through: the current texture comes straight back, and the random
    // choice below finds none.
    QMObjectTexture* nextMovieTexture(QMObjectTexture* current) override { return current; }
    QMObjectTexture* randomMovieTexture(QMObjectTexture*) override { return nullptr; }

    std::vector<std::shared_ptr<TrackFakeTexture>> textures;
};

// Answers a pool of the configured size for each kind, or none when the size is negative.
class FakePoolProvider : public QMTexturePoolProvider {
public:
    QMTexturePoolRef poolForAlbum(const QString& albumName, int size) override
    {
        return make(QStringLiteral("album ") + albumName, size, albumPictures);
    }
    QMTexturePoolRef sharedTexturePoolForFilenames(const QStringList& filenames, int size) override
    {
        return make(QStringLiteral("files ") + filenames.join(QLatin1Char(',')), size, filePictures);
    }
    QMTexturePoolRef sharedTexturePoolWithNumberOfDemoPhotos(int n, int size) override
    {
        // The caller's n decides how many textures come back, and demoPictures is only a switch
        // for failure: with 0, a request for 4 gives 4 textures; with -1 it gives null.
        return make(QStringLiteral("demo %1").arg(n), size, demoPictures < 0 ? -1 : n);
    }
    QMTexturePoolRef sharedTexturePoolWithOneTransparentImageForSize(int size) override
    {
        return make(QStringLiteral("transparent"), size, transparentPictures);
    }
    QMTexturePoolRef emptyPool() override { return std::make_shared<TrackFakePool>(0); }
    bool numFilesIsBelowMax(const QStringList& paths, AlertPresenter&) override
    {
        // The limit itself still passes: with maxFiles at 1000, 1000 paths are accepted and 1001
        // are not. No alert is shown either way.
        return int(paths.size()) <= maxFiles;
    }

    int maxFiles = 1000;
    int albumPictures = 3;
    int filePictures = 2;
    int demoPictures = 0; // negative: the demo pool fails
    int transparentPictures = 1;
    QStringList requests; // "kind argument @size"

private:
    QMTexturePoolRef make(const QString& request, int size, int count)
    {
        // Noted before the count is looked at, so requests that fail are listed too. Album Rome at
        // size 512 becomes "album Rome @512".
        requests << QStringLiteral("%1 @%2").arg(request).arg(size);
        // Null stands for a pool that could not be made, while a count of 0 gives a real pool with
        // nothing in it. Callers can be tested against both.
        return count < 0 ? nullptr : std::make_shared<TrackFakePool>(count);
    }
};

class FakeSceneView : public QMSceneView {
public:
    QMCameraType defaultCamera() const override { return defaultCam; }
    QMCameraType currentCamera() const override { return camera; }
    void setCamera(const QMCameraType& c) override
    {
        camera = c;
        // Counts calls of this setter, including the one made by resetCamera. setSceneState writes
        // the camera directly and is not counted.
        ++cameraSets;
    }
    void setLight(const QMLightType& light, int index) override { lights[index] = light; }
    void setOpenGLObjectsArrays(const std::vector<const QMOpenGLObjectList*>& arrays) override
    {
        // The vector is copied, but its elements are pointers to lists owned elsewhere. They may
        // be followed only while those lists exist.
        objectArrays = arrays;
        ++arraySets;
    }
    QMCameraType resetCamera() override
    {
        ++cameraResets;
        // Goes through setCamera, so one reset raises both cameraResets and cameraSets.
        setCamera(defaultCam);
        return defaultCam;
    }
    // Only the index is noted; the light stored in the map keeps its value.
    void resetLightAtIndex(int index) override { lightResets.push_back(index); }
    QMSceneState sceneState() const override
    {
        QMSceneState state;
        state.camera = camera;
        // setLight accepts any index as a map key, so indices that are no light are skipped here;
        // state.light is asked for valid ones only.
        for (const auto& [index, light] : lights)
            if (QMSceneState::isLightIndex(index))
                state.light(index) = light;
        return state;
    }
    void setSceneState(const QMSceneState& state) override
    {
        camera = state.camera;
        // Lights count from 1 up to and including numLights. Each gets an entry, even one that
        // setLight was not called for.
        for (int index = 1; index <= QMSceneState::numLights; ++index)
            lights[index] = state.light(index);
    }

    QMCameraType defaultCam { 0, 0, 20, 0, 0, 0, 45 };
    QMCameraType camera {};
    int cameraSets = 0;
    int cameraResets = 0;
    int arraySets = 0;
    std::map<int, QMLightType> lights;
    std::vector<int> lightResets;
    std::vector<const QMOpenGLObjectList*> objectArrays;
};

// Keeps the items, renumbers them on structural changes and, when asked to, animates the scene
// with a real engine whenever the playhead is set.
class FakeTrackController : public QMTrackModelOwner {
    QMLeftTimeLineView& m_tracks;

public:
    explicit FakeTrackController(QMLeftTimeLineView& tracks)
        : m_tracks(tracks)
        , engine(&tracks)
    {
        tracks.setTimeLineController(this);
        undo.setGroupsByEvent(false);
    }
    // Takes the controller's pointer out of the track view, which lives on and would otherwise
    // keep the address of a destroyed object.
    ~FakeTrackController() override { m_tracks.setTimeLineController(nullptr); }

    void addTrackAboveTrack(int track) override
    {
        calls << QStringLiteral("addTrackAboveTrack %1").arg(track);
        // Items at or above the given track move up by one: for track 1, items on 1 go to 2 and
        // items on 3 to 4, while track 0 stays. Only items are renumbered here, not the rows of
        // the track view.
        for (auto& item : itemList)
            if (item->track() >= track)
                item->setTrack(item->track() + 1);
    }
    void deleteTrack(int track, int withLayers) override
    {
        calls << QStringLiteral("deleteTrack %1 %2").arg(track).arg(withLayers);
        // Erasing has to come before renumbering. The other way round, items from the track above
        // would already carry this number and be erased as well. withLayers is noted in calls and
        // has no other effect.
        std::erase_if(itemList, [&](const auto& item) { return item->track() == track; });
        for (auto& item : itemList)
            if (item->track() > track)
                item->setTrack(item->track() - 1);
    }
    void addLayerAbove(int layer, int forTrack) override
    {
        calls << QStringLiteral("addLayerAbove %1 %2").arg(layer).arg(forTrack);
        // Layers are numbered within each track, so the same layer numbers on other tracks must
        // stay as they are.
        for (auto& item : itemList)
            if (item->track() == forTrack && item->layer() >= layer)
                item->setLayer(item->layer() + 1);
    }
    void deleteLayer(int layer, int forTrack) override
    {
        calls << QStringLiteral("deleteLayer %1 %2").arg(layer).arg(forTrack);
        // Erase first, then close the gap, as in deleteTrack: when layer 2 goes, its items go too
        // and those on layer 3 become layer 2.
        std::erase_if(itemList, [&](const auto& i) { return i->track() == forTrack && i->layer() == layer; });
        for (auto& item : itemList)
            if (item->track() == forTrack && item->layer() > layer)
                item->setLayer(item->layer() - 1);
    }
    const QMAnimationGroupList& items() const override { return itemList; }
    QMAnimationGroup* selectedItem() const override { return selected; }
    int textureSize() const override { return texture; }
    // Null when withView is off, so a test can play a controller without a scene; the notification
    // methods below check for that.
    FakeSceneView* openGLView() const { return withView ? const_cast<FakeSceneView*>(&view) : nullptr; }
    QMObjectView* sceneTarget() const override { return openGLView(); }
    void trackObjectsDidChange(const std::vector<const QMOpenGLObjectList*>& arrays) override
    {
        if (FakeSceneView* v = openGLView())
            v->setOpenGLObjectsArrays(arrays);
    }
    void cameraTrackDidReset() override
    {
        if (FakeSceneView* v = openGLView())
            v->resetCamera();
    }
    void lightTrackDidReset(int lightIndex) override
    {
        if (FakeSceneView* v = openGLView())
            v->resetLightAtIndex(lightIndex);
    }
    int playhead() const override { return playheadFrame; }
    void setPlayhead(int frame, bool, bool) override
    {
        playheadFrame = frame;
        // Counted even when animate is off, so tests can tell whether an operation touched the
        // playhead at all.
        ++playheadSets;
        if (!animate)
            return;
        // Rebuilt on each call because the engine gets raw pointers borrowed from itemList, and
        // items may have left the list since the last time.
        engineItems.clear();
        for (const auto& item : itemList)
            engineItems.push_back(item.get());
        engine.animateGroups({}, engineItems, frame);
        // Handed over after the engine has run for this frame, and directly to view, whatever
        // withView says.
        view.setOpenGLObjectsArrays(m_tracks.openGLObjectsOfAllTracks());
    }
    UndoManager* undoManager() const override { return &undo; }
    void updateInspector() override { ++inspectorUpdates; }
    QMLeftTimeLineView* leftTimeLineView() const override { return &m_tracks; }
    QMTrackObjects* trackObjects() const override { return &m_tracks; }
    QMTexturePoolProvider* texturePoolProvider() const override { return &pools; }
    AlertPresenter* alertPresenter() const override { return &alerts; }

    // The core of the timeline's addAnimation: in the list, loaded, or out again.
    QMAnimationGroup* add(std::shared_ptr<QMAnimationGroup> item)
    {
        // The item is in the list before its hook runs, so the hook can already find it through
        // items(). If loading fails, pop_back takes it out again, which relies on it still being
        // the last entry.
        itemList.push_back(item);
        if (!item->itemWasAddedToTimeline(*this)) {
            itemList.pop_back();
            return nullptr;
        }
        return item.get();
    }
    // setKind is a plain function pointer, so only functions and lambdas without captures fit. It
    // runs before add because what the item loads depends on its kind.
    QMAnimationGroup* addLayer0Item(int track, void (*setKind)(QMAnimationGroup&))
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(0, 0, 1000, 24));
        item->setTrack(track);
        setKind(*item);
        return add(item);
    }

    QMAnimationGroupList itemList;
    QMAnimationGroup* selected = nullptr;
    int texture = 128;
    bool withView = true;
    bool animate = false;
    int playheadFrame = 0;
    int playheadSets = 0;
    int inspectorUpdates = 0;
    QStringList calls;
    // These members are mutable because the const getters above hand out non-const pointers to
    // them.
    mutable UndoManager undo;
    mutable FakePoolProvider pools;
    mutable RecordingAlertPresenter alerts;
    mutable FakeSceneView view;
    QMAnimationEngine engine;
    QMAnimationItemList engineItems;
};
