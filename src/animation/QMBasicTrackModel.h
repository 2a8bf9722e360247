#pragma once
// A plain track model: tracks that own their objects, with layer counts, layer bit sets and
// timed data set directly, and the shared snapshot list. Stands in for the timeline's model
// wherever only the engine's needs matter.
#include "animation/QMOpenGLObject.h"
#include "animation/QMOpenGLObjectCacheList.h"
#include "animation/QMTrackModel.h"
#include "animation/QMTrackTimedData.h"

#include <memory>
#include <vector>

class QMBasicTrackModel : public QMTrackModel {
public:
    // A visible track with layers 0 and 1, layer 1 active; answers its index (-1 when full).
    int addTrack();
    // nullptr (object dropped) for an unknown track.
    QMOpenGLObject* addObjectToTrack(int track, std::unique_ptr<QMOpenGLObject> object);
    void setTrackVisible(int track, bool visible);
    void setNumLayersOfTrack(int track, int numLayers);
    void setLayerTypesForTrack(int track, uint32_t bits);
    void setLayerActiveForTrack(int track, uint32_t bits);
    const QMTrackTimedData& trackTimedData(int track) const; // all zero for an unknown track
    const QMOpenGLObjectCacheList& openGLObjectsCache() const { return m_cache; }
    QMOpenGLObjectCacheList& openGLObjectsCache() { return m_cache; }

    int numTracks() const override { return static_cast<int>(m_tracks.size()); }
    bool trackIsVisible(int track) const override;
    int maxNumberOfOpenGLObjectsPerTrack() const override;
    const QMOpenGLObjectList& openGLObjectsOfTrack(int track) const override;
    std::vector<const QMOpenGLObjectList*> openGLObjectsOfAllTracks() const override;
    int numLayersOfTrack(int track) const override;
    uint32_t layerTypesForTrack(int track) const override;
    uint32_t layerActiveForTrack(int track) const override;
    // Each object back to frame 0, the k-th (from 1) placed at z = -0.01 k.
    void resetAllOpenGLObjectsForTrack(int track) override;
    bool setTrackTimedData(const QMTrackTimedData& trackData, int track) override;

    bool addOpenGLObjectToCache(const QMOpenGLObjectList& objects, const QMAnimationItemList* animations,
        const QMTrackTimedData& trackData, int track, int time) override;
    bool loadOpenGLObjectsFromCache(
        const QMOpenGLObjectList& objects, QMTrackTimedData& trackData, int track, int time) override;
    bool loadTrackDataFromCache(QMTrackTimedData& trackData, int track, int time) const override;
    int lastOpenGLCacheTimeForTrack(int track, int time) const override;
    void removeAllOpenGLObjectsFromCacheForTrack(int track, int time) override;
    void resetOpenGLObjectsCache() override { m_cache.resetOpenGLObjectsCache(); }
    void setOpenGLCachePlayhead(int time) override { m_cache.setPlayhead(time); }
    uint64_t openGLCacheGeneration() const override { return m_cache.generation(); }

private:
    struct Track {
        std::vector<std::unique_ptr<QMOpenGLObject>> owned;
        QMOpenGLObjectList objects;
        bool visible = true;
        int numLayers = 2;
        uint32_t layerTypes = 0;
        uint32_t layerActive = 0b11;
        QMTrackTimedData timedData {};
    };
    bool valid(int track) const { return track >= 0 && track < numTracks(); }

    std::vector<Track> m_tracks;
    QMOpenGLObjectCacheList m_cache;
    QMOpenGLObjectList m_noObjects;
    QMTrackTimedData m_noTimedData {};
};
