// A show with more pictures than the memory budget holds, exported frame by frame: every frame is
// the one drawn with no limit, to the bit, while the pictures held never pass the budget and no
// proxy is ever drawn. And the frames of a freshly opened project are those of a warmed one.
#include "OffscreenDocumentTest.h"
#include "document/QMFrameProducer.h"
#include "document/QMShowMaker.h"
#include "document/QMShowStyle.h"
#include "media/QMImage.h"
#include "rendering/QMTextureOptions.h"
#include "rendering/QMTextureResidency.h"
#include "show/QMLeftTimeLineView.h"
#include "timeline/QMTimeLineController.h"

#include <QImage>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int kPhotos = 8;
constexpr int kFrames = kPhotos * 25; // a second a photo
// A picture of 640 x 480 at photo size 512 on the GPU.
constexpr std::int64_t kPictureBytes = 512LL * 384 * 4;

class TextureBudgetTest : public OffscreenDocumentTest {
protected:
    void SetUp() override
    {
        OffscreenDocumentTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        for (int i = 0; i < kPhotos; ++i) {
            // Every pixel its own, and each photo unlike the others.
            QImage photo(640, 480, QImage::Format_RGB888);
            for (int y = 0; y < photo.height(); ++y)
                for (int x = 0; x < photo.width(); ++x)
                    photo.setPixel(x, y, qRgb((x + 29 * i) & 255, (y * 3 + 17 * i) & 255, (x ^ y) & 255));
            photos.push_back(dir.filePath(QStringLiteral("photo%1.png").arg(i)));
            ASSERT_TRUE(photo.save(photos.back()));
        }
    }

    void TearDown() override
    {
        QMTextureResidency::shared().setBudget(0);
        services->makeCurrent();
        QMTexturePool::releaseCachedTextures();
        OffscreenDocumentTest::TearDown();
    }

    std::unique_ptr<QMDocument> openShow()
    {
        QMShowRequest request;
        request.photos = photos;
        request.secondsPerPhoto = 1;
        const std::optional<QMShowStyle> style = QMShowStyle::named(QStringLiteral("classic-slideshow"));
        EXPECT_TRUE(style);
        if (!style)
            return nullptr;
        std::optional<Dictionary> show = QMShowMaker::project(request, *style, nullptr);
        EXPECT_TRUE(show);
        if (!show)
            return nullptr;
        show->insert(QStringLiteral("TextureSize"), qint64(512));
        bool loaded = false;
        auto document = open(xml(*show), &loaded);
        EXPECT_TRUE(loaded);
        return document;
    }

    // Every frame as export reads it; checks after each one that the budget held.
    std::vector<std::vector<std::uint8_t>> exportFrames(QMDocument& document, std::int64_t budget)
    {
        QMTextureResidency& residency = QMTextureResidency::shared();
        QMFrameProducer producer(document.timeLineController(), globals, services);
        EXPECT_TRUE(producer.setSize(QSize(160, 120)));
        std::vector<std::vector<std::uint8_t>> frames;
        QMImage image;
        for (int frame = 0; frame < kFrames; ++frame) {
            EXPECT_TRUE(producer.produceFrame(frame, image)) << frame;
            frames.push_back(image.pixels);
            if (budget > 0) {
                EXPECT_LE(residency.residentBytes(), budget) << "after frame " << frame;
            }
        }
        return frames;
    }

    static int differingFrames(
        const std::vector<std::vector<std::uint8_t>>& a, const std::vector<std::vector<std::uint8_t>>& b)
    {
        int differing = a.size() == b.size() ? 0 : 1;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            if (a[i] != b[i] && ++differing <= 3)
                ADD_FAILURE() << "frame " << i << " differs";
        }
        return differing;
    }

    QTemporaryDir dir;
    QStringList photos;
};

TEST_F(TextureBudgetTest, AShowLargerThanTheBudgetExportsTheFramesOfAnUnlimitedOne)
{
    QMTextureResidency& residency = QMTextureResidency::shared();
    residency.setBudget(0);
    std::vector<std::vector<std::uint8_t>> unlimited;
    {
        auto document = openShow();
        ASSERT_TRUE(document);
        unlimited = exportFrames(*document, 0);
        EXPECT_GE(residency.residentBytes(), kPhotos * kPictureBytes) << "every picture stayed";
    }
    QMTexturePool::releaseCachedTextures();
    ASSERT_EQ(residency.residentBytes(), 0);
    ASSERT_EQ(residency.residentCount(), 0);

    // Room for three of the eight pictures: a dissolve shows two at once.
    const std::int64_t budget = 3 * kPictureBytes;
    residency.setBudget(budget);
    residency.resetFigures();
    auto document = openShow();
    ASSERT_TRUE(document);
    EXPECT_LE(residency.residentBytes(), budget) << "loading keeps to the budget too";
    const std::vector<std::vector<std::uint8_t>> limited = exportFrames(*document, budget);
    EXPECT_EQ(differingFrames(unlimited, limited), 0);
    EXPECT_LE(residency.peakResidentBytes(), budget);
    EXPECT_LE(residency.residentCount(), 3);
    EXPECT_GT(residency.dropped(), kPhotos) << "pictures were dropped and read again";
    EXPECT_GT(residency.decodedAhead(), 0) << "pictures after those drawn were decoded ahead";
    EXPECT_EQ(residency.proxiesDrawn(), 0) << "export never draws a proxy";
}

// A project's first frames, drawn as soon as it is open, against the same frames drawn again.
TEST_F(TextureBudgetTest, AFreshlyOpenedShowDrawsTheFramesOfAWarmedOne)
{
    for (const std::int64_t budget : { std::int64_t(0), 3 * kPictureBytes }) {
        SCOPED_TRACE(budget == 0 ? "no limit" : "three pictures");
        QMTextureResidency::shared().setBudget(budget);
        auto document = openShow();
        ASSERT_TRUE(document);
        const std::vector<std::vector<std::uint8_t>> fresh = exportFrames(*document, budget);
        const std::vector<std::vector<std::uint8_t>> warmed = exportFrames(*document, budget);
        EXPECT_EQ(differingFrames(fresh, warmed), 0);
        document.reset();
        QMTexturePool::releaseCachedTextures();
    }
}

// A second track of photos starting later: its first pictures are read ahead of its first frame.
TEST_F(TextureBudgetTest, PicturesOfATrackStartingSoonAreDecodedAhead)
{
    const auto filesItem = [](int track, int start, const QStringList& files) {
        return Dictionary { { QStringLiteral("Type"), qint64(502) },
            { QStringLiteral("Track"), qint64(track) }, { QStringLiteral("Layer"), qint64(0) },
            { QStringLiteral("Frame"), QStringLiteral("{{%1, 0}, {100, 23}}").arg(start) },
            { QStringLiteral("Locked"), false },
            { QStringLiteral("MediaFilenames"), QVariant(files).toList() } };
    };
    Dictionary show = project({ filesItem(0, 0, photos.mid(0, 2)), filesItem(1, 200, photos.mid(2, 2)) });
    const Dictionary track = show.value(QStringLiteral("Track 0")).toMap();
    show.insert(QStringLiteral("NumberOfTracks"), qint64(2));
    show.insert(QStringLiteral("Track 1"), track);
    show.insert(QStringLiteral("TextureSize"), qint64(512));
    QMTextureResidency& residency = QMTextureResidency::shared();
    // The first track's pictures fill the budget, so the second track's wait in their files.
    residency.setBudget(2 * kPictureBytes);
    residency.resetFigures();
    bool loaded = false;
    auto document = open(xml(show), &loaded);
    ASSERT_TRUE(loaded);
    const QMTexturePoolRef later = document->timeLineController().leftTimeLineView()->texturePoolForTrack(1);
    ASSERT_TRUE(later);
    ASSERT_EQ(later->count(), 2);
    auto* first = dynamic_cast<QMTexture*>(later->textureAtIndex(0).get());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->residentBytes(), 0);

    QMFrameProducer producer(document->timeLineController(), globals, services);
    ASSERT_TRUE(producer.setSize(QSize(64, 48)));
    QMImage image;
    ASSERT_TRUE(producer.produceFrame(0, image));
    EXPECT_EQ(residency.decodedAhead(), 0) << "the second track starts beyond the look-ahead";
    ASSERT_TRUE(producer.produceFrame(200 - residency.lookAheadFrames() + 10, image));
    EXPECT_TRUE(residency.takeDecoded(*first, true) || first->residentBytes() > 0)
        << "the second track's first picture is read before its first frame";
}

} // namespace
