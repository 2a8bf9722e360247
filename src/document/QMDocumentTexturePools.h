#pragma once
// The texture pools of the rendering layer as the timeline's items ask for them; albums come
// from the photo library that the album pools read.
#include "rendering/QMTexturePool.h"
#include "show/QMTexturePoolProvider.h"

#include <QStringList>

#include <memory>
#include <vector>

// One texture pool seen as a track's picture set.
class QMTrackTexturePoolAdapter : public QMTrackTexturePool {
public:
    explicit QMTrackTexturePoolAdapter(std::shared_ptr<QMTexturePool> pool)
        : m_pool(std::move(pool))
    {
    }

    int count() const override { return m_pool->count(); }
    std::shared_ptr<QMObjectTexture> textureAtIndex(int index) const override;
    QMObjectTexture* nextMovieTexture(QMObjectTexture* current) override
    {
        return m_pool->nextMovieTexture(current);
    }
    QMObjectTexture* randomMovieTexture(QMObjectTexture* current) override
    {
        return m_pool->randomMovieTexture(current);
    }
    QMTexturePool& pool() const { return *m_pool; }

private:
    std::shared_ptr<QMTexturePool> m_pool;
};

// One document's provider. Its progress panel and photo library (none: the process's) are in
// force for each pool it asks for, so documents of different sessions load with their own.
class QMDocumentTexturePools : public QMTexturePoolProvider {
public:
    explicit QMDocumentTexturePools(
        QMProgressPanel* progress = nullptr, QMIPhotoController* library = nullptr)
        : m_progress(progress)
        , m_library(library)
    {
    }
    QMProgressPanel* progressPanel() const { return m_progress; }
    QMIPhotoController* photoLibrary() const { return m_library; }
    void setPhotoLibrary(QMIPhotoController* library) { m_library = library; }
    // Relative media paths are taken from this folder (the project's); empty: as they stand.
    void setBaseFolder(const QString& folder) { m_baseFolder = folder; }
    const QString& baseFolder() const { return m_baseFolder; }

    QMTexturePoolRef poolForAlbum(const QString& albumName, int size) override;
    QMTexturePoolRef sharedTexturePoolForFilenames(const QStringList& filenames, int size) override;
    QMTexturePoolRef sharedTexturePoolWithNumberOfDemoPhotos(int numberOfDemoPhotos, int size) override;
    QMTexturePoolRef sharedTexturePoolWithOneTransparentImageForSize(int size) override;
    QMTexturePoolRef emptyPool() override;
    QString failuresOfLastLoad() const override;
    bool numFilesIsBelowMax(const QStringList& paths, AlertPresenter& alerts) override;

    // Every pool asked for in vain since the provider was made, or that came without some of its
    // pictures, in order: the album, the files, the demo photos or the transparent placeholder,
    // and why. The timeline alerts only about the
    // first two; the others fail silently there.
    struct FailedLoad {
        QString media; // "album 'Trip'", "files", "demo photos", "transparent placeholder"
        QString reasons; // the files that failed and why, one a line; may be empty
        bool silent = false; // demo photos and the placeholder: no alert said so
        // The pool came, without the pictures the reasons name (missing or unreadable files):
        // no alert said so either.
        bool partial = false;
    };
    const std::vector<FailedLoad>& failedLoads() const { return m_failedLoads; }

private:
    template <class Load> QMTexturePoolRef withOwnServices(const QString& media, bool silent, Load load);

    QMProgressPanel* m_progress;
    QMIPhotoController* m_library;
    QString m_baseFolder;
    std::vector<FailedLoad> m_failedLoads;
};
