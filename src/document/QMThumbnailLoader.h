#pragma once
// Thumbnails for the media browser: pictures and movies are decoded on a pool of threads,
// fitted into a square, and handed to the thread that owns the loader through a queued signal;
// a cache bounded in bytes keeps them. The owning thread never waits for a decode. With the
// desktop's thumbnail cache, pictures made before (by any program) are read from it and new ones
// are stored there.
#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

class QMDesktopThumbnailCache;

class QMThumbnailLoader : public QObject {
    Q_OBJECT
public:
    enum class State { notLoaded, loading, ready, failed };

    // side: the square (in pixels) a thumbnail is fitted into; threads 0: a few, by the cores.
    explicit QMThumbnailLoader(
        int side, int threads = 0, qsizetype cacheBytes = 64 << 20, QObject* parent = nullptr);
    ~QMThumbnailLoader() override; // drops what has not started and waits for decodes in progress

    // The thumbnail when it is in the cache; otherwise a null image, and its decode starts
    // unless it runs already or the file could not be read before. Decodes asked for last start
    // first, so the cells on screen come before those scrolled past.
    QImage thumbnail(const QString& path);
    // Starts the decode of a picture wanted soon, after every one asked for by thumbnail().
    void prefetch(const QString& path);
    State stateOf(const QString& path) const;
    // Decodes not started yet are dropped (another album is shown).
    void cancelPending();
    // Forgets every thumbnail and failure (the library changed, files may have new pictures).
    void clear();
    int side() const { return m_side; }
    // The desktop's cache to read and fill (none: decode every time); it must outlive the loader.
    void setDesktopCache(const QMDesktopThumbnailCache* cache) { m_desktopCache = cache; }
    int pendingCount() const { return static_cast<int>(m_pending.size()); }

    // Pictures and movies; for anything else the file icon stays.
    static bool makesThumbnailOf(const QString& path);
    // The picture of the file (for a movie, a frame about a tenth in) fitted into side x side
    // keeping its proportions (never enlarged), or a null image when it cannot be read. Safe on
    // any thread.
    static QImage decodeThumbnail(const QString& path, int side);
    // The same through the desktop's cache: a stored thumbnail of the file as it is now when
    // there is one of the size class, else a new one that is stored (and a failure noted).
    static QImage decodeThumbnail(const QString& path, int side, const QMDesktopThumbnailCache& cache);

signals:
    // The decode of path finished; failed when the file could not be read.
    void thumbnailReady(const QString& path, bool failed);

private:
    bool start(const QString& path, int priority);
    void finished(const QString& path, const QImage& image);

    int m_side;
    const QMDesktopThumbnailCache* m_desktopCache = nullptr;
    QCache<QString, QImage> m_cache;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
    int m_nextPriority = 0;
    QThreadPool m_pool;
};
