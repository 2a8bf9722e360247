#pragma once
// The photo-library reader: finds the library, keeps a compact copy of its albums, answers
// questions about them and polls the library description about once a second, announcing
// albums that appeared, vanished or changed and photos whose picture changed.
#include "foundation/Clock.h"
#include "foundation/Dictionary.h"
#include "media/QMIPhotoAlbumList.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class NotificationCenter;
struct Notification;

class QMIPhotoController {
public:
    static constexpr const char* albumAddedNotification = QMIPhotoAlbumList::albumAddedNotification;
    static constexpr const char* albumRemovedNotification = QMIPhotoAlbumList::albumRemovedNotification;
    static constexpr const char* albumChangedNotification = QMIPhotoAlbumList::albumChangedNotification;
    static constexpr const char* albumListChangedNotification
        = QMIPhotoAlbumList::albumListChangedNotification;

    // User default naming the library folder itself (the folder holding AlbumData.xml). It wins
    // over iPhoto's own preference file, so a library copied from another computer can be used.
    static constexpr const char* libraryFolderDefaultsKey = "IPhotoLibraryFolder";
    // User default: when set, the poll leaves the library alone; forced reads still happen.
    static constexpr const char* noAutomaticUpdateDefaultsKey = "NoAutomaticiPhotoAlbumUpdate";

    // Path components the way the platform's path handling counts them: the root of an absolute
    // path is a component of its own, empty components (doubled or trailing separators) are none.
    // Moved libraries are recognised by this count.
    static QStringList pathComponents(const QString& path);

    // The process's controller, made on first use with the system clock; it lives until exit.
    static QMIPhotoController& sharedIPhotoController();

    // A library folder for this run only (the command line's --photo-library), taking precedence
    // over the user default and the preference file. Set it before the shared controller is
    // first used, or call getIPhotoRootDirectory() and a forced read afterwards. Empty clears it.
    static void setLibraryFolderForThisRun(const QString& folder);
    static QString libraryFolderForThisRun();

    // iPhoto's preference file: the home folder + "/Library/Preferences/com.apple.iPhoto.plist".
    static QString preferenceFilePath();

    // Finds the library, reads it once (posting nothing) and schedules the first poll a second
    // later. Notifications go to `center`, the default one when null.
    explicit QMIPhotoController(Clock& clock, NotificationCenter* center = nullptr);
    ~QMIPhotoController();
    QMIPhotoController(const QMIPhotoController&) = delete;
    QMIPhotoController& operator=(const QMIPhotoController&) = delete;

    // Sets iPhotoRootDirectoryFile from this run's folder, the user default or the preference
    // file's "RootDirectory"; none when none of them names a folder.
    void getIPhotoRootDirectory();
    // The library folder (iPhotoRootDirectoryFile without "AlbumData.xml"), or none.
    std::optional<QString> iPhotoRootDirectory() const;

    void updateIPhotoData() { updateIPhotoDataIgnoringFileDate(false); }
    // Reads the library when its file's modification date changed, or always when forced, and
    // posts what changed after the new albums are in place.
    void updateIPhotoDataIgnoringFileDate(bool force);
    // One poll, then the next one-shot timer a second later.
    void updateIPhotoDataAndRescheduleTimer();

    QStringList iPhotoAlbumNames() const;
    std::optional<Dictionary> iPhotoAlbum(const QString& name) const;
    int iPhotoAlbumType(const QString& name) const; // 0 when unknown or of another kind
    int iPhotoAlbumNumberOfPhotos(const QString& name) const;
    int numPhotosInAlbum(const QString& name) const { return iPhotoAlbumNumberOfPhotos(name); }
    std::optional<QString> iPhotoParentNameForAlbum(const QString& name) const;
    std::optional<QString> thumbnailPathOfPhotoAtIndex(int index, const QString& album) const;
    // A path stored before the library was moved, rebuilt inside the current library folder.
    // The root of an absolute path counts as one component, as in the platform's path handling.
    std::optional<QString> correctedPhotoPath(const QString& path, bool isThumb) const;

    // The album or photo-key text a notification of this controller carries; null for the list
    // change. The object of these notifications is a const QString*, valid during the post only.
    static QString textOfNotification(const Notification& notification);

    const std::optional<QString>& iPhotoRootDirectoryFile() const { return m_iPhotoRootDirectoryFile; }
    std::optional<QDateTime> lastFileModificationDate() const;
    const Dictionary& iPhotoDict() const { return m_iPhotoDict; }
    const QList<Dictionary>& iPhotoAlbums() const { return m_albums.records(); }
    bool updateThreadDidFinish() const { return m_updateThreadDidFinish; }
    Clock::TimerId timer() const { return m_timer; }

private:
    // The file's state as one status call sees it; a missing file is a state of its own, so an
    // absent library is not re-read every second.
    struct FileStamp {
        bool exists = false;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOfFile(const QByteArray& path);

    Clock& m_clock;
    NotificationCenter& m_center;
    std::optional<QString> m_iPhotoRootDirectoryFile;
    QByteArray m_encodedRootDirectoryFile; // the same path for the status call, encoded once
    std::optional<FileStamp> m_lastFileModificationDate;
    Dictionary m_iPhotoDict;
    QMIPhotoAlbumList m_albums;
    bool m_hasAlbumList = false; // nothing is announced until a first list exists
    Clock::TimerId m_timer = 0;
    bool m_updateThreadDidFinish = false;
};
