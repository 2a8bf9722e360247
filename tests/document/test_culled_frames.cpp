// Whole projects drawn frame by frame with and without leaving out what cannot show: every frame
// must be the same to the bit, and culling must really leave objects out somewhere in the show.
#include "DocumentTestSupport.h"
#include "animation/QMBehaviorRegistry.h"
#include "document/QMDemoProject.h"
#include "document/QMFrameProducer.h"
#include "rendering/GLDisplayServices.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMTextureOptions.h"
#include "timeline/QMAnimationGroup.h"
#include "timeline/QMLeftTimeLineView.h"
#include "timeline/QMTimeLineController.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

class CulledFramesTest : public DocumentTest {
protected:
    static void SetUpTestSuite() { services = GLServices::create(GLServices::Backend::EGL).release(); }
    static void TearDownTestSuite()
    {
        delete services;
        services = nullptr;
    }

    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_NE(services, nullptr) << "headless EGL must work on this machine";
        ASSERT_TRUE(services->makeCurrent());
        GLDisplayServices platform(*services);
        checkOpenGLFeatures(globals, platform);
        // Decoded pictures, as a drawing program has them.
        QMTextureOptions options = saved;
        options.pictures = true;
        options.rectangleTextures = globals.QM_OPENGL_EXTENSIONS.rectangleTextures != 0;
        options.textureUnits = globals.QM_OPENGL_EXTENSIONS.textureUnits;
        QMTextureOptions::setCurrent(options);
    }

    void TearDown() override { QMTextureOptions::setCurrent(saved); }

    struct Run {
        std::vector<QImage> frames;
        int culled = 0;
    };

    // Every frame of the range, in order as an export draws them.
    Run draw(QMDocument& document, int first, int last, bool culling, QSize size = QSize(160, 120))
    {
        Run run;
        QMFrameProducer producer(document.timeLineController(), globals, services);
        producer.setStartCamera(startCamera);
        producer.view().setCullingEnabled(culling);
        EXPECT_TRUE(producer.setSize(size));
        for (int frame = first; frame <= last; ++frame) {
            QImage image;
            EXPECT_TRUE(producer.produceImage(frame, image)) << frame;
            run.culled += producer.view().lastCulledCount();
            run.frames.push_back(image);
        }
        return run;
    }

    // mustCull: the show has frames where pictures are faded out, off screen or covered.
    void expectSameFrames(QMDocument& document, int first, int last, bool mustCull)
    {
        const Run culled = draw(document, first, last, true);
        const Run full = draw(document, first, last, false);
        ASSERT_EQ(culled.frames.size(), full.frames.size());
        EXPECT_EQ(full.culled, 0);
        if (mustCull) {
            EXPECT_GT(culled.culled, 0) << "nothing was left out anywhere in the show";
        }
        int different = 0;
        for (size_t i = 0; i < full.frames.size(); ++i) {
            if (!(culled.frames[i] == full.frames[i])) {
                ADD_FAILURE() << "frame " << first + int(i) << " differs";
                if (++different > 5)
                    break;
            }
        }
        // Not blank frames: the pictures are there.
        const QImage& middle = full.frames[full.frames.size() / 2];
        int lit = 0;
        for (int y = 0; y < middle.height(); ++y)
            for (int x = 0; x < middle.width(); ++x)
                lit += qGray(middle.pixel(x, y)) > 40 ? 1 : 0;
        EXPECT_GT(lit, middle.width() * middle.height() / 20);
    }

    static inline GLServices* services = nullptr;
    QMOpenGLGlobals globals;
    QMCameraType startCamera = QMDefaultCamera;
    const QMTextureOptions saved = QMTextureOptions::current();
};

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

    auto document = newDocument();
    QMTimeLineController& timeline = document->timeLineController();
    const auto track = [](int layers, uint32_t shapeLayers, const QStringList& titles) {
        return Dictionary { { QStringLiteral("NumberOfLayers"), qint64(layers) },
            { QStringLiteral("LayerTypes"), qint64(shapeLayers) },
            { QStringLiteral("LayerActive"), qint64((1u << layers) - 1) },
            { QStringLiteral("LayerTitles"), QVariant(titles).toList() } };
    };
    timeline.leftTimeLineView()->setTrackInfo({ track(4, 1u << 1,
        { QStringLiteral("Photos"), QStringLiteral("Show"), QStringLiteral("Line"), QStringLiteral("Fade") }) });
    timeline.updateTimeLineHeight();
    auto photos = std::make_shared<QMAnimationGroup>(QRectF(0, 0, kDuration, 23));
    photos->setMediaFilenames(files);
    photos->setTrack(0);
    photos->setLayer(0);
    ASSERT_NE(timeline.addAnimation(photos), nullptr);
    const auto behavior = [&](int layer, int x, int width, const QString& className, const Dictionary& options,
                              std::initializer_list<QMSeizePoint> curve = {}) {
        std::unique_ptr<QMBehavior> made = QMBehaviorRegistry().create(className);
        ASSERT_NE(made, nullptr) << className.toStdString();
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
        ASSERT_NE(timeline.addAnimation(item), nullptr);
    };
    // One more photo joins every twelve frames.
    behavior(1, 0, kDuration, QStringLiteral("QMBehaviorLayer"), {},
        { { 0, 1.0f / kPhotos }, { 60, 1 }, { float(kDuration), 1 } });
    behavior(2, 0, 10, QStringLiteral("QMBehaviorLineup"),
        { { QStringLiteral("Axis"), qint64(2) }, { QStringLiteral("Distance"), 0.3 } });
    behavior(3, 70, 15, QStringLiteral("QMBehaviorTransparency"), { { QStringLiteral("Alpha"), 0.0 } });
    timeline.setPlayhead(0);
    // Close enough that the photos fill much of the frame.
    startCamera.z = 2.5f;
    expectSameFrames(*document, 0, kDuration - 1, true);
}

} // namespace
