#pragma once
// The compact copy of a photo library's albums that QMIPhotoController keeps between reads, and
// the list of changes between two such copies, in the order they are announced.
#include "foundation/Dictionary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One announcement: a notification name and its object text (null for no object).
struct QMIPhotoChange {
    QString name;
    QString object;
    bool operator==(const QMIPhotoChange&) const = default;
};

class QMIPhotoAlbumList {
public:
    static constexpr const char* albumAddedNotification = "QMIPhotoAlbumAddedNotification";
    static constexpr const char* albumRemovedNotification = "QMIPhotoAlbumRemovedNotification";
    static constexpr const char* albumChangedNotification = "QMIPhotoAlbumChangedNotification";
    static constexpr const char* albumListChangedNotification = "QMIPhotoAlbumListChangedNotification";

    QMIPhotoAlbumList() = default;

    // Albums of a library description: "List of Albums" without its first entry (the whole
    // library), each with an "ImageList" of its photos from "Master Image List". Entries that are
    // not dictionaries or have no text "AlbumName" are skipped (nothing could ask for them), photo
    // keys that are not text are dropped, values of the wrong kind count as absent.
    static QMIPhotoAlbumList fromDescription(const Dictionary& description);

    // What changed from `older` to this list: list change, added albums, then per old album its
    // removal or its changes (album name, or the key of a photo with a new modification time).
    std::vector<QMIPhotoChange> changesSince(const QMIPhotoAlbumList& older) const;

    const QList<Dictionary>& records() const { return m_records; }
    int count() const { return static_cast<int>(m_records.size()); }
    // The first album of that name, or nullptr; valid until the list is replaced.
    const Dictionary* album(const QString& name) const;
    int indexOfAlbum(const QString& name) const; // -1 when unknown
    const QString& nameAt(int index) const { return m_albums[static_cast<size_t>(index)].name; }
    const QStringList& keysAt(int index) const { return m_albums[static_cast<size_t>(index)].keys; }

private:
    struct Album {
        QString name;
        QStringList keys;
        std::vector<std::optional<double>> modified; // per key: its photo's modification time
    };
    std::vector<Album> m_albums; // parallel to m_records, for comparing without variant look-ups
    QList<Dictionary> m_records;
    QHash<QString, int> m_firstIndexByName;
};
