#pragma once
// Where timeline items get their track's pictures. The rendering layer's texture pools implement
// it; each answer is none (nullptr) when the pictures could not be loaded or loading was cancelled.
#include "show/QMTrackTexturePool.h"

#include <QString>
#include <QStringList>

class AlertPresenter;

class QMTexturePoolProvider {
public:
    virtual ~QMTexturePoolProvider() = default;
    virtual QMTexturePoolRef poolForAlbum(const QString& albumName, int size) = 0;
    virtual QMTexturePoolRef sharedTexturePoolForFilenames(const QStringList& filenames, int size) = 0;
    virtual QMTexturePoolRef sharedTexturePoolWithNumberOfDemoPhotos(int numberOfDemoPhotos, int size) = 0;
    virtual QMTexturePoolRef sharedTexturePoolWithOneTransparentImageForSize(int size) = 0;
    // A pool without pictures; never none.
    virtual QMTexturePoolRef emptyPool() = 0;
    // False when the user declined to import this many files, or there are more than can be.
    virtual bool numFilesIsBelowMax(const QStringList& paths, AlertPresenter& alerts) = 0;
    // The files the last answer could not read and why, one per line; empty when unknown.
    virtual QString failuresOfLastLoad() const { return {}; }
};
