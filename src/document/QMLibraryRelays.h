#pragma once
// The application's answers to the photo library's change notifications: the media browsers
// re-list the albums, and every track model unloads its media, the album pools drop or re-read
// what changed, and the tracks load their media again, so an album track follows its album.
#include <QString>

class NotificationCenter;
struct Notification;

class QMLibraryRelays {
public:
    static constexpr const char* updateIPhotoAlbumsNotification
        = "QMMediaControllerUpdateIPhotoAlbumsNotification";

    // Everything relayed carries `application` as its object and goes through `center` (the
    // process's center when null), the one the documents listen to.
    explicit QMLibraryRelays(const void* application, NotificationCenter* center = nullptr);
    ~QMLibraryRelays();
    QMLibraryRelays(const QMLibraryRelays&) = delete;
    QMLibraryRelays& operator=(const QMLibraryRelays&) = delete;

    // Subscribes the handlers below to the library's notifications from any poster, the changed
    // notification twice (album first, then photo); undone by the destructor.
    void observeIPhotoNotifications();

    void iPhotoAlbumAdded(const Notification& notification);
    void iPhotoAlbumRemoved(const Notification& notification);
    // The object names an album: its pools are dropped and load again from the new album.
    void iPhotoAlbumChanged(const Notification& notification);
    // The object is a photo key: its cached pictures read their files again.
    void iPhotoPhotoChanged(const Notification& notification);
    void iPhotoAlbumListChanged(const Notification& notification);

private:
    void post(const char* name);
    // Reloads every track's media around a change of the pools.
    template <class Change> void reloadAllMedia(Change change);

    const void* m_application;
    NotificationCenter& m_center;
};
