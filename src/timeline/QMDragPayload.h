#pragma once
// What a drag carries onto the timeline, read from its pasteboard in the order the timeline
// decides by: a library entry, an album, files, a light, the camera, demo photos.
#include <QByteArray>
#include <QString>
#include <QStringList>

class Pasteboard;

// The drag kinds both drop targets know.
enum class QMDragKind {
    None = 0,
    Container = 1, // a library entry of type "Layer"
    Behavior = 2, // any other library entry
    Album = 5,
    Files = 6,
    Light = 7,
    Camera = 8,
    Demos = 9,
};

struct QMDragPayload {
    QMDragKind dragType = QMDragKind::None;
    QString behaviorClassName; // the entry's "Class"
    QString behaviorTypeName; // its "Type"
    QString behaviorTitle; // its "Title"
    QString mediaAlbumName;
    QStringList mediaFilenames; // absolute paths
    int numDemos = 0;
    int lightNumber = 0;

    bool isLibraryEntry() const
    {
        return dragType == QMDragKind::Container || dragType == QMDragKind::Behavior;
    }
    bool makesTrackMedia() const { return int(dragType) >= int(QMDragKind::Album); }

    // None when the pasteboard offers none of the six types or its data cannot be read.
    static QMDragPayload read(const Pasteboard& pasteboard);
    // The local files of a "text/uri-list" as absolute paths; other URLs are left out.
    static QStringList localFilesOfUriList(const QByteArray& uriList);
};
