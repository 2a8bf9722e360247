/*
 * Keeps the album list of a photo library up to date and answers questions about it.
 * getIPhotoRootDirectory settles which description file to use, and must run before a read can
 * find anything. A timer that is set again after each round asks for updates; a read happens when
 * the file's stamp has changed or when forced, and it replaces the list before posting the
 * differences. Questions about albums are answered from the list in memory, without reading the
 * description again.
 */
#include "media/QMIPhotoController.h"

#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/Settings.h"
#include "foundation/SystemClock.h"
#include "media/QMIPhotoDescriptionReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {
// Starts with the separator because normalized folders end without one, the root folder aside.
const QString kAlbumDataFile = QStringLiteral("/AlbumData.xml");
const QString kRootDirectory = QStringLiteral("RootDirectory");
const QString kAlbumName = QStringLiteral("AlbumName");
const QString kAlbumType = QStringLiteral("Album Type");
const QString kAlbumId = QStringLiteral("AlbumId");
const QString kParent = QStringLiteral("Parent");
const QString kImageList = QStringLiteral("ImageList");
const QString kThumbPath = QStringLiteral("ThumbPath");
constexpr double pollInterval = 1.0;

// A static inside a function is created at first use, so the folder can be set before any
// controller exists. A later change counts only once getIPhotoRootDirectory() runs again.
QString& runLibraryFolder()
{
    static QString folder;
    return folder;
}

// A folder as the user or another program wrote it: "~" expanded, made absolute and without a
// trailing separator, so the path tests below compare like with like. None when empty.
std::optional<QString> normalizedFolder(const QString& folder)
{
    QString path = folder.trimmed();
    if (path.isEmpty())
        return std::nullopt;
    // Only the user's own home is expanded: "~/Pictures" becomes the home path plus "/Pictures",
    // while "~name" is taken as an ordinary relative name.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// The leading slash is a component of its own and empty parts vanish: "/a//b/" gives "/", "a",
// "b". correctedPhotoPath counts on this.
QStringList QMIPhotoController::pathComponents(const QString& path)
{
    QStringList components;
    if (path.startsWith(QLatin1Char('/')))
        components.append(QStringLiteral("/"));
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(part);
    return components;
}

QMIPhotoController& QMIPhotoController::sharedIPhotoController()
{
    // Deliberately never freed: the timer chain runs until the process ends, and the clock's
    // timers must not outlive the application object in a static destructor.
    static QMIPhotoController* shared = new QMIPhotoController(*new SystemClock());
    return *shared;
}

void QMIPhotoController::setLibraryFolderForThisRun(const QString& folder)
{
    runLibraryFolder() = folder;
}

QString QMIPhotoController::libraryFolderForThisRun()
{
    return runLibraryFolder();
}

QString QMIPhotoController::preferenceFilePath()
{
    return QDir::homePath() + QStringLiteral("/Library/Preferences/com.apple.iPhoto.plist");
}

// The folder has to be known before the first update, which otherwise has no file to read. Without
// a center the default one is used.
QMIPhotoController::QMIPhotoController(Clock& clock, NotificationCenter* center)
    : m_clock(clock)
    , m_center(center ? *center : NotificationCenter::defaultCenter())
{
    m_timer = m_clock.schedule([this] { updateIPhotoDataAndRescheduleTimer(); }, pollInterval);
    getIPhotoRootDirectory();
    updateIPhotoData();
}

QMIPhotoController::~QMIPhotoController()
{
    // The scheduled callback holds this object's pointer, so it must not fire after destruction.
    m_clock.cancel(m_timer);
}

// The folder set for this run wins, then the one in the settings, then the one iPhoto's own
// preferences name. Each is looked at only when those before it are blank.
void QMIPhotoController::getIPhotoRootDirectory()
{
    std::optional<QString> folder = normalizedFolder(runLibraryFolder());
    if (!folder)
        folder = normalizedFolder(
            Settings::standardSettings().stringForKey(QString::fromLatin1(libraryFolderDefaultsKey)));
    if (!folder) {
        const QString preferences = preferenceFilePath();
        if (QFileInfo::exists(preferences)) {
            const PropertyList::ReadResult read = PropertyList::readFile(preferences);
            if (read.ok() && read.value->typeId() == QMetaType::QVariantMap)
                if (const auto root = dict::string(read.value->toMap(), kRootDirectory))
                    folder = normalizedFolder(*root);
        }
    }

    std::optional<QString> file;
    // For the root folder the prefix is dropped, giving "/AlbumData.xml" and not
    // "//AlbumData.xml".
    if (folder)
        file = (*folder == QLatin1String("/") ? QString() : *folder) + kAlbumDataFile;
    // When the file is the same its stamp is kept, so asking again doesn't cause another read.
    if (file != m_iPhotoRootDirectoryFile) {
        // Another file: its date says nothing about the one read before.
        m_lastFileModificationDate.reset();
        m_iPhotoRootDirectoryFile = file;
        // Encoded once here because every update needs it for the stat call.
        m_encodedRootDirectoryFile = file ? QFile::encodeName(*file) : QByteArray();
    }
}

std::optional<QString> QMIPhotoController::iPhotoRootDirectory() const
{
    if (!m_iPhotoRootDirectoryFile)
        return std::nullopt;
    const QString& file = *m_iPhotoRootDirectoryFile;
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // For "/AlbumData.xml" the only slash is at 0, and cutting there would leave nothing.
    return slash <= 0 ? QStringLiteral("/") : file.left(slash);
}

// Any failure of stat, not just a missing file, gives the default stamp. The nanoseconds tell
// apart two writes within the same second.
QMIPhotoController::FileStamp QMIPhotoController::stampOfFile(const QByteArray& path)
{
    struct stat status { };
    if (::stat(path.constData(), &status) != 0)
        return FileStamp {};
    return FileStamp { true, static_cast<qint64>(status.st_mtim.tv_sec),
        static_cast<qint64>(status.st_mtim.tv_nsec) };
}

std::optional<QDateTime> QMIPhotoController::lastFileModificationDate() const
{
    if (!m_lastFileModificationDate || !m_lastFileModificationDate->exists)
        return std::nullopt;
    // Finer parts than a millisecond are cut off: 1 second and 500000000 nanoseconds become 1500.
    return QDateTime::fromMSecsSinceEpoch(
        m_lastFileModificationDate->seconds * 1000 + m_lastFileModificationDate->nanoseconds / 1000000,
        Qt::UTC);
}

// With force set the file is read even if its stamp is unchanged. Each way out sets
// m_updateThreadDidFinish.
void QMIPhotoController::updateIPhotoDataIgnoringFileDate(bool force)
{
    if (!m_iPhotoRootDirectoryFile) {
        m_updateThreadDidFinish = true;
        return;
    }
    const FileStamp stamp = stampOfFile(m_encodedRootDirectoryFile);
    if (!force && m_lastFileModificationDate && *m_lastFileModificationDate == stamp) {
        m_updateThreadDidFinish = true;
        return;
    }
    // Taken before reading, so a write that happens meanwhile leaves a newer date on the file and
    // the next update reads it again.
    m_lastFileModificationDate = stamp;

    // A missing, unreadable or damaged description reads as one without albums.
    Dictionary description;
    if (stamp.exists) {
        QFile file(*m_iPhotoRootDirectoryFile);
        if (file.open(QIODevice::ReadOnly)) {
            std::optional<QVariant> root = QMIPhotoDescriptionReader::readAnyForm(file.readAll());
            if (root && root->typeId() == QMetaType::QVariantMap)
                description = root->toMap();
        }
    }
    QMIPhotoAlbumList albums = QMIPhotoAlbumList::fromDescription(description);

    // Worked out before m_albums is replaced, as it needs both lists. Being local, it also stays
    // intact when a receiver starts another read during the posting.
    std::vector<QMIPhotoChange> changes;
    // The first read has nothing to compare with and so announces nothing.
    if (m_hasAlbumList)
        changes = albums.changesSince(m_albums);
    m_albums = std::move(albums);
    m_iPhotoDict = std::move(description);
    m_hasAlbumList = true;

    // Receivers see the new albums; they may even ask for another read while we post.
    for (const QMIPhotoChange& change : changes)
        m_center.post(change.name, change.object.isNull() ? nullptr : &change.object);
    m_updateThreadDidFinish = true;
}

void QMIPhotoController::updateIPhotoDataAndRescheduleTimer()
{
    // The setting stops only the reading. The timer goes on, so switching updates back on takes
    // effect at the next round.
    if (!Settings::standardSettings().boolForKey(QString::fromLatin1(noAutomaticUpdateDefaultsKey))) {
        m_updateThreadDidFinish = false;
        updateIPhotoData();
    }
    // Cancelling first keeps a single timer running even when this is called from elsewhere than
    // the timer. The new wait starts after the reading, so a slow read can't pile up rounds.
    m_clock.cancel(m_timer);
    m_timer = m_clock.schedule([this] { updateIPhotoDataAndRescheduleTimer(); }, pollInterval);
}

// Names come in list order, and a repeated name appears each time, though questions by name reach
// only its first album.
QStringList QMIPhotoController::iPhotoAlbumNames() const
{
    QStringList names;
    names.reserve(m_albums.count());
    for (int i = 0; i < m_albums.count(); ++i)
        names.append(m_albums.nameAt(i));
    return names;
}

// Returns a copy, which stays valid when a later read replaces the list.
std::optional<Dictionary> QMIPhotoController::iPhotoAlbum(const QString& name) const
{
    const Dictionary* album = m_albums.album(name);
    return album ? std::optional<Dictionary>(*album) : std::nullopt;
}

// 0 stands for an unknown album as well as for a missing or unlisted type.
int QMIPhotoController::iPhotoAlbumType(const QString& name) const
{
    const Dictionary* album = m_albums.album(name);
    if (!album)
        return 0;
    const QString type = dict::string(*album, kAlbumType).value_or(QString());
    if (type == QLatin1String("Special Roll"))
        return 2;
    if (type == QLatin1String("Special Month"))
        return 3;
    if (type == QLatin1String("Regular"))
        return 4;
    if (type == QLatin1String("Smart"))
        return 5;
    if (type == QLatin1String("Book"))
        return 7;
    if (type == QLatin1String("Folder"))
        return 8;
    return 0;
}

// Counts the listed keys, including repeats and photos the master list doesn't have.
int QMIPhotoController::iPhotoAlbumNumberOfPhotos(const QString& name) const
{
    const int index = m_albums.indexOfAlbum(name);
    return index < 0 ? 0 : static_cast<int>(m_albums.keysAt(index).size());
}

std::optional<QString> QMIPhotoController::iPhotoParentNameForAlbum(const QString& name) const
{
    const Dictionary* album = m_albums.album(name);
    if (!album)
        return std::nullopt;
    const std::optional<qint64> parent = dict::integer(*album, kParent);
    if (!parent)
        return std::nullopt;
    // The first record with that id is taken. parent holds a value here, so records without an id
    // can't match.
    for (const Dictionary& record : m_albums.records())
        if (dict::integer(record, kAlbumId) == parent)
            return dict::string(record, kAlbumName);
    return std::nullopt;
}

std::optional<QString> QMIPhotoController::thumbnailPathOfPhotoAtIndex(int index, const QString& album) const
{
    const int a = m_albums.indexOfAlbum(album);
    if (a < 0)
        return std::nullopt;
    const QStringList& keys = m_albums.keysAt(a);
    // Keys and images are separate: the index picks a key, and the photo may still be absent from
    // the images below.
    if (index < 0 || index >= keys.size())
        return std::nullopt;
    const Dictionary images = dict::dictionary(m_albums.records()[a], kImageList).value_or(Dictionary());
    const std::optional<Dictionary> photo = dict::dictionary(images, keys[index]);
    if (!photo)
        return std::nullopt;
    const std::optional<QString> thumb = dict::string(*photo, kThumbPath);
    if (!thumb)
        return std::nullopt;
    return correctedPhotoPath(*thumb, true);
}

// Moves a path recorded for another library location to the current folder by keeping its last
// parts. From "/Old/Library/2005/03/12/Thumbs/7.jpg" a thumbnail keeps five,
// "2005/03/12/Thumbs/7.jpg"; a photo keeps four, having no "Thumbs" level.
std::optional<QString> QMIPhotoController::correctedPhotoPath(const QString& path, bool isThumb) const
{
    const QString folder = iPhotoRootDirectory().value_or(QString());
    if (path.startsWith(folder))
        return path;
    const QStringList components = pathComponents(path);
    // The count includes the leading "/". Requiring at least six leaves one or more parts to drop,
    // so the slash never lands in the kept part.
    if (components.size() <= 5)
        return std::nullopt;
    const qsizetype kept = isThumb ? 5 : 4;
    return folder + QLatin1Char('/') + components.sliced(components.size() - kept).join(QLatin1Char('/'));
}

// The object is an untyped pointer, so this is only for notifications whose object is a QString,
// as those posted above. One without an object gives an empty text.
QString QMIPhotoController::textOfNotification(const Notification& notification)
{
    return notification.object ? *static_cast<const QString*>(notification.object) : QString();
}
