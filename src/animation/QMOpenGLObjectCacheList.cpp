#include "animation/QMOpenGLObjectCacheList.h"

#include <algorithm>

bool QMOpenGLObjectCacheList::addOpenGLObjectToCache(const QMOpenGLObjectList& objects,
    const QMAnimationItemList* animations, const QMTrackTimedData& trackData, int track, int time)
{
    if (objects.empty())
        return false;
    // Storing a frame again (playback over the same range) reuses the old snapshot's storage.
    std::unique_ptr<QMOpenGLObjectCache> reused;
    for (auto it = m_caches.begin(); it != m_caches.end();) {
        if ((*it)->track() == track && (*it)->time() == time) {
            if (!reused)
                reused = std::move(*it);
            it = m_caches.erase(it);
        } else {
            ++it;
        }
    }
    if (reused) {
        reused->initWithOpenGLObjects(objects, animations, trackData, track, time);
        m_caches.push_back(std::move(reused));
    } else {
        m_caches.push_back(
            std::make_unique<QMOpenGLObjectCache>(objects, animations, trackData, track, time));
    }
    return true;
}

const QMOpenGLObjectCache* QMOpenGLObjectCacheList::find(int track, int time) const
{
    for (auto it = m_caches.rbegin(); it != m_caches.rend(); ++it)
        if ((*it)->track() == track && (*it)->time() == time)
            return it->get();
    return nullptr;
}

bool QMOpenGLObjectCacheList::loadOpenGLObjectsFromCache(
    const QMOpenGLObjectList& objects, QMTrackTimedData& trackData, int track, int time) const
{
    const QMOpenGLObjectCache* cache = find(track, time);
    return cache && cache->loadOpenGLObjectsFromCache(objects, trackData);
}

bool QMOpenGLObjectCacheList::loadTrackDataFromCache(QMTrackTimedData& trackData, int track, int time) const
{
    const QMOpenGLObjectCache* cache = find(track, time);
    if (!cache)
        return false;
    cache->loadTrackDataFromCache(trackData);
    return true;
}

int QMOpenGLObjectCacheList::lastOpenGLCacheTimeForTrack(int track, int time) const
{
    int best = -1;
    for (auto it = m_caches.rbegin(); it != m_caches.rend(); ++it)
        if ((*it)->track() == track && (*it)->time() <= time)
            best = std::max(best, (*it)->time());
    return best;
}

void QMOpenGLObjectCacheList::removeAllOpenGLObjectsFromCacheForTrack(int track, int time)
{
    std::erase_if(m_caches, [&](const std::unique_ptr<QMOpenGLObjectCache>& cache) {
        return cache->track() == track && cache->time() >= time;
    });
}
