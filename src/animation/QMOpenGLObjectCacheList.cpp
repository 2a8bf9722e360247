/*
 * Keeps the snapshots sorted per track and accounts for their bytes, so that storing, looking up
 * and dropping all rest on binary search. Storing overwrites the snapshot of the same frame or
 * fills recycled storage, inserts it in order and then trims to the budget. Dropping by an edit
 * moves entries to the spare list, where they still count in m_used until they are reused or
 * freed. Code that takes an entry out of the lists for good must therefore subtract its bytes
 * itself.
 */
#include "animation/QMOpenGLObjectCacheList.h"

#include "animation/QMOpenGLObject.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A template so that const and mutable lists share it. Each entry must hold a cache, because the
// comparison reads the frame from it.
template <typename Entries> auto lowerBound(Entries& entries, int time)
{
    return std::lower_bound(entries.begin(), entries.end(), time,
        [](const auto& entry, int t) { return entry.cache->time() < t; });
}

} // namespace

// The pointer is good only until m_tracks is resized, so fetch it after any growth.
QMOpenGLObjectCacheList::Entries* QMOpenGLObjectCacheList::entriesFor(int track, int time)
{
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size())
        return nullptr;
    TrackEntries& entries = m_tracks[static_cast<size_t>(track)];
    return isTenth(time) ? &entries.tenth : &entries.requested;
}

const QMOpenGLObjectCacheList::Entries* QMOpenGLObjectCacheList::entriesFor(int track, int time) const
{
    return const_cast<QMOpenGLObjectCacheList*>(this)->entriesFor(track, time);
}

const QMOpenGLObjectCacheList::Entry* QMOpenGLObjectCacheList::find(int track, int time) const
{
    const Entries* entries = entriesFor(track, time);
    if (!entries)
        return nullptr;
    const auto it = lowerBound(*entries, time);
    // The search yields the first frame at or after time, so a hit still needs the equality test:
    // with frames 10 and 30, asking for 20 lands on 30 and gives nullptr.
    return it != entries->end() && it->cache->time() == time ? &*it : nullptr;
}

bool QMOpenGLObjectCacheList::addOpenGLObjectToCache(const QMOpenGLObjectList& objects,
    const QMAnimationItemList* animations, const QMTrackTimedData& trackData, int track, int time)
{
    if (objects.empty() || track < 0)
        return false;
    if (static_cast<size_t>(track) >= m_tracks.size())
        m_tracks.resize(static_cast<size_t>(track) + 1);

    // Storing a frame again (playback over the same range) reuses the old snapshot in place.
    if (Entry* existing = const_cast<Entry*>(find(track, time))) {
        existing->cache->initWithOpenGLObjects(objects, animations, trackData, track, time);
        // The old size leaves the total before the refill is measured, since refilling can change
        // how much storage the snapshot reserves.
        m_used -= existing->bytes;
        existing->bytes = existing->cache->memorySize();
        m_used += existing->bytes;
        existing->sequence = ++m_sequence;
        trim(track, time);
        return true;
    }

    Entry entry;
    // The last snapshot's size is the best guess: it counts the behaviors' buffers too.
    entry.cache
        = takeStorage(std::max(objects.size() * QMOpenGLObject::statusSize(), m_lastBytes), track, time);
    if (entry.cache)
        entry.cache->initWithOpenGLObjects(objects, animations, trackData, track, time);
    else
        entry.cache = std::make_unique<QMOpenGLObjectCache>(objects, animations, trackData, track, time);
    entry.bytes = entry.cache->memorySize();
    m_lastBytes = entry.bytes;
    entry.sequence = ++m_sequence;
    m_used += entry.bytes;
    Entries& entries = *entriesFor(track, time);
    entries.insert(lowerBound(entries, time), std::move(entry));
    trim(track, time);
    return true;
}

std::unique_ptr<QMOpenGLObjectCache> QMOpenGLObjectCacheList::takeStorage(
    size_t needed, int keepTrack, int keepTime)
{
    // A spare is used even when the budget has room. Its bytes leave m_used here, and the caller
    // adds the new size once the storage is refilled.
    if (!m_spare.empty()) {
        Entry spare = std::move(m_spare.back());
        m_spare.pop_back();
        m_used -= spare.bytes;
        return std::move(spare.cache);
    }
    if (m_used + needed <= m_budget)
        return nullptr;
    // One victim is enough here, as the caller's trim() removes the rest if the budget is still
    // exceeded. Without a victim the entry is empty with 0 bytes, and the caller allocates.
    Entry victim = evictVictim(keepTrack, keepTime);
    m_used -= victim.bytes;
    return std::move(victim.cache);
}

void QMOpenGLObjectCacheList::trim(int keepTrack, int keepTime)
{
    while (m_used > m_budget) {
        if (!m_spare.empty()) {
            m_used -= m_spare.back().bytes;
            m_spare.pop_back();
            continue;
        }
        Entry victim = evictVictim(keepTrack, keepTime);
        // With nothing left but the protected snapshot the loop must end, so m_used can stay above
        // the budget.
        if (!victim.cache)
            return;
        m_used -= victim.bytes;
    }
}

QMOpenGLObjectCacheList::Entry QMOpenGLObjectCacheList::evictVictim(int keepTrack, int keepTime)
{
    // The farthest snapshots of a list ordered by frame are at its ends.
    for (const bool tenth : { false, true }) {
        Entries* bestEntries = nullptr;
        Entries::iterator best;
        long bestDistance = -1;
        uint64_t bestSequence = 0;
        for (size_t track = 0; track < m_tracks.size(); ++track) {
            Entries& entries = tenth ? m_tracks[track].tenth : m_tracks[track].requested;
            if (entries.empty())
                continue;
            const auto consider = [&](Entries::iterator it) {
                if (static_cast<int>(track) == keepTrack && it->cache->time() == keepTime)
                    return;
                const long distance = std::labs(static_cast<long>(it->cache->time()) - m_playhead);
                // On equal distance the snapshot stored earlier goes. With the playhead at 50,
                // frames 3 and 97 are both 47 away, so the lower sequence decides.
                if (distance > bestDistance || (distance == bestDistance && it->sequence < bestSequence)) {
                    bestEntries = &entries;
                    best = it;
                    bestDistance = distance;
                    bestSequence = it->sequence;
                }
            };
            consider(entries.begin());
            // The second entry from each end is considered too, because the end itself may be the
            // protected snapshot. In short lists these positions overlap, which changes nothing:
            // the same entry never beats itself.
            if (entries.size() > 1) {
                consider(std::next(entries.begin()));
                consider(std::prev(entries.end()));
                consider(std::prev(entries.end(), 2));
            }
        }
        if (bestEntries) {
            // The entry is moved out before erase() destroys its place. m_used is left for the
            // caller to adjust.
            Entry victim = std::move(*best);
            bestEntries->erase(best);
            return victim;
        }
    }
    return {};
}

bool QMOpenGLObjectCacheList::loadOpenGLObjectsFromCache(
    const QMOpenGLObjectList& objects, QMTrackTimedData& trackData, int track, int time) const
{
    const Entry* entry = find(track, time);
    return entry && entry->cache->loadOpenGLObjectsFromCache(objects, trackData);
}

bool QMOpenGLObjectCacheList::loadTrackDataFromCache(QMTrackTimedData& trackData, int track, int time) const
{
    const Entry* entry = find(track, time);
    if (!entry)
        return false;
    entry->cache->loadTrackDataFromCache(trackData);
    return true;
}

int QMOpenGLObjectCacheList::lastOpenGLCacheTimeForTrack(int track, int time) const
{
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size())
        return -1;
    int best = -1;
    const TrackEntries& entries = m_tracks[static_cast<size_t>(track)];
    for (const Entries* list : { &entries.tenth, &entries.requested }) {
        // The entry before the first later frame is the latest one at or before time. With tenth
        // frames 10 and 20, requested frame 13 and time 15, the lists offer 10 and 13, and 13
        // wins.
        const auto it = std::upper_bound(list->begin(), list->end(), time,
            [](int t, const Entry& entry) { return t < entry.cache->time(); });
        if (it != list->begin())
            best = std::max(best, std::prev(it)->cache->time());
    }
    return best;
}

void QMOpenGLObjectCacheList::removeAllOpenGLObjectsFromCacheForTrack(int track, int time)
{
    // Counted before the range check, so the generation changes even when the track has no
    // snapshots.
    ++m_generation;
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size())
        return;
    TrackEntries& entries = m_tracks[static_cast<size_t>(track)];
    for (Entries* list : { &entries.tenth, &entries.requested }) {
        const auto from = lowerBound(*list, time);
        // The bytes travel with the entry, so m_used stays as it is. The moved-from entries have
        // no cache and must be erased before any search reads them.
        for (auto it = from; it != list->end(); ++it)
            m_spare.push_back(std::move(*it));
        list->erase(from, list->end());
    }
    // Track -1 matches no list, so no snapshot is protected.
    trim(-1, 0);
}

void QMOpenGLObjectCacheList::resetOpenGLObjectsCache()
{
    ++m_generation;
    // Frees the spares as well, so m_used can go to zero. Budget, playhead and sequence carry on.
    m_tracks.clear();
    m_spare.clear();
    m_used = 0;
    m_lastBytes = 0;
}

void QMOpenGLObjectCacheList::setMemoryBudget(size_t bytes)
{
    m_budget = bytes;
    trim(-1, 0);
}

int QMOpenGLObjectCacheList::count() const
{
    size_t n = 0;
    for (const TrackEntries& entries : m_tracks)
        n += entries.tenth.size() + entries.requested.size();
    return static_cast<int>(n);
}

const QMOpenGLObjectCache& QMOpenGLObjectCacheList::at(int index) const
{
    // Rebuilt on each call, since inserting or erasing entries makes the old pointers stale. The
    // index must lie in 0 to count() - 1.
    m_ordered.clear();
    for (const TrackEntries& entries : m_tracks)
        for (const Entries* list : { &entries.tenth, &entries.requested })
            for (const Entry& entry : *list)
                m_ordered.push_back(&entry);
    std::sort(m_ordered.begin(), m_ordered.end(),
        [](const Entry* a, const Entry* b) { return a->sequence < b->sequence; });
    return *m_ordered[static_cast<size_t>(index)]->cache;
}
