#include "document/QMDocumentTexturePools.h"

namespace {

QMTexturePoolRef adapt(std::shared_ptr<QMTexturePool> pool)
{
    return pool ? std::make_shared<QMTrackTexturePoolAdapter>(std::move(pool)) : nullptr;
}

// A damaged project may ask for any number of demo photos; more than a track could ever show
// would only exhaust memory.
constexpr int maxDemoPhotos = 1000;

} // namespace

std::shared_ptr<QMObjectTexture> QMTrackTexturePoolAdapter::textureAtIndex(int index) const
{
    return m_pool->sharedObjectAtIndex(index);
}

QMTexturePoolRef QMDocumentTexturePools::poolForAlbum(const QString& albumName, int size)
{
    return adapt(QMTexturePool::poolForAlbum(albumName, size));
}

QMTexturePoolRef QMDocumentTexturePools::sharedTexturePoolForFilenames(const QStringList& filenames, int size)
{
    return adapt(QMTexturePool::sharedTexturePoolForFilenames(filenames, size));
}

QMTexturePoolRef QMDocumentTexturePools::sharedTexturePoolWithNumberOfDemoPhotos(
    int numberOfDemoPhotos, int size)
{
    if (numberOfDemoPhotos < 0 || numberOfDemoPhotos > maxDemoPhotos)
        return nullptr;
    return adapt(QMTexturePool::sharedTexturePoolWithNumberOfDemoPhotos(numberOfDemoPhotos, size));
}

QMTexturePoolRef QMDocumentTexturePools::sharedTexturePoolWithOneTransparentImageForSize(int size)
{
    return adapt(QMTexturePool::sharedTexturePoolWithOneTransparentImageForSize(size));
}

QMTexturePoolRef QMDocumentTexturePools::emptyPool()
{
    return adapt(QMTexturePool::emptyPool());
}

QString QMDocumentTexturePools::failuresOfLastLoad() const
{
    return QMTexturePool::lastLoadFailures().join(QLatin1Char('\n'));
}
