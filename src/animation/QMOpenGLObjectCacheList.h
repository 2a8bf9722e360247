#pragma once
// The snapshots of all tracks of a track model, at most one per (track, frame), within a memory
// budget. Each track keeps its every-tenth-frame snapshots and its other (requested) ones in two
// lists ordered by frame, so lookups are binary searches. Beyond the budget the requested
// snapshots farthest from the playhead go first, then the every-tenth ones farthest away; the
// storage of a dropped snapshot is reused for the next one stored.
#include "animation/QMOpenGLObjectCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QMOpenGLObjectCacheList {
public:
    static constexpr size_t kDefaultMemoryBudget = size_t(256) << 20;

    // Replaces any snapshot of the same track and frame by a new one; false (nothing stored) for
    // an empty object list or a negative track.
    bool addOpenGLObjectToCache(const QMOpenGLObjectList& objects, const QMAnimationItemList* animations,
        const QMTrackTimedData& trackData, int track, int time);
    bool loadOpenGLObjectsFromCache(
        const QMOpenGLObjectList& objects, QMTrackTimedData& trackData, int track, int time) const;
    bool loadTrackDataFromCache(QMTrackTimedData& trackData, int track, int time) const;
    int lastOpenGLCacheTimeForTrack(int track, int time) const; // -1 when none
    // Drops the track's snapshots at frame >= time (resetting the objects is the model's part).
    void removeAllOpenGLObjectsFromCacheForTrack(int track, int time);
    void resetOpenGLObjectsCache();

    // Bytes that snapshots, live or kept for reuse, may hold; the snapshot just stored always stays.
    void setMemoryBudget(size_t bytes);
    size_t memoryBudget() const { return m_budget; }
    size_t memoryUsed() const { return m_used; }
    // The frame being shown: what is farthest from it is dropped first.
    void setPlayhead(int time) { m_playhead = time; }
    int playhead() const { return m_playhead; }

    // Grows whenever snapshots are dropped by an edit (every edit of the items drops some).
    uint64_t generation() const { return m_generation; }

    int count() const;
    // The index-th snapshot in storing order (for inspection; sorts, so not for the frame path).
    const QMOpenGLObjectCache& at(int index) const;

private:
    struct Entry {
        std::unique_ptr<QMOpenGLObjectCache> cache;
        uint64_t sequence = 0; // storing order
        size_t bytes = 0;
    };
    using Entries = std::vector<Entry>; // ordered by frame
    struct TrackEntries {
        Entries tenth; // frames that are multiples of 10
        Entries requested; // every other frame
    };

    static bool isTenth(int time) { return time % 10 == 0; }
    Entries* entriesFor(int track, int time);
    const Entries* entriesFor(int track, int time) const;
    const Entry* find(int track, int time) const;
    // Storage for a new snapshot: a spare one, or the victim's when the budget is reached.
    std::unique_ptr<QMOpenGLObjectCache> takeStorage(size_t needed, int keepTrack, int keepTime);
    // Drops spares, then victims, until the budget holds; the given snapshot stays.
    void trim(int keepTrack, int keepTime);
    // Removes the snapshot that goes first and hands back its entry (empty cache when none).
    Entry evictVictim(int keepTrack, int keepTime);

    std::vector<TrackEntries> m_tracks;
    std::vector<Entry> m_spare; // dropped snapshots whose storage is reused
    size_t m_budget = kDefaultMemoryBudget;
    size_t m_used = 0; // live and spare snapshots
    size_t m_lastBytes = 0; // the size of the snapshot stored last
    int m_playhead = 0;
    uint64_t m_sequence = 0;
    uint64_t m_generation = 0;
    mutable std::vector<const Entry*> m_ordered; // scratch for at()
};
