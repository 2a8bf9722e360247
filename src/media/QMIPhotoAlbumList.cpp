/*
 * Turns a library description into a compact list of albums and works out the announcements that
 * lead from one such list to another. fromDescription adds to m_records and m_albums together, so
 * one index fits both, and notes the first index of each name. changesSince uses only the compact
 * albums and that name index, matching albums by name and not by position.
 */
#include "media/QMIPhotoAlbumList.h"

#include <QSet>

namespace {
// These texts are keys of the description itself, uneven spacing included. The records reuse them,
// so whoever reads a record must ask with the same spelling.
const QString kListOfAlbums = QStringLiteral("List of Albums");
const QString kMasterImageList = QStringLiteral("Master Image List");
const QString kAlbumId = QStringLiteral("AlbumId");
const QString kAlbumType = QStringLiteral("Album Type");
const QString kAlbumName = QStringLiteral("AlbumName");
const QString kParent = QStringLiteral("Parent");
const QString kKeyList = QStringLiteral("KeyList");
const QString kImageList = QStringLiteral("ImageList");
const QString kModDate = QStringLiteral("ModDateAsTimerInterval");

// True when the two sequences differ in length or at some position.
bool differ(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return true;
    return false;
}
} // namespace

QMIPhotoAlbumList QMIPhotoAlbumList::fromDescription(const Dictionary& description)
{
    QMIPhotoAlbumList list;
    // The first entry is never used, so a list of one holds no albums.
    const std::optional<QVariantList> entries = dict::array(description, kListOfAlbums);
    if (!entries || entries->size() < 2)
        return list;
    // Without a master list the albums still get their keys, but no images or modification times.
    const Dictionary master = dict::dictionary(description, kMasterImageList).value_or(Dictionary());

    list.m_records.reserve(entries->size() - 1);
    list.m_albums.reserve(static_cast<size_t>(entries->size() - 1));
    for (qsizetype e = 1; e < entries->size(); ++e) {
        const QVariant& entry = entries->at(e);
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const Dictionary source = entry.toMap();
        const std::optional<QString> name = dict::string(source, kAlbumName);
        if (!name)
            continue;

        // Only values that are present are copied, so an absent id or parent stays absent instead
        // of turning into 0.
        Dictionary record;
        record.insert(kAlbumName, *name);
        if (const auto id = dict::integer(source, kAlbumId))
            record.insert(kAlbumId, *id);
        if (const auto type = dict::string(source, kAlbumType))
            record.insert(kAlbumType, *type);
        if (const auto parent = dict::integer(source, kParent))
            record.insert(kParent, *parent);

        Album album { *name, {}, {} };
        Dictionary images;
        if (const auto keyList = dict::array(source, kKeyList)) {
            album.keys.reserve(keyList->size());
            album.modified.reserve(static_cast<size_t>(keyList->size()));
            QVariantList keys;
            keys.reserve(keyList->size());
            for (const QVariant& k : *keyList) {
                // Skipped for both key lists and for the times, so positions keep matching.
                if (k.typeId() != QMetaType::QString)
                    continue;
                const QString key = k.toString();
                album.keys.append(key);
                keys.append(k);
                // Stays empty when the photo is not in the master list or has no date. It is still
                // pushed, because modified must have one entry per key.
                std::optional<double> modified;
                const auto photo = master.constFind(key);
                if (photo != master.constEnd() && photo->typeId() == QMetaType::QVariantMap) {
                    // A key listed twice gives one image here but keeps both its places in the key
                    // list.
                    images.insert(key, *photo);
                    modified = dict::real(photo->toMap(), kModDate);
                }
                album.modified.push_back(modified);
            }
            record.insert(kKeyList, keys);
        }
        // Inserted even when empty, unlike the key list, which is left out when the source has
        // none.
        record.insert(kImageList, images);

        // Questions by name answer the first album of that name.
        if (!list.m_firstIndexByName.contains(*name))
            list.m_firstIndexByName.insert(*name, static_cast<int>(list.m_records.size()));
        list.m_records.append(std::move(record));
        list.m_albums.push_back(std::move(album));
    }
    return list;
}

int QMIPhotoAlbumList::indexOfAlbum(const QString& name) const
{
    return m_firstIndexByName.value(name, -1);
}

const Dictionary* QMIPhotoAlbumList::album(const QString& name) const
{
    const int index = indexOfAlbum(name);
    return index < 0 ? nullptr : &m_records[index];
}

// One edit can give several announcements. Going from keys a, b to a, c announces the album three
// times: for the differing sequence, for the new c and for the missing b.
std::vector<QMIPhotoChange> QMIPhotoAlbumList::changesSince(const QMIPhotoAlbumList& older) const
{
    std::vector<QMIPhotoChange> changes;
    const QString listChanged = QString::fromLatin1(albumListChangedNotification);
    const QString added = QString::fromLatin1(albumAddedNotification);
    const QString removed = QString::fromLatin1(albumRemovedNotification);
    const QString changed = QString::fromLatin1(albumChangedNotification);

    // Compares names place by place, so a mere change of order counts; changes inside an album
    // don't.
    bool listDiffers = older.m_albums.size() != m_albums.size();
    for (size_t i = 0; !listDiffers && i < m_albums.size(); ++i)
        listDiffers = older.m_albums[i].name != m_albums[i].name;
    if (listDiffers)
        changes.push_back({ listChanged, QString() });

    for (const Album& album : m_albums)
        if (older.indexOfAlbum(album.name) < 0)
            changes.push_back({ added, album.name });

    for (size_t o = 0; o < older.m_albums.size(); ++o) {
        const Album& oldAlbum = older.m_albums[o];
        // Finds the first new album of that name, so two old albums sharing a name are both
        // compared with the same one.
        const int n = indexOfAlbum(oldAlbum.name);
        if (n < 0) {
            changes.push_back({ removed, oldAlbum.name });
            continue;
        }
        const Album& newAlbum = m_albums[static_cast<size_t>(n)];
        // Order matters here: a, b against b, a is a change although no photo came or went.
        if (differ(oldAlbum.keys, newAlbum.keys))
            changes.push_back({ changed, oldAlbum.name });

        const QSet<QString> oldKeys(oldAlbum.keys.cbegin(), oldAlbum.keys.cend());
        for (const QString& key : newAlbum.keys)
            if (!oldKeys.contains(key))
                changes.push_back({ changed, oldAlbum.name });

        // A key listed twice compares with its first place in the new list.
        QHash<QString, qsizetype> newPlaces;
        newPlaces.reserve(newAlbum.keys.size());
        // Goes backwards so that the first place is inserted last and stays: for a, b, a the entry
        // for a ends up as 0.
        for (qsizetype i = newAlbum.keys.size() - 1; i >= 0; --i)
            newPlaces.insert(newAlbum.keys[i], i);
        // The times are optionals, so gaining or losing a date is a change, while two absent dates
        // are equal. This case announces the photo's key; a vanished photo announces the album's
        // name.
        for (qsizetype i = 0; i < oldAlbum.keys.size(); ++i) {
            const auto place = newPlaces.constFind(oldAlbum.keys[i]);
            if (place == newPlaces.constEnd())
                changes.push_back({ changed, oldAlbum.name });
            else if (oldAlbum.modified[static_cast<size_t>(i)]
                != newAlbum.modified[static_cast<size_t>(*place)])
                changes.push_back({ changed, oldAlbum.keys[i] });
        }
    }
    return changes;
}
