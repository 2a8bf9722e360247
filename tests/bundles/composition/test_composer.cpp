// The composer on real pictures, headless: layers, their order and blending, the picture each
// layer starts from, inputs from attribute dictionaries, composer sizes and broken files.
#include "CompositionTestSupport.h"

#include "bundles/composition/QMCompositionKeys.h"
#include "foundation/Dictionary.h"
#include "foundation/NotificationCenter.h"

using namespace comptest;
using namespace QMCompositionKeys;

namespace {

// An input named Image makes a composition a filter that reads the picture beneath it. The test
// generators further down have an empty header and draw without reading anything.
const QString kFilterHeader
    = QStringLiteral("/*{ \"INPUTS\": [ {\"NAME\": \"Image\", \"TYPE\": \"image\"} ],\n"
                     "  \"OUTPUTS\": [ {\"NAME\": \"OutputImage\", \"TYPE\": \"image\"} ] }*/\n");

// The test picture has this colour in its left half and kRight in its right half, so one pixel
// from each side shows what happened to both.
constexpr Rgba kLeft { 51, 102, 153, 255 };
constexpr Rgba kRight { 200, 40, 40, 255 };
// AddRed adds 0.25 to red, which is about 64 of 255. On the left 51 becomes 115. On the right 200
// would become 264 and stops at 255.
constexpr Rgba kLeftPlusRed { 115, 102, 153, 255 };
constexpr Rgba kRightPlusRed { 255, 40, 40, 255 };
constexpr Rgba kRed { 255, 0, 0, 255 };
constexpr Rgba kBlue { 0, 0, 255, 255 };

// Builds the attributes of a composition whose sole setting is its layer, with the number stored
// as text, as the behavior stores it.
Dictionary inLayer(int layer)
{
    return { { renderingLayerKey, Dictionary { { dataKey, QString::number(layer) } } } };
}

// Parameters: pictures passed as textures (else through memory); rectangle textures (else 2-D).
class ComposerTest : public ::testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(setUpGraphics()) << "headless OpenGL with compositions must work on this machine";
        ASSERT_TRUE(dir.isValid());
        addRed = writeComposition(dir, "AddRed.qtz",
            kFilterHeader
                + "void main() { vec4 c = IMG_THIS_PIXEL(); gl_FragColor = vec4(c.r + 0.25, c.gba); }\n");
        // The right half is fully transparent rather than black, so whatever lies below the
        // generator must show through there. RightBlue does the same with the sides exchanged.
        leftRed = writeComposition(dir, "LeftRed.qtz",
            "/*{ }*/\nvoid main() { gl_FragColor = isf_FragNormCoord.x < 0.5 ? vec4(1, 0, 0, 1) : vec4(0.0); "
            "}\n");
        rightBlue = writeComposition(dir, "RightBlue.qtz",
            "/*{ }*/\nvoid main() { gl_FragColor = isf_FragNormCoord.x >= 0.5 ? vec4(0, 0, 1, 1) : "
            "vec4(0.0); }\n");
        // Both settings are global to the process. They are read before the parameters overwrite
        // them, so that TearDown can put them back.
        saved = QMQuartzComposer::isCoreImageAccelerated();
        savedTarget = qmOpenGLGlobals().QM_TEXTURE_TARGET;
        QMQuartzComposer::setCoreImageAccelerated(std::get<0>(GetParam()));
        qmOpenGLGlobals().QM_TEXTURE_TARGET
            = std::get<1>(GetParam()) ? GLenum(GL_TEXTURE_RECTANGLE) : GLenum(GL_TEXTURE_2D);
    }

    void TearDown() override
    {
        QMQuartzComposer::setCoreImageAccelerated(saved);
        // The renderers and composers of this test were made under its texture target, so they are
        // released before the target changes back.
        QMQCRenderer::deallocAllRenderers();
        QMQuartzComposer::deallocAllComposers();
        qmOpenGLGlobals().QM_TEXTURE_TARGET = savedTarget;
    }

    // Runs the compositions over a 64 x 48 picture and returns the composer's texture.
    std::vector<uint8_t> run(const std::vector<QString>& paths, const std::vector<Dictionary>& attributes,
        const std::vector<double>& times = {}, bool* rendered = nullptr)
    {
        // The picture is given both as a texture and as a bitmap, so the same call serves both
        // values of the first parameter.
        Picture picture(64, 48, kLeft, kRight);
        QMQuartzComposer* composer = QMQuartzComposer::sharedComposerForSize(QSizeF(64, 48));
        EXPECT_NE(composer, nullptr);
        if (!composer)
            return {};
        // The composer takes three parallel arrays of 30 slots, and slots without a composition
        // stay null. The pointers refer to the caller's vectors, which live until the call is
        // over. There must be one dictionary for each path and at most 30 paths.
        std::array<const QString*, 30> p {};
        std::array<const Dictionary*, 30> a {};
        std::array<double, 30> t {};
        for (size_t i = 0; i < paths.size(); ++i) {
            p[i] = &paths[i];
            a[i] = &attributes[i];
            // A composition without a time of its own runs at 0.5, halfway through its item.
            t[i] = i < times.size() ? times[i] : 0.5;
        }
        const bool ok = composer->renderTexture(
            picture.texture, picture.bitmap.data(), true, p.data(), a.data(), t.data(), 30);
        if (rendered)
            *rendered = ok;
        // The texture is read whether or not rendering succeeded, so a caller that cares about
        // success passes rendered.
        return texturePixels(composer->textureName(), 64, 48);
    }

    QTemporaryDir dir;
    QString addRed;
    QString leftRed;
    QString rightBlue;
    bool saved = false;
    GLenum savedTarget = GL_TEXTURE_2D;
};

} // namespace

TEST_P(ComposerTest, AFilterInLayerOneIsAppliedOnceToTheUnchangedPicture)
{
    bool rendered = false;
    // An empty dictionary names no layer, which puts the filter in layer 1. Had it run twice, the
    // left side would show 178 instead of 115.
    const auto pixels = run({ addRed }, { Dictionary() }, {}, &rendered);
    EXPECT_TRUE(rendered);
    EXPECT_TRUE(pixelNear(pixels, 64, 10, 10, kLeftPlusRed));
    EXPECT_TRUE(pixelNear(pixels, 64, 50, 40, kRightPlusRed));
}

TEST_P(ComposerTest, AGeneratorAloneInLayerZeroDrawsOverTheUnchangedPicture)
{
    const auto pixels = run({ leftRed }, { inLayer(0) });
    EXPECT_TRUE(pixelNear(pixels, 64, 5, 5, kRed));
    EXPECT_TRUE(pixelNear(pixels, 64, 60, 5, kRight))
        << "the billboard's backdrop shows where it draws nothing";
}

TEST_P(ComposerTest, LaterLayersStartFromThePictureAndAreDrawnOverEarlierOnes)
{
    // Layer 2's filter works on the unchanged picture (not on layer 0's red) and covers layer 0.
    auto pixels = run({ addRed, leftRed }, { inLayer(2), inLayer(0) });
    // AddRed comes first in the list but has the higher layer, so the layer and not the list
    // position decides what is on top. Starting from the red of layer 0 would give 255 here.
    // Starting from the picture gives 51 + 64 = 115.
    EXPECT_TRUE(pixelNear(pixels, 64, 5, 5, kLeftPlusRed));
    EXPECT_TRUE(pixelNear(pixels, 64, 60, 5, kRightPlusRed));
    // A generator opening a later layer draws over the previous layer's result.
    pixels = run({ rightBlue, addRed }, { inLayer(2), inLayer(0) });
    // RightBlue is transparent on the left, so the result of layer 0 stays visible there: 115 and
    // not the plain picture's 51.
    EXPECT_TRUE(pixelNear(pixels, 64, 5, 5, kLeftPlusRed));
    EXPECT_TRUE(pixelNear(pixels, 64, 60, 5, kBlue));
}

TEST_P(ComposerTest, CompositionsOfOneLayerRunInTheirOrder)
{
    // The filter reads what the generator drew, so red comes out at full strength on the left.
    const auto pixels = run({ leftRed, addRed }, { inLayer(1), inLayer(1) });
    // On the left the filter reads red at 1.0, and 1.25 stops at 1.0. On the right the generator
    // drew nothing, so the filter reads the picture and lifts 200 to 255.
    EXPECT_TRUE(pixelNear(pixels, 64, 5, 5, kRed));
    EXPECT_TRUE(pixelNear(pixels, 64, 60, 5, kRightPlusRed));
}

TEST_P(ComposerTest, TheSameFilterTwiceInALayerWorksOnItsOwnResult)
{
    // Two items of one composition over the same picture.
    const auto pixels = run({ addRed, addRed }, { Dictionary(), Dictionary() });
    // Red goes from 0.2 to 0.45 and then to 0.7, which is about 178 of 255. If both items read the
    // unchanged picture, it would stop at 115.
    EXPECT_TRUE(pixelNear(pixels, 64, 5, 5, { 178, 102, 153, 255 }));
}

TEST_P(ComposerTest, DurationTurnsProgressIntoSeconds)
{
    const QString timed = writeComposition(dir, "Timed.qtz",
        "/*{ \"INPUTS\": [ {\"NAME\": \"Duration\", \"TYPE\": \"float\"} ] }*/\n"
        "void main() { gl_FragColor = vec4(TIME / 10.0, Duration / 10.0, 0, 1); }\n");
    Dictionary attributes = inLayer(1);
    // The duration is a plain number directly in the attributes, unlike the port entries, which
    // are dictionaries with a type and a text.
    attributes.insert(durationInSecKey, 4.0);
    const auto pixels = run({ timed }, { attributes }, { 0.5 });
    // The shader divides both values by 10 to fit them into a colour: 2 seconds give 0.2 or 51,
    // and a Duration of 4 gives 0.4 or 102.
    EXPECT_TRUE(pixelNear(pixels, 64, 30, 30, { 51, 102, 0, 255 })) << "time 0.5 x 4 s = 2 s, Duration 4";
}

TEST_P(ComposerTest, ABrokenCompositionIsReportedWithItsLineAndSkipped)
{
    const QString broken = writeComposition(dir, "Broken.qtz",
        "/*{\n \"INPUTS\": [ {\"NAME\": \"Image\", \"TYPE\": \"image\"} ]\n}*/\n"
        "void main() {\n    gl_FragColor = vec4(1.0) +;\n}\n");
    ScopedLogCapture log;
    auto pixels = run({ broken, addRed }, { Dictionary(), Dictionary() });
    EXPECT_TRUE(log.contains((broken + ":5").toStdString())) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_TRUE(log.contains("error: can't alloc QCRenderer"));
    EXPECT_TRUE(log.contains(("Can't load QCRenderer for path " + broken + ".").toStdString()));
    EXPECT_TRUE(pixelNear(pixels, 64, 5, 5, kLeftPlusRed)) << "the next composition still runs";
    // Known to be broken: not read or reported again every frame.
    log.lines.clear();
    pixels = run({ broken }, { Dictionary() });
    EXPECT_FALSE(log.contains("error: can't alloc QCRenderer"));
    // With nothing left to run the composer shows the plain picture. It does not keep the reddened
    // one from the call before.
    EXPECT_TRUE(pixelNear(pixels, 64, 5, 5, kLeft));
}

// The two flags combine into four runs of each test, so the expected pixels must come out the same
// for both ways of passing a picture and both texture targets.
INSTANTIATE_TEST_SUITE_P(
    TexturesOrMemoryRectangleOr2D, ComposerTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

TEST(ComposerLayers, RenderingLayersAreClampedAndDefaultToOne)
{
    // Numbers outside 0 to 2 move to the nearest end, so 7 gives 2 and -1 gives 0. Text that is no
    // number gives the default 1 and not 0, which would move the composition to the lowest layer.
    // A real integer is accepted as well as text.
    const struct {
        QVariant data;
        int layer;
    } cases[] = { { QStringLiteral("7"), 2 }, { QStringLiteral("-1"), 0 }, { QStringLiteral("0"), 0 },
        { QStringLiteral("2"), 2 }, { 1, 1 }, { QStringLiteral("junk"), 1 } };
    for (const auto& c : cases) {
        const Dictionary d { { renderingLayerKey, Dictionary { { dataKey, c.data } } } };
        EXPECT_EQ(QMQuartzComposer::renderingLayer(&d), c.layer) << c.data.toString().toStdString();
    }
    // A dictionary without the entry and no dictionary at all are both valid and mean layer 1.
    const Dictionary none;
    EXPECT_EQ(QMQuartzComposer::renderingLayer(&none), 1);
    EXPECT_EQ(QMQuartzComposer::renderingLayer(nullptr), 1);
}

TEST(ComposerInputs, ValuesComeFromTheAttributesAtTheProgress)
{
    ASSERT_TRUE(setUpGraphics());
    QTemporaryDir dir;
    const QString path = writeComposition(dir, "Inputs.qtz",
        "/*{ \"INPUTS\": [ {\"NAME\": \"n\", \"TYPE\": \"float\", \"DEFAULT\": 7},\n"
        "  {\"NAME\": \"c\", \"TYPE\": \"color\"}, {\"NAME\": \"b\", \"TYPE\": \"bool\"},\n"
        "  {\"NAME\": \"k\", \"TYPE\": \"long\"}, {\"NAME\": \"m\", \"TYPE\": \"float\", \"DEFAULT\": 7} ] "
        "}*/\n"
        "void main() { gl_FragColor = vec4(n, c.r, b ? 1.0 : 0.0, float(k)); }\n");
    QMCompositionRenderer* renderer = QMQCRenderer::sharedRendererForPath(path, QSizeF(16, 16), nullptr);
    ASSERT_NE(renderer, nullptr);
    auto entry = [](const QString& type, const QString& data) {
        return Dictionary { { portTypeKey, type }, { dataKey, data } };
    };
    // The entries differ in which ends they have. n has a start and an end value, c, b and k have
    // just a start, and m has just an end. The port m also declares a DEFAULT of 7, so the test
    // can see whether it was touched.
    const Dictionary attributes { { "n", entry(typeNumber, "0") },
        { "n" + endValueSuffix, entry(typeNumber, "10") }, { "c", entry(typeColor, "{0.1,0.2,0.3,1}") },
        { "b", entry(typeBoolean, "YES") }, { "k", entry(typeIndex, "2") },
        { "m" + endValueSuffix, entry(typeNumber, "10") } };
    QMQuartzComposer::updateRenderer(*renderer, attributes, 0.25f);
    // A quarter of the way from 0 to 10 is 2.5. This also replaces the composition's DEFAULT of 7.
    EXPECT_DOUBLE_EQ(renderer->inputValue("n").toDouble(), 2.5);
    EXPECT_EQ(renderer->inputValue("c").value<QList<float>>(), (QList<float> { 0.1f, 0.2f, 0.3f, 1.0f }))
        << "no end value: the start colour at any progress";
    EXPECT_TRUE(renderer->inputValue("b").toBool());
    EXPECT_EQ(renderer->inputValue("k").toInt(), 2);
    EXPECT_DOUBLE_EQ(renderer->inputValue("m").toDouble(), 7) << "no start value: nothing is set";
    QMQuartzComposer::updateRenderer(*renderer, attributes, 1.0f);
    EXPECT_DOUBLE_EQ(renderer->inputValue("n").toDouble(), 10);
    // The renderer belongs to the shared pool, so the pointer used above must not be used after
    // this call.
    QMQCRenderer::deallocAllRenderers();
    QMQuartzComposer::deallocAllComposers();
}

TEST(ComposerSizes, SmallSizesAreRefusedAndEqualSizesShareOneComposer)
{
    ASSERT_TRUE(setUpGraphics());
    // The pool is emptied first because the checks below expect exact counts and a memory total
    // that starts at zero.
    QMQuartzComposer::deallocAllComposers();
    // This is a reference to the live totals, so each check below sees the current numbers without
    // fetching them again.
    const QMUsedOpenGLMemory& used = qmOpenGLGlobals().QM_USED_OPENGL_MEMORY;
    // One short side is enough for a refusal, even when the other is 500. The check of
    // compositionMemory shows that a refused size adds nothing to the total.
    EXPECT_EQ(QMQuartzComposer::sharedComposerForSize(QSizeF(8, 500)), nullptr);
    EXPECT_EQ(QMQuartzComposer::sharedComposerForSize(QSizeF(500, 15)), nullptr);
    EXPECT_EQ(used.compositionMemory, 0u);
    QMQuartzComposer* first = QMQuartzComposer::sharedComposerForSize(QSizeF(512, 384));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QMQuartzComposer::sharedComposerForSize(QSizeF(512, 384)), first);
    EXPECT_EQ(QMQuartzComposer::numberOfComposers(), 1);
    // Both totals grow with the area. 512 x 384 is 196608 pixels, which gives 4718592 here and
    // 2359296 for the blend memory. Asking twice for the same size counted once.
    EXPECT_EQ(used.compositionMemory, 512u * 384u * 24u);
    EXPECT_EQ(used.compositionBlendMemory, 512u * 384u * 12u);
    // Width and height are compared separately, so a turned size gets a composer of its own
    // although its area is equal.
    EXPECT_NE(QMQuartzComposer::sharedComposerForSize(QSizeF(384, 512)), first);
    EXPECT_EQ(first->textureWidth(), 512);
    EXPECT_EQ(first->textureCoordSMax(), 512.0f) << "rectangle textures count in pixels";
    QMQuartzComposer::deallocAllComposers();
    EXPECT_EQ(QMQuartzComposer::numberOfComposers(), 0);
    EXPECT_EQ(used.compositionMemory, 0u);
    EXPECT_EQ(used.compositionBlendMemory, 0u);
}

TEST(ComposerStartUp, TheShippedCompositionsLoadAndTheHardwareCheckAnswers)
{
    ASSERT_TRUE(setUpGraphics());
    ScopedLogCapture log;
    for (const QString& name :
        QDir(QMQuartzComposer::compositionsFolder()).entryList({ "*.qtz" }, QDir::Files)) {
        const QString path = QMQuartzComposer::compositionsFolder() + "/" + name;
        // The first log line is added to the failure text, so a composition that does not load
        // shows its error along with its name.
        EXPECT_NE(QMQCRenderer::sharedRendererForPath(path, QSizeF(64, 48), nullptr), nullptr)
            << name.toStdString() << (log.lines.empty() ? "" : ": " + log.lines[0]);
    }
    // Renderers stay in the shared pool after loading, so the count covers the files opened in the
    // loop. It has to be read before the pool is emptied.
    EXPECT_GE(QMQCRenderer::numberOfRenderers(), 13);
    QMQCRenderer::deallocAllRenderers();
    QMQuartzComposer::deallocAllComposers();
    // llvmpipe is no graphics hardware: pictures travel through memory.
    const QString renderer = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The expected answer is worked out from the driver's own name, so the test holds on machines
    // with and without graphics hardware.
    EXPECT_EQ(QMQuartzComposer::coreImageAccelerated(), !renderer.contains("llvmpipe"))
        << renderer.toStdString();
    // All three arguments have to be good enough. Either flag alone being false refuses even at
    // 450, and with both flags set 120 passes while 110 does not.
    EXPECT_TRUE(QMCompositionModule::compositionsSupported(true, true, 120));
    EXPECT_FALSE(QMCompositionModule::compositionsSupported(false, true, 450));
    EXPECT_FALSE(QMCompositionModule::compositionsSupported(true, false, 450));
    EXPECT_FALSE(QMCompositionModule::compositionsSupported(true, true, 110));
}

TEST(ComposerReset, UpdatingComposersDropsThemBetweenTheTwoNotifications)
{
    ASSERT_TRUE(setUpGraphics());
    // One composer and one renderer are created first. With empty pools the counts recorded below
    // would be zero at both notifications and prove nothing.
    ASSERT_NE(QMQuartzComposer::sharedComposerForSize(QSizeF(32, 32)), nullptr);
    ASSERT_NE(QMQCRenderer::sharedRendererForPath(
                  QMQuartzComposer::compositionsFolder() + "/Sepia.qtz", QSizeF(32, 32), nullptr),
        nullptr);
    NotificationCenter center;
    std::vector<std::pair<QString, int>> seen;
    // Just the address of this variable matters. It stands for the sender and is expected to
    // arrive unchanged in both notifications.
    const int application = 0;
    for (const char* name : { "QMResetAllTracksNotification", "QMDisplayAtPlayheadNotification" })
        center.addObserver(&seen, name, nullptr, [&](const Notification& n) {
            EXPECT_EQ(n.object, &application);
            // The pools are counted inside the callback, at the moment each notification arrives.
            // Counting after the call would miss the state in between.
            seen.emplace_back(
                n.name, QMQuartzComposer::numberOfComposers() + QMQCRenderer::numberOfRenderers());
        });
    QMCompositionModule::updateQuartzComposers(center, &application);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "QMResetAllTracksNotification");
    EXPECT_GT(seen[0].second, 0) << "the tracks are reset while everything still exists";
    EXPECT_EQ(seen[1].first, "QMDisplayAtPlayheadNotification");
    // By the second notification both pools are empty, so whatever redraws in answer to it has to
    // create its composers and renderers anew.
    EXPECT_EQ(seen[1].second, 0);
    EXPECT_EQ(qmOpenGLGlobals().QM_USED_OPENGL_MEMORY.compositionMemory, 0u);
}

TEST(ComposerInput, PicturesWithoutABitmapPassAsTexturesAndNoPictureIsRefused)
{
    ASSERT_TRUE(setUpGraphics());
    const bool saved = QMQuartzComposer::isCoreImageAccelerated();
    // This asks for pictures to travel through memory. The first call below gives no bitmap, so it
    // can succeed only by using the texture instead.
    QMQuartzComposer::setCoreImageAccelerated(false);
    QTemporaryDir dir;
    const QString addRed = writeComposition(dir, "AddRed.qtz",
        kFilterHeader
            + "void main() { vec4 c = IMG_THIS_PIXEL(); gl_FragColor = vec4(c.r + 0.25, c.gba); }\n");
    Picture picture(64, 48, kLeft, kRight);
    QMQuartzComposer* composer = QMQuartzComposer::sharedComposerForSize(QSizeF(64, 48));
    ASSERT_NE(composer, nullptr);
    const Dictionary attributes;
    // One slot is filled and the other 29 are null, as in ComposerTest::run().
    std::array<const QString*, 30> p { &addRed };
    std::array<const Dictionary*, 30> a { &attributes };
    std::array<double, 30> t {};
    EXPECT_TRUE(composer->renderTexture(picture.texture, nullptr, true, p.data(), a.data(), t.data(), 30));
    EXPECT_TRUE(pixelNear(texturePixels(composer->textureName(), 64, 48), 64, 5, 5, kLeftPlusRed));
    ScopedLogCapture log;
    // With texture 0 and no bitmap there is no picture in either form. The call returns false and
    // logs the error before anything is drawn, so the pixels checked below are still those of the
    // successful call.
    EXPECT_FALSE(composer->renderTexture(0, nullptr, true, p.data(), a.data(), t.data(), 30));
    EXPECT_TRUE(log.contains("error: can't alloc NSBitmapImageRep used for QMQuartzComposer"));
    EXPECT_TRUE(pixelNear(texturePixels(composer->textureName(), 64, 48), 64, 5, 5, kLeftPlusRed))
        << "the composer's texture keeps its last contents";
    // The setting is global, so it is put back for the tests that follow.
    QMQuartzComposer::setCoreImageAccelerated(saved);
    QMQCRenderer::deallocAllRenderers();
    QMQuartzComposer::deallocAllComposers();
}
