#pragma once
// The texture pools of the rendering layer as the timeline's items ask for them; albums come
// from the photo library that the album pools read.
#include "rendering/QMTexturePool.h"
#include "timeline/QMTexturePoolProvider.h"

#include <memory>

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

class QMDocumentTexturePools : public QMTexturePoolProvider {
public:
    QMTexturePoolRef poolForAlbum(const QString& albumName, int size) override;
    QMTexturePoolRef sharedTexturePoolForFilenames(const QStringList& filenames, int size) override;
    QMTexturePoolRef sharedTexturePoolWithNumberOfDemoPhotos(int numberOfDemoPhotos, int size) override;
    QMTexturePoolRef sharedTexturePoolWithOneTransparentImageForSize(int size) override;
    QMTexturePoolRef emptyPool() override;
    QString failuresOfLastLoad() const override;
};
