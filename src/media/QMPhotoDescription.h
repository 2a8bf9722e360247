#pragma once
// What a photo says about itself: its EXIF image description or XMP description, read from the
// header only; empty when it has none.
#include <QString>

QString qmPhotoDescription(const QString& path);
