// Whole projects drawn frame by frame with and without leaving out what cannot show: every frame
// must be the same to the bit, and culling must really leave objects out somewhere in the show.
#include "OffscreenDocumentTest.h"
#include "animation/QMBehaviorRegistry.h"
#include "document/QMDemoProject.h"
#include "document/QMFrameProducer.h"
#include "document/QMSession.h"
#include "document/QMShowMaker.h"
#include "media/QMResources.h"
#include "rendering/GLDisplayServices.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMTextureOptions.h"
#include "show/QMAnimationGroup.h"
#include "show/QMLeftTimeLineView.h"
#include "support/ScopedTestSettings.h"
#include "timeline/QMTimeLineController.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Each frame as the producer computes it, then its scene drawn with every object, with culling and
// with every object again: the culled picture must be the full one to the bit. Pictures still
// arriving from the decoding threads can change a scene between two drawings; a frame whose two
// full drawings differ is drawn again.
void checkFramesCulledAndFull(QMFrameProducer& producer, int first, int last, bool mustCull)
{
    constexpr int kWidth = 160; // a multiple of 8: the producer's picture is the whole drawing
    constexpr int kHeight = 120;
    ASSERT_TRUE(producer.setSize(QSize(kWidth, kHeight)));
    QMOpenGLView& view = producer.view();
    const auto drawn = [&](bool culling) {
        view.setCullingEnabled(culling);
        QImage image;
        EXPECT_TRUE(qmRenderFrameToImage(view, kWidth, kHeight, image));
        EXPECT_TRUE(culling || view.lastCulledCount() == 0);
        return image;
    };
    int culledTotal = 0;
    int different = 0;
    int mostLit = 0;
    for (int frame = first; frame <= last; ++frame) {
        QImage produced;
        ASSERT_TRUE(producer.produceImage(frame, produced)) << frame;
        QImage full;
        QImage culled;
        int culledCount = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            full = drawn(false);
            culled = drawn(true);
            culledCount = view.lastCulledCount();
            if (drawn(false) == full)
                break;
        }
        culledTotal += culledCount;
        if (!(culled == full) && ++different <= 5)
            ADD_FAILURE() << "frame " << frame << " differs";
        int lit = 0;
        for (int y = 0; y < full.height(); y += 2)
            for (int x = 0; x < full.width(); x += 2)
                lit += qGray(full.pixel(x, y)) > 40 ? 1 : 0;
        mostLit = std::max(mostLit, lit);
    }
    view.setCullingEnabled(true);
    EXPECT_EQ(different, 0);
    if (mustCull) {
        EXPECT_GT(culledTotal, 0) << "nothing was left out anywhere in the show";
    }
    // Not blank frames: the pictures are there.
    EXPECT_GT(mostLit, kWidth * kHeight / 4 / 20);
}

class CulledFramesTest : public OffscreenDocumentTest {
protected:
    // mustCull: the show has frames where pictures are faded out, off screen or covered.
    void expectSameFrames(QMDocument& document, int first, int last, bool mustCull)
    {
        QMFrameProducer producer(document.timeLineController(), globals, services);
        producer.setStartCamera(startCamera);
        checkFramesCulledAndFull(producer, first, last, mustCull);
    }

    QMCameraType startCamera = QMDefaultCamera;
};

// A made slideshow: one picture shown at a time, the others waiting veiled in front of and behind
// it, panning and dissolving into each other. A veiled picture draws nothing and hides nothing.
TEST_F(CulledFramesTest, MadeSlideshowFramesAreTheSameCulledOrNot)
{
    QMShowRequest request;
    request.photos = QMShowMaker::collectMedia({ qmResourcePath(QStringLiteral("PreviewPhotos")) }).mid(0, 5);
    request.secondsPerPhoto = 1;
    const std::optional<QMShowStyle> style = QMShowStyle::named(QStringLiteral("classic-slideshow"));
    ASSERT_TRUE(style);
    const std::optional<Dictionary> show = QMShowMaker::project(request, *style, nullptr);
    ASSERT_TRUE(show);
    bool loaded = false;
    auto document = open(xml(*show), &loaded);
    ASSERT_TRUE(loaded);
    expectSameFrames(*document, 0, 124, false);
}

TEST_F(CulledFramesTest, DemoProjectFramesAreTheSameCulledOrNot)
{
    auto document = newDocument();
    ASSERT_TRUE(QMDemoProject::build(*document));
    // Its ring turns pictures away and behind each other, but none is ever wholly hidden.
    expectSameFrames(*document, 0, QMDemoProject::duration - 1, false);
}

// Photos lined up one behind the other, joining the show one by one so that each new one comes in
// front, and all fading out together at the end: most frames have covered or faded pictures.
TEST_F(CulledFramesTest, SlideshowFramesAreTheSameCulledOrNot)
{
    constexpr int kPhotos = 6;
    constexpr int kDuration = 90;
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < kPhotos; ++i) {
        QImage photo(96, 64, QImage::Format_RGB888);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(40 * i + x, 255 - 30 * i, y * 3));
        files.push_back(dir.filePath(QStringLiteral("photo%1.png").arg(i)));
        ASSERT_TRUE(photo.save(files.back()));
    }

    const auto make = [&]() -> std::unique_ptr<QMDocument> {
        auto document = newDocument();
        QMTimeLineController& timeline = document->timeLineController();
        const auto track = [](int layers, uint32_t shapeLayers, const QStringList& titles) {
            return Dictionary { { QStringLiteral("NumberOfLayers"), qint64(layers) },
                { QStringLiteral("LayerTypes"), qint64(shapeLayers) },
                { QStringLiteral("LayerActive"), qint64((1u << layers) - 1) },
                { QStringLiteral("LayerTitles"), QVariant(titles).toList() } };
        };
        timeline.leftTimeLineView()->setTrackInfo({ track(4, 1u << 1,
            { QStringLiteral("Photos"), QStringLiteral("Show"), QStringLiteral("Line"),
                QStringLiteral("Fade") }) });
        timeline.updateTimeLineHeight();
        auto photos = std::make_shared<QMAnimationGroup>(QRectF(0, 0, kDuration, 23));
        photos->setMediaFilenames(files);
        photos->setTrack(0);
        photos->setLayer(0);
        bool ok = timeline.addAnimation(photos) != nullptr;
        const auto behavior = [&](int layer, int x, int width, const QString& className,
                                  const Dictionary& options, std::initializer_list<QMSeizePoint> curve = {}) {
            std::unique_ptr<QMBehavior> made = QMBehaviorRegistry().create(className);
            if (!made) {
                ok = false;
                return;
            }
            made->initWithDictionary(options);
            made->setDuration(width);
            int index = 0;
            for (const QMSeizePoint& point : curve)
                made->insertSeizePoint(point, index++);
            auto item = std::make_shared<QMAnimationGroup>(QRectF(x, 0, width, 31));
            if (made->behaviorType() == QMBehaviorTypeContainer)
                item->setLayerBehavior(std::move(made));
            else
                item->setBehavior(std::move(made));
            item->setTrack(0);
            item->setLayer(layer);
            ok = timeline.addAnimation(item) != nullptr && ok;
        };
        // One more photo joins every twelve frames.
        behavior(1, 0, kDuration, QStringLiteral("QMBehaviorLayer"), {},
            { { 0, 1.0f / kPhotos }, { 60, 1 }, { float(kDuration), 1 } });
        behavior(2, 0, 10, QStringLiteral("QMBehaviorLineup"),
            { { QStringLiteral("Axis"), qint64(2) }, { QStringLiteral("Distance"), 0.3 } });
        behavior(3, 70, 15, QStringLiteral("QMBehaviorTransparency"), { { QStringLiteral("Alpha"), 0.0 } });
        timeline.setPlayhead(0);
        return ok ? std::move(document) : nullptr;
    };
    // Close enough that the photos fill much of the frame.
    startCamera.z = 2.5f;
    auto document = make();
    ASSERT_NE(document, nullptr);
    expectSameFrames(*document, 0, kDuration - 1, true);
}

// The projects whose frames the checksum test keeps, each a variation of the demo, opened as the
// programs open them.
TEST(CulledReferenceFramesTest, ReferenceProjectsFramesAreTheSameCulledOrNot)
{
    ScopedTestSettings settings;
    RecordingAlertPresenter alerts;
    const QMTextureOptions saved = QMTextureOptions::current();
    QMTextureOptions options = saved;
    options.pictures = true;
    QMTextureOptions::setCurrent(options);
    QMSession session(alerts);
    ASSERT_TRUE(session.setUpGraphics());
    GLServices* services = qmOpenGLGlobals().glServices.get();
    ASSERT_NE(services, nullptr);

    const QDir folder(QStringLiteral(QM_TEST_DATA_DIR "/frames"));
    const QStringList names = folder.entryList({ QStringLiteral("*.quillmere") }, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QMOpenGLView view(qmOpenGLGlobals(), nullptr, &session.applicationCenter());
        QMSessionDocument::Options documentOptions;
        documentOptions.framesPerSecond = 25;
        documentOptions.view = &view;
        QString error;
        std::unique_ptr<QMSessionDocument> document
            = session.openDocument(folder.filePath(name), documentOptions, error);
        ASSERT_NE(document, nullptr) << error.toStdString();
        QMTimeLineController& timeline = document->timeLineController();
        QMFrameProducer producer(timeline, qmOpenGLGlobals(), services);
        checkFramesCulledAndFull(producer, 0, std::max(timeline.lastAnimatedFrame(), 1), false);
    }
    QMTextureOptions::setCurrent(saved);
}

} // namespace
