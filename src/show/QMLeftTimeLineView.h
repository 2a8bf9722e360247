#pragma once
// The track model kept by the timeline's header column: per-track layer structure and titles,
// each track's scene objects and texture pool, the timed data the engine carries per track, and
// the snapshot cache. Structural changes are passed on to the owner of the items so it renumbers
// items; the five header commands are undoable. Its widget is QMLeftTimeLineViewWidget.
#include "animation/QMOpenGLObject.h"
#include "animation/QMOpenGLObjectCacheList.h"
#include "animation/QMTrackModel.h"
#include "foundation/Dictionary.h"
#include "show/QMContainerBoundingBox.h"
#include "show/QMTrackObjects.h"
#include "show/QMTrackTexturePool.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class NotificationCenter;
class QMAnimationGroup;
class QMTrackModelOwner;

using QMOpenGLObjectOwnedList = std::vector<std::unique_ptr<QMOpenGLObject>>;

class QMLeftTimeLineView : public QMTrackModel, public QMTrackObjects {
public:
    static constexpr int maxShapeLayers = QMMaxContainerGroups;
    static constexpr double trackRowHeight = 24;
    static constexpr double shapeLayerHeight = 24;
    static constexpr double parameterLayerHeight = 32;

    // Keys of the track dictionaries and of the command dictionaries.
    static const QString keyNumberOfLayers; // "NumberOfLayers"
    static const QString keyLayerTypes; // "LayerTypes"
    static const QString keyLayerActive; // "LayerActive"
    static const QString keyLayerTitles; // "LayerTitles"
    static const QString keyOpenGLObjects; // "OpenGLObjects"
    static const QString keyTexturePool; // "TexturePool"
    static const QString keyLastSourceIndex; // "LastSourceIndex"
    static const QString keyTrack; // "Track"
    static const QString keyLayer; // "Layer"
    static const QString keyLayerTitle; // "LayerTitle"
    static const QString keyIsShapeLayer; // "IsShapeLayer"

    static const char* const unloadMediaNotification; // "QMUnloadMediaNotification"
    static const char* const loadMediaNotification; // "QMLoadMediaNotification"

    // One track, "Media Track 1"; observes the two media notifications of the center.
    explicit QMLeftTimeLineView(NotificationCenter& center);
    QMLeftTimeLineView();
    ~QMLeftTimeLineView() override;
    QMLeftTimeLineView(const QMLeftTimeLineView&) = delete;
    QMLeftTimeLineView& operator=(const QMLeftTimeLineView&) = delete;

    // Not owned. Without an owner there are no items (every track reads as an empty media
    // track) and commands register no undo.
    void setTimeLineController(QMTrackModelOwner* controller) { m_timeLineController = controller; }
    QMTrackModelOwner* timeLineController() const { return m_timeLineController; }
    // Called whenever the header should repaint.
    void setNeedsDisplayHandler(std::function<void()> handler) { m_needsDisplay = std::move(handler); }

    // --- Queries: 0, nullptr, empty or false for a track index out of range ---
    int numTracks() const override { return static_cast<int>(m_trackInfo.size()); }
    int numLayersOfTrack(int track) const override; // 1 out of range
    uint32_t layerTypesForTrack(int track) const override;
    uint32_t layerActiveForTrack(int track) const override;
    QStringList layerTitlesForTrack(int track) const;
    bool isShapeLayer(int layer, int inTrack) const;
    bool isLayerType(int layer, int inTrack) const { return isShapeLayer(layer, inTrack); }
    int numberOfShapeLayersInTrack(int track) const;
    int numberOfParameterLayersInTrack(int track) const;
    int shapeLayerForLayer(int layer, int inTrack) const;
    int numLayersBelongingToShapeLayer(int layer, int inTrack) const;
    int layerAtIndex(int index, int forTrack) const; // the (index+1)-th shape layer, -1 when none
    QString titleForTrack(int track, int layer) const;
    bool setTitle(const QString& title, int forTrack, int layer);
    QMTexturePoolRef texturePoolForTrack(int track) const;
    const QMOpenGLObjectList& openGLObjectsOfTrack(int track) const override;
    std::vector<const QMOpenGLObjectList*> openGLObjectsOfAllTracks() const override;
    int maxNumberOfOpenGLObjectsPerTrack() const override;
    double heightOfTrack(int track) const;
    double heightOfLayer(int layer, int ofTrack) const;
    double heightOfAllTrack() const;

    // Track kinds follow from the item on the track's layer 0.
    bool trackIsMediaTrack(int track) const;
    bool trackIsLightTrack(int track) const;
    int lightIndexForTrack(int track) const; // 1 to 4, -1 for other tracks
    bool trackIsCameraTrack(int track) const;
    bool hasLightTrack(int lightNumber) const;
    bool hasCameraTrack() const;
    int numberOfMediaTracks() const;
    bool trackIsEmptyTrack(int track) const;
    bool trackIsVisible(int track) const override;

    // --- Row geometry (flipped: y grows downwards) ---
    bool convertTrack(int track, int layer, double& toY, double& toHeight) const;
    bool convertTrack(int track, int layer, double& toY) const;
    // Below the last row both outputs are -1 and the call fails.
    bool convertY(double y, int& toTrack, int& toLayer) const;
    // A generous cover of the track's rows: its layer-0 y, 32 per layer.
    bool convertFrameYAndHeight(QRectF& frame, int toCoverTrack) const;

    // --- Structural operations, passed on to the owner ---
    // Refused once there are QMMaxTracks tracks; the layer count is kept within 0 to QMMaxLayers.
    bool addTrackAboveTrack(int track, int withNumberOfLayers, uint32_t layerTypes, uint32_t layerActive,
        const QStringList& layerTitles);
    bool deleteTrackAtIndex(int track);
    // Layer 1 .. numLayers; refused for a track with QMMaxLayers layers (the most the bit sets hold) and,
    // for a shape layer, for a track that already has 8 (the most the timed data holds).
    bool addLayerAbove(int layer, bool isShapeLayer, int forTrack);
    // Layer 1 .. numLayers - 1.
    bool deleteLayer(int layer, int forTrack);
    // Active bits of a track's layers (bit 0 is the track's visibility); drops the track's
    // snapshots. setTrackVisible also hides or shows the track's objects and resets them.
    bool setLayerActive(uint32_t layerActive, int forTrack);
    bool setTrackVisible(bool visible, int track);

    // --- Undoable commands, each taking a command dictionary ---
    // Each registers its inverse with the owner's undo manager, with this model as target: an
    // undo manager that outlives the model must drop them (removeAllActionsWithTarget). A command
    // that changes nothing registers nothing.
    void addTrack(const Dictionary& dictionary); // "Track", the four track keys
    void deleteTrack(const Dictionary& dictionary); // the same five keys
    void addLayer(const Dictionary& dictionary); // "Track", "Layer", "LayerTitle", "IsShapeLayer"
    void deleteLayer(const Dictionary& dictionary); // "Track", "Layer", "IsShapeLayer"
    void renameLayer(const Dictionary& dictionary); // "Track", "Layer", "LayerTitle"
    // The five keys for a new track at index track: two layers, layer 1 active, the two titles.
    static Dictionary newTrackDictionary(int track, const QString& trackTitle);
    // The five keys with a track's current values, as deleteTrack wants them.
    Dictionary trackCommandDictionary(int track) const;

    // --- Media of all tracks (the two notifications) ---
    void unloadAllMediaItems();
    void loadAllMediaItems();

    // --- Scene objects ---
    QMOpenGLObjectOwnedList createNewOpenGLObjectsArrayForTexturePool(const QMTexturePoolRef& pool) const;
    // A null pool is taken as an empty one.
    void setTexturePool(QMTexturePoolRef pool, int forTrack) override;
    void createLight(int lightNumber, int forTrack) override;
    void createCameraForTrack(int track) override;
    void resetAllOpenGLObjectsForTrack(int track) override;
    void resetAllOpenGLObjects();
    void hideObjectsInHiddenTracks();

    // --- Container bounding boxes ---
    QMContainerBoundingBox boundingBoxForTrack(int track, int layerAtIndex) const;
    // Every track counts its shape layers, at least 1 (the controller answers 0 when the box
    // display is off).
    int boundingBoxesCount() const;
    QMContainerBoundingBox boundingBoxAtIndex(int index, bool& isSelected) const;

    // --- Track timed data, tracks 0 to 31 only ---
    bool setTrackTimedData(const QMTrackTimedData& trackData, int forTrack) override;
    bool getTrackTimedData(QMTrackTimedData& trackData, int forTrack) const;

    // --- Snapshot cache ---
    bool addOpenGLObjectToCache(const QMOpenGLObjectList& objects, const QMAnimationItemList* animations,
        const QMTrackTimedData& trackData, int track, int time) override;
    bool loadOpenGLObjectsFromCache(
        const QMOpenGLObjectList& objects, QMTrackTimedData& trackData, int track, int time) override;
    bool loadTrackDataFromCache(QMTrackTimedData& trackData, int track, int time) const override;
    int lastOpenGLCacheTimeForTrack(int track, int time) const override;
    // At time 0 the track's objects are also reset to frame 0.
    void removeAllOpenGLObjectsFromCacheForTrack(int track, int time) override;
    void resetOpenGLObjectsCache() override { m_openGLObjectsCache.resetOpenGLObjectsCache(); }
    const QMOpenGLObjectCacheList& openGLObjectsCache() const { return m_openGLObjectsCache; }
    QMOpenGLObjectCacheList& openGLObjectsCache() { return m_openGLObjectsCache; }
    void setOpenGLCachePlayhead(int time) override { m_openGLObjectsCache.setPlayhead(time); }
    uint64_t openGLCacheGeneration() const override { return m_openGLObjectsCache.generation(); }

    // --- Dictionary form of the tracks ---
    // The stored keys plus any unknown keys kept from a file; no run-time entries.
    Dictionary trackInfoDictionary(int track) const;
    // Replaces every track (loading a project). Tracks start without objects; the snapshot cache
    // is cleared. An empty list leaves one default track. A value of the wrong kind reads as the
    // default of a new track; a layer count is kept within 0 to QMMaxLayers.
    void setTrackInfo(const QVariantList& trackDictionaries);

private:
    struct Track {
        int numberOfLayers = 2;
        uint32_t layerTypes = 0;
        uint32_t layerActive = 3;
        QStringList layerTitles;
        Dictionary otherKeys; // keys this version does not use, kept for saving
        QMOpenGLObjectOwnedList ownedObjects;
        QMOpenGLObjectList objects; // observes ownedObjects, in order
        QMTexturePoolRef texturePool;
    };

    bool validTrack(int track) const { return track >= 0 && track < numTracks(); }
    const Track* trackAt(int track) const
    {
        return validTrack(track) ? m_trackInfo[size_t(track)].get() : nullptr;
    }
    Track* trackAt(int track) { return validTrack(track) ? m_trackInfo[size_t(track)].get() : nullptr; }
    QMAnimationGroup* layer0Item(int track) const;
    void setObjects(Track& track, QMOpenGLObjectOwnedList objects);
    void hideObjects(const Track& track, bool hidden) const;
    void needsDisplay() const;
    void registerUndo(std::function<void()> inverse, const QString& actionName);
    void handOpenGLObjectsToView() const;

    NotificationCenter* m_center = nullptr;
    // Tracks stay at one address, so the object lists handed to the view stay valid while tracks
    // are inserted before them.
    std::vector<std::unique_ptr<Track>> m_trackInfo;
    std::array<QMTrackTimedData, QMMaxTracks> m_trackTimedData {};
    QMOpenGLObjectCacheList m_openGLObjectsCache;
    QMTrackModelOwner* m_timeLineController = nullptr;
    std::function<void()> m_needsDisplay;
    QMOpenGLObjectList m_noObjects;
};
