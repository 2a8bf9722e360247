#pragma once
// Runs quillmere-cli through its library entry with both streams captured, and measures the
// pictures it draws.
#include "cli/QMCommandLine.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace clitest {

struct Run {
    int status;
    QByteArray out;
    QByteArray err;
};

inline Run cli(const QStringList& arguments)
{
    char* outText = nullptr;
    char* errText = nullptr;
    size_t outSize = 0;
    size_t errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    std::vector<QByteArray> bytes { "quillmere-cli" };
    for (const QString& argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& b : bytes)
        argv.push_back(b.constData());
    const int status = qmCliMain(int(argv.size()), argv.data(), out, err);
    std::fclose(out);
    std::fclose(err);
    Run run { status, QByteArray(outText, qsizetype(outSize)), QByteArray(errText, qsizetype(errSize)) };
    std::free(outText);
    std::free(errText);
    return run;
}

// What a region of a picture holds: pixels brighter than the black background, colours told
// apart at 4 bits per channel, and the most saturated pixels (photos, not grey squares).
struct RegionStats {
    int pixels = 0;
    int lit = 0;
    int distinctColours = 0;
    int saturated = 0;
};

inline RegionStats regionStats(const QImage& image, const QRect& region)
{
    RegionStats stats;
    QSet<int> colours;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++stats.pixels;
            if (c.red() + c.green() + c.blue() > 24)
                ++stats.lit;
            colours.insert((c.red() >> 4) << 8 | (c.green() >> 4) << 4 | (c.blue() >> 4));
            if (c.hsvSaturation() > 100 && c.value() > 40)
                ++stats.saturated;
        }
    }
    stats.distinctColours = int(colours.size());
    return stats;
}

} // namespace clitest
