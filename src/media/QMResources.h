#pragma once
// Where the application's resource files (demo photos, transparent image, catalogue, frames,
// compositions, manual) are found. One place so every layer agrees.
#include <QString>

// The resources folder: $QUILLMERE_RESOURCES when set, else ../share/quillmere/resources beside
// the executable when that exists, else the source tree's resources/ (for builds run in place).
QString qmResourcesDirectory();

// A named resource inside that folder ("PreviewPhotos", "TransparentImage.tif", ...).
QString qmResourcePath(const QString& name);
