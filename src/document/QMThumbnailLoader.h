#pragma once
// Thumbnails for the media browser: pictures and movies are decoded on a pool of threads,
// fitted into a square, and handed to the thread that owns the loader through a queued signal;
// a cache bounded in bytes keeps them. The owning thread never waits for a decode. With the
// desktop's thumbnail cache, pictures made before (by any program) are read from it and new ones
// are stored there. Its end never waits long for a decode: one blocked in opening a file (on a
// stalled file system) is left to its thread, and what it makes is dropped.
#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

class QMDesktopThumbnailCache;

class QMThumbnailLoader : public QObject {
    Q_OBJECT
public:
    enum class State { notLoaded, loading, ready, failed };

    // side: the square (in pixels) a thumbnail is fitted into; threads 0: a few, by the cores.
    explicit QMThumbnailLoader(
        int side, int threads = 0, qsizetype cacheBytes = 64 << 20, QObject* parent = nullptr);
    // Drops what has not started and waits a moment (kEndWaitMilliseconds) for decodes in
    // progress; those still running then are left to finish on their threads.
    ~QMThumbnailLoader() override;
    static constexpr int kEndWaitMilliseconds = 2000;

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
    // The desktop's cache to read and fill (none: decode every time); it must outlive the loader
    // and any decode left running at its end.
    void setDesktopCache(const QMDesktopThumbnailCache* cache) { m_desktopCache = cache; }
    int pendingCount() const { return static_cast<int>(m_pending.size()); }
    // How a file becomes its thumbnail on the pool's threads (by default decodeThumbnail, through
    // the desktop's cache when there is one); set before the first thumbnail is asked for.
    using Decoder = std::function<QImage(const QString& path, int side)>;
    void setDecoder(Decoder decoder) { m_decoder = std::move(decoder); }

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
    Decoder m_decoder;
    struct Link; // the loader as the decodes reach it: none once it is gone
    std::shared_ptr<Link> m_link;
    QThreadPool* m_pool; // deleted with the loader, or once a decode left running returns
};
