#pragma once
// Frame artwork for tests: written as TIFF (through libvips, Qt has no TIFF writer here) into a
// temporary user "Frames" folder that the frame search finds second.
#include "media/QMImageDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

// glib uses "signals" as a member name, which Qt defines as a keyword.
#undef signals
#include <vips/vips8>

#include <functional>

class TestFrames {
public:
    TestFrames()
        : m_previous(qgetenv("XDG_DATA_HOME"))
    {
        QMImageDecoder::initialize();
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        QDir().mkpath(folder());
    }
    ~TestFrames()
    {
        if (m_previous.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_previous);
    }
    TestFrames(const TestFrames&) = delete;
    TestFrames& operator=(const TestFrames&) = delete;

    QString folder() const { return m_dir.path() + QStringLiteral("/Quillmere/Frames"); }

    // Writes "<title>.tif" with colourAt(x, y) for every pixel of a side x side square.
    bool write(const QString& title, int side, const std::function<QColor(int x, int y)>& colourAt) const
    {
        QImage image(side, side, QImage::Format_RGBA8888);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.setPixelColor(x, y, colourAt(x, y));
        const QString path = folder() + QLatin1Char('/') + title + QStringLiteral(".tif");
        vips::VImage out = vips::VImage::new_from_memory(
            image.bits(), size_t(image.sizeInBytes()), side, side, 4, VIPS_FORMAT_UCHAR);
        out.tiffsave(path.toUtf8().constData());
        return QFileInfo::exists(path);
    }

    // An opaque band of 92/512 of the side in one colour around a transparent middle.
    bool writeBand(const QString& title, QColor colour, int side = 512) const
    {
        const int band = side * 92 / 512;
        return write(title, side, [=](int x, int y) {
            const bool inBand = x < band || y < band || x >= side - band || y >= side - band;
            return inBand ? colour : QColor(0, 0, 0, 0);
        });
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
