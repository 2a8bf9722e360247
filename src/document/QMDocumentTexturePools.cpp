/*
 * Loads a document's pictures through the static calls of QMTexturePool and hands them out wrapped
 * as track picture sets. Album, file, demo photo and placeholder requests go through
 * withOwnServices, which puts the document's panel and library in force, clears the list of
 * failures, runs the load and notes what went wrong. The panel, library and failure list are
 * shared by the loads, so the failures must be read before the next load clears them.
 */
#include "document/QMDocumentTexturePools.h"

#include <QDir>

namespace {

// A null pool stays null instead of being wrapped, since callers test the result and the adapter
// uses its pool without a check.
QMTexturePoolRef adapt(std::shared_ptr<QMTexturePool> pool)
{
    return pool ? std::make_shared<QMTrackTexturePoolAdapter>(std::move(pool)) : nullptr;
}

// A damaged project may ask for any number of demo photos; more than a track could ever show
// would only exhaust memory.
constexpr int maxDemoPhotos = 1000;

// Puts a provider's panel and library in force for one load and restores what was there.
class ScopedPoolServices {
public:
    // The current services are read in the initializers, before the body replaces them. A null
    // argument leaves the one in force alone.
    ScopedPoolServices(QMProgressPanel* progress, QMIPhotoController* library)
        : m_progress(QMTexturePool::currentProgressPanel())
        , m_library(QMTexturePool::currentIPhotoController())
        , m_setProgress(progress != nullptr)
        , m_setLibrary(library != nullptr)
    {
        if (m_setProgress)
            QMTexturePool::setProgressPanel(progress);
        if (m_setLibrary)
            QMTexturePool::setIPhotoController(library);
    }
    // Puts back just what was replaced. As a destructor it also runs when the load throws.
    ~ScopedPoolServices()
    {
        if (m_setProgress)
            QMTexturePool::setProgressPanel(m_progress);
        if (m_setLibrary)
            QMTexturePool::setIPhotoController(m_library);
    }
    // A copy would restore the old services a second time, perhaps in the middle of another load.
    ScopedPoolServices(const ScopedPoolServices&) = delete;
    ScopedPoolServices& operator=(const ScopedPoolServices&) = delete;

private:
    QMProgressPanel* m_progress;
    QMIPhotoController* m_library;
    bool m_setProgress;
    bool m_setLibrary;
};

} // namespace

// Runs one load and keeps its record. No pool adds an entry even when there are no reasons to
// give, a pool with reasons adds a partial one, and a complete pool adds nothing.
template <class Load>
QMTexturePoolRef QMDocumentTexturePools::withOwnServices(const QString& media, bool silent, Load load)
{
    QMTexturePoolRef pool;
    {
        // The inner block ends the scope right after the load, so the former services are back
        // before the record is made.
        const ScopedPoolServices scope(m_progress, m_library);
        // Album loads name no failures there, so none of an earlier load is taken for theirs.
        QMTexturePool::lastLoadFailures().clear();
        pool = adapt(load());
    }
    if (!pool)
        m_failedLoads.push_back({ media, failuresOfLastLoad(), silent });
    else if (const QString missing = failuresOfLastLoad(); !missing.isEmpty())
        m_failedLoads.push_back({ media, missing, silent, true });
    return pool;
}

std::shared_ptr<QMObjectTexture> QMTrackTexturePoolAdapter::textureAtIndex(int index) const
{
    return m_pool->sharedObjectAtIndex(index);
}

QMTexturePoolRef QMDocumentTexturePools::poolForAlbum(const QString& albumName, int size)
{
    return withOwnServices(QStringLiteral("album '%1'").arg(albumName), false,
        [&] { return QMTexturePool::poolForAlbum(albumName, size); });
}

QMTexturePoolRef QMDocumentTexturePools::sharedTexturePoolForFilenames(const QStringList& filenames, int size)
{
    // With a base folder /work/show, the path ../pics/a.jpg becomes /work/pics/a.jpg. Absolute
    // paths pass unchanged, and so do relative ones while no base folder is set.
    QStringList paths = filenames;
    if (!m_baseFolder.isEmpty()) {
        const QDir base(m_baseFolder);
        for (QString& path : paths)
            if (QDir::isRelativePath(path))
                path = QDir::cleanPath(base.absoluteFilePath(path));
    }
    return withOwnServices(QStringLiteral("files"), false,
        [&] { return QMTexturePool::sharedTexturePoolForFilenames(paths, size); });
}

QMTexturePoolRef QMDocumentTexturePools::sharedTexturePoolWithNumberOfDemoPhotos(
    int numberOfDemoPhotos, int size)
{
    const QString media = QStringLiteral("demo photos");
    // The count is tested before a load starts: 0 and 1000 pass, while -1 and 1001 give a silent
    // entry and no pool.
    if (numberOfDemoPhotos < 0 || numberOfDemoPhotos > maxDemoPhotos) {
        m_failedLoads.push_back({ media,
            QStringLiteral("%1 demo photos asked for; a track holds 0 to %2")
                .arg(numberOfDemoPhotos)
                .arg(maxDemoPhotos),
            true });
        return nullptr;
    }
    return withOwnServices(media, true,
        [&] { return QMTexturePool::sharedTexturePoolWithNumberOfDemoPhotos(numberOfDemoPhotos, size); });
}

QMTexturePoolRef QMDocumentTexturePools::sharedTexturePoolWithOneTransparentImageForSize(int size)
{
    return withOwnServices(QStringLiteral("transparent placeholder"), true,
        [&] { return QMTexturePool::sharedTexturePoolWithOneTransparentImageForSize(size); });
}

// Needs no panel or library, so it goes round withOwnServices and leaves the failure records as
// they were.
QMTexturePoolRef QMDocumentTexturePools::emptyPool()
{
    return adapt(QMTexturePool::emptyPool());
}

QString QMDocumentTexturePools::failuresOfLastLoad() const
{
    return QMTexturePool::lastLoadFailures().join(QLatin1Char('\n'));
}

// Paths are resolved against the base folder first, so the check looks at the project's files and
// not at the process's working folder.
bool QMDocumentTexturePools::numFilesIsBelowMax(const QStringList& paths, AlertPresenter& alerts)
{
    QStringList resolved;
    for (const QString& path : paths)
        resolved << (m_baseFolder.isEmpty() || QDir::isAbsolutePath(path)
                ? path
                : QDir(m_baseFolder).filePath(path));
    return QMTexturePool::numFilesIsBelowMax(resolved, alerts);
}
