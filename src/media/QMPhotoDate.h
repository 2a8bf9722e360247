#pragma once
// When a photo was taken: its EXIF original date where the file holds one (read from the header
// only), else the file's modification time. For putting a show's photos in the order they were taken.
#include <QDateTime>
#include <QString>

QDateTime qmPhotoDateTaken(const QString& path);
