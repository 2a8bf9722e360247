// DV at its true shape: a 4:3 test card written as DV PAL and NTSC measures 4:3 once the stored
// pixels are shown at the stream's sample aspect, as a player shows them.
#include "test_movie_support.h"

#include "media/QMQTMovie.h"

#include <QTemporaryDir>

namespace {

using namespace movietest;

// Bottom row first, as captures come: black with a white rectangle a tenth of each side in from
// the edges, so the rectangle has the frame's own shape.
QMImage testCard(int width, int height)
{
    QMImage image;
    image.width = width;
    image.height = height;
    image.hasAlpha = true;
    image.pixels.assign(image.byteCount(), 0);
    for (int y = height / 10; y < height - height / 10; ++y) {
        for (int x = width / 10; x < width - width / 10; ++x) {
            std::uint8_t* p = image.pixels.data() + (std::size_t(y) * width + x) * 4;
            p[0] = p[1] = p[2] = 255;
        }
    }
    return image;
}

// The lit run along a row or a column through the middle, in stored pixels.
int litRun(const QMImage& image, bool alongRow)
{
    const int length = alongRow ? image.width : image.height;
    int first = -1;
    int last = -1;
    for (int i = 0; i < length; ++i) {
        const Rgb c = alongRow ? pixelAt(image, i, image.height / 2) : pixelAt(image, image.width / 2, i);
        if (c[0] + c[1] + c[2] > 3 * 128) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

struct ShapeCase {
    const char* name;
    char codec[5];
    int fps;
    int width, height; // the card as drawn, square pixels
};

class DvShapeTest : public ::testing::TestWithParam<ShapeCase> { };

TEST_P(DvShapeTest, FourByThreeCardLooksFourByThreeInAPlayer)
{
    const ShapeCase& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("card.mov"));
    {
        auto coder = QMQuickTimeCoder::initForFile(file);
        ASSERT_TRUE(coder);
        ASSERT_EQ(coder->createVideoTrackWithFrameSize(float(c.width), float(c.height), c.fps,
                      qmFourCharCode(c.codec), QMQuickTimeCoder::kCodecMaxQuality),
            0);
        const QMImage card = testCard(c.width, c.height);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(coder->addVideoFrameUsingImage(card), 0);
        ASSERT_EQ(coder->closeMovie(), 0);
    }
    const Probe probe = probeMovie(file);
    ASSERT_TRUE(probe.opened);
    ASSERT_GT(probe.sampleAspect.num, 0) << "the stream says how wide its pixels are";
    const double sampleAspect = double(probe.sampleAspect.num) / probe.sampleAspect.den;
    EXPECT_NEAR(probe.width * sampleAspect / probe.height, 4.0 / 3.0, 4.0 / 3.0 * 0.01)
        << "the whole picture";

    QMQTMovie movie(file);
    const QMImage& frame = movie.movieImageForTime(0);
    ASSERT_TRUE(frame.isValid());
    const int storedWidth = litRun(frame, true);
    const int storedHeight = litRun(frame, false);
    ASSERT_GT(storedHeight, 0);
    const double displayed = storedWidth * sampleAspect / storedHeight;
    EXPECT_NEAR(displayed, 4.0 / 3.0, 4.0 / 3.0 * 0.01)
        << storedWidth << " x " << storedHeight << " stored, sample aspect " << sampleAspect;
}

INSTANTIATE_TEST_SUITE_P(Formats, DvShapeTest,
    ::testing::Values(ShapeCase { "pal_as_exported", "dvcp", 25, 768, 576 },
        ShapeCase { "ntsc_as_exported", "dvc ", 30, 640, 480 },
        ShapeCase { "pal_small_card", "dvcp", 25, 320, 240 },
        ShapeCase { "ntsc_large_card", "dvc ", 30, 1024, 768 }),
    CaseName());

} // namespace
