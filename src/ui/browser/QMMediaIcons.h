#pragma once
// The media browser's images by name ("MediaAlbum", "MediaLight", ...), drawn once and kept.
#include <QIcon>
#include <QString>

// An empty icon for a name it does not know.
QIcon qmMediaIcon(const QString& name);
