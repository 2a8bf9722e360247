/*
 * Turns each photo library notification into application notifications that carry m_application as
 * their object. Adding, removing or changing an album or photo runs through reloadAllMedia, which
 * wraps the change to the texture pools between an unload and a load of the tracks' media. A
 * changed album list only posts the album refresh and leaves tracks and pools alone.
 */
#include "document/QMLibraryRelays.h"

#include "foundation/NotificationCenter.h"
#include "media/QMIPhotoController.h"
#include "rendering/QMTexturePool.h"
#include "show/QMLeftTimeLineView.h"

QMLibraryRelays::QMLibraryRelays(const void* application, NotificationCenter* center)
    : m_application(application)
    , m_center(center ? *center : NotificationCenter::defaultCenter())
{
}

QMLibraryRelays::~QMLibraryRelays()
{
    // The observers' lambdas capture this, so they must not outlive the object.
    m_center.removeObserver(this);
}

void QMLibraryRelays::observeIPhotoNotifications()
{
    m_center.addObserver(this, QString::fromLatin1(QMIPhotoController::albumAddedNotification), nullptr,
        [this](const Notification& n) { iPhotoAlbumAdded(n); });
    m_center.addObserver(this, QString::fromLatin1(QMIPhotoController::albumRemovedNotification), nullptr,
        [this](const Notification& n) { iPhotoAlbumRemoved(n); });
    // This notification is observed twice, so one change runs both handlers with the same text,
    // first as an album name and then as a photo key, and reloads all media twice.
    m_center.addObserver(this, QString::fromLatin1(QMIPhotoController::albumChangedNotification), nullptr,
        [this](const Notification& n) { iPhotoAlbumChanged(n); });
    m_center.addObserver(this, QString::fromLatin1(QMIPhotoController::albumChangedNotification), nullptr,
        [this](const Notification& n) { iPhotoPhotoChanged(n); });
    m_center.addObserver(this, QString::fromLatin1(QMIPhotoController::albumListChangedNotification), nullptr,
        [this](const Notification& n) { iPhotoAlbumListChanged(n); });
}

void QMLibraryRelays::post(const char* name)
{
    m_center.post(QString::fromLatin1(name), m_application);
}

template <class Change> void QMLibraryRelays::reloadAllMedia(Change change)
{
    post(updateIPhotoAlbumsNotification);
    post(QMLeftTimeLineView::unloadMediaNotification);
    // Runs after the unload post and before the load post, so the tracks load from pools that
    // already hold the change.
    change();
    post(QMLeftTimeLineView::loadMediaNotification);
}

void QMLibraryRelays::iPhotoAlbumAdded(const Notification&)
{
    // There is no pool to drop or re-read here, but the tracks still reload.
    reloadAllMedia([] {});
}

void QMLibraryRelays::iPhotoAlbumRemoved(const Notification& notification)
{
    const QString album = QMIPhotoController::textOfNotification(notification);
    reloadAllMedia([&album] { QMTexturePool::removeTexturePoolForAlbum(album); });
}

void QMLibraryRelays::iPhotoAlbumChanged(const Notification& notification)
{
    iPhotoAlbumRemoved(notification);
}

void QMLibraryRelays::iPhotoPhotoChanged(const Notification& notification)
{
    const QString key = QMIPhotoController::textOfNotification(notification);
    reloadAllMedia([&key] { QMTexturePool::reloadChangedPhotoWithKey(key); });
}

void QMLibraryRelays::iPhotoAlbumListChanged(const Notification&)
{
    post(updateIPhotoAlbumsNotification);
}
