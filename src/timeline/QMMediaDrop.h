#pragma once
// What a drop of media on a track's row does to the media already there. Loose files dropped on a
// track of loose files join them (those already there are not doubled), unless the user holds
// the replace key; an album, a set of demo photos, a light or a camera replaces what is there.
// Either is one undo step, named by what it did; the text shown while dragging says which.
#include <QString>
#include <QStringList>

class QMAnimationGroup;
struct QMDragPayload;

class QMMediaDrop {
public:
    // The key that makes a drop of files replace rather than add.
    static constexpr const char* replaceKeyName = "Shift";

    // Whether the payload joins the track's media (old: the track's media item, none for none).
    static bool adds(const QMDragPayload& payload, const QMAnimationGroup* old, bool replaceKeyDown);
    // The old files followed by the new ones not among them.
    static QStringList joinedFiles(const QStringList& old, const QStringList& added);
    // The undo step's name: "Add 2 Files", "Replace Media with Album Rome", ...; empty when
    // there was no media to replace (the new item names its own step).
    static QString actionName(const QMDragPayload& payload, const QMAnimationGroup* old, bool adds);
    // The line shown while dragging over the row.
    static QString hint(const QMDragPayload& payload, const QMAnimationGroup* old, bool replaceKeyDown);

private:
    static QString filesText(int count);
    static QString payloadText(const QMDragPayload& payload);
};
