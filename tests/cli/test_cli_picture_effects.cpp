// Pan and zoom and transitions through quillmere-cli: the middle frame of each drawn off screen and
// compared with a reference picture of its own, and the engine state at start, middle and end.
//
// Tolerance: a pixel matches when every channel is within 10 of the reference; at most 1 % of
// the pixels (the anti-aliased and filtered edges of the pictures) may differ by more.
// QM_UPDATE_REFERENCES=1 writes the pictures drawn now as the new references.
#include "document/DocumentTestSupport.h"
#include "test_cli_support.h"

#include "geometry/QMCommonMethods.h"
#include "support/ScopedTestSettings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr int kTolerance = 10;
constexpr double kStrayShare = 0.01;

const QString referenceFolder = QStringLiteral(QM_TEST_DATA_DIR "/picture-effects");

struct Difference {
    int stray = 0; // pixels beyond the tolerance
    int pixels = 0;
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size()) {
        d.stray = d.pixels = 1;
        return d;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            ++d.pixels;
            if (std::abs(qRed(p) - qRed(q)) > kTolerance || std::abs(qGreen(p) - qGreen(q)) > kTolerance
                || std::abs(qBlue(p) - qBlue(q)) > kTolerance)
                ++d.stray;
        }
    return d;
}

class CliPictureEffectsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Three pictures told apart by colour and by a mark in their upper left corners.
        const QColor colours[] = { QColor(220, 40, 40), QColor(40, 60, 220), QColor(40, 200, 60) };
        for (int i = 0; i < 3; ++i) {
            QImage picture(128, 96, QImage::Format_RGB888);
            picture.fill(colours[i]);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    picture.setPixelColor(x, y, Qt::white);
            files << dir.filePath(QStringLiteral("picture%1.png").arg(i));
            ASSERT_TRUE(picture.save(files.back()));
        }
    }

    // A project of the three pictures and one behavior item over them, frames 0 … 59, seen
    // from close by.
    QString writeProject(const char* name, const QString& className, const Dictionary& options)
    {
        const Dictionary pictures { { QStringLiteral("Type"), qint64(502) },
            { QStringLiteral("Track"), qint64(0) }, { QStringLiteral("Layer"), qint64(0) },
            { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {60, 23}}") },
            { QStringLiteral("Locked"), false },
            { QStringLiteral("MediaFilenames"), QVariant(files).toList() } };
        Dictionary file = project({ pictures, behaviorItem(className, 0, 60, 1, options) });
        file.insert(QStringLiteral("CameraPosition"), QMStringFrom3Float(0, 0, 3));
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".quillmere"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml(file));
        return path;
    }

    QImage frame(const QString& project, int frameNumber)
    {
        const QString png = dir.filePath(QStringLiteral("frame.png"));
        const clitest::Run run = clitest::cli({ "frame", project, "--frame", QString::number(frameNumber),
            "--size", "160x120", "--camera", "main", "-o", png });
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QImage(png);
    }

    QJsonArray objectsAt(const QString& project, int frameNumber)
    {
        const clitest::Run run = clitest::cli({ "state", project, "--frame", QString::number(frameNumber) });
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        const QJsonObject root = QJsonDocument::fromJson(run.out).object();
        return root.value("tracks").toArray().at(0).toObject().value("objects").toArray();
    }

    // Compares with the named reference (or writes it when asked to).
    void expectReference(const QImage& drawn, const QString& name)
    {
        const QString path = referenceFolder + QStringLiteral("/") + name + QStringLiteral(".png");
        if (qEnvironmentVariableIsSet("QM_UPDATE_REFERENCES")) {
            QDir().mkpath(referenceFolder);
            ASSERT_TRUE(drawn.save(path));
            return;
        }
        const QImage reference(path);
        ASSERT_FALSE(reference.isNull()) << "no reference picture " << path.toStdString();
        const Difference d = compare(drawn, reference);
        EXPECT_LE(d.stray, int(d.pixels * kStrayShare))
            << name.toStdString() << ": " << d.stray << " of " << d.pixels << " pixels differ";
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
    QStringList files;
};

struct EffectCase {
    const char* name;
    const char* className;
    Dictionary options;
};

std::vector<EffectCase> effectCases()
{
    const auto transition = [](int style, int direction) {
        return Dictionary { { QStringLiteral("TransitionStyle"), qint64(style) },
            { QStringLiteral("TransitionDirection"), qint64(direction) },
            { QStringLiteral("TransitionLength"), qint64(10) } };
    };
    return {
        { "crossfade", "QMBehaviorTransition", transition(0, 0) },
        { "dip-to-black", "QMBehaviorTransition", transition(1, 0) },
        { "dip-to-white", "QMBehaviorTransition", transition(2, 0) },
        { "wipe-left", "QMBehaviorTransition", transition(3, 0) },
        { "wipe-right", "QMBehaviorTransition", transition(3, 1) },
        { "wipe-up", "QMBehaviorTransition", transition(3, 2) },
        { "wipe-down", "QMBehaviorTransition", transition(3, 3) },
        { "push-left", "QMBehaviorTransition", transition(4, 0) },
        { "push-down", "QMBehaviorTransition", transition(4, 3) },
        { "card-flip", "QMBehaviorTransition", transition(5, 1) },
        { "pan-and-zoom", "QMBehaviorPanZoom",
            { { QStringLiteral("RandomFraming"), false }, { QStringLiteral("SmoothType"), qint64(0) },
                { QStringLiteral("EndCentre"), QStringLiteral("{0.25,0.25}") },
                { QStringLiteral("EndZoom"), 2.0 } } },
    };
}

} // namespace

TEST_F(CliPictureEffectsTest, MiddleFramesMatchTheirReferencePictures)
{
    for (const EffectCase& c : effectCases()) {
        const QString project = writeProject(c.name, QString::fromLatin1(c.className), c.options);
        // The change from the first picture to the second runs over frames 15 … 24; the pan over
        // 0 … 59. A card flip is edge on and a dip all one colour at the middle, so these are
        // also seen near a third of the way in.
        const QString name = QString::fromLatin1(c.name);
        const int middle = QString::fromLatin1(c.className) == QStringLiteral("QMBehaviorPanZoom") ? 30 : 20;
        expectReference(frame(project, middle), name);
        if (name == QStringLiteral("card-flip") || name.startsWith(QStringLiteral("dip-")))
            expectReference(frame(project, 18), name + QStringLiteral("-third"));
    }
}

TEST_F(CliPictureEffectsTest, EachPictureShowsInItsTurnThoughTheOthersWaitInFrontOfIt)
{
    // A deep stack (thirty pictures, each a little further back) puts the first in front; once
    // its turn is over it waits, veiled, and must hide nothing of the pictures behind it, nor may
    // a wiped picture hide the half of the one coming in.
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << files[i % 3];
    const auto projectOf = [&](int style) {
        const Dictionary pictures { { QStringLiteral("Type"), qint64(502) },
            { QStringLiteral("Track"), qint64(0) }, { QStringLiteral("Layer"), qint64(0) },
            { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {300, 23}}") },
            { QStringLiteral("Locked"), false },
            { QStringLiteral("MediaFilenames"), QVariant(many).toList() } };
        Dictionary file = project({ pictures,
            behaviorItem(QStringLiteral("QMBehaviorTransition"), 0, 300, 1,
                { { QStringLiteral("TransitionStyle"), qint64(style) },
                    { QStringLiteral("TransitionLength"), qint64(6) } }) });
        file.insert(QStringLiteral("CameraPosition"), QMStringFrom3Float(0, 0, 3));
        const QString path = dir.filePath(QStringLiteral("deep%1.quillmere").arg(style));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml(file));
        return path;
    };
    const struct {
        int style, frame;
        QPoint where;
        QColor colour;
    } cases[] = {
        { 0, 295, { 100, 70 }, QColor(40, 200, 60) }, // the last picture (a green one), alone
        { 0, 155, { 100, 70 }, QColor(40, 60, 220) }, // picture 15 (blue)
        // The pool keeps the files in name order: pictures 10 to 19 blue, 20 to 29 green.
        { 3, 200, { 110, 70 }, QColor(40, 200, 60) }, // wiping left into picture 20: its right half
        { 3, 200, { 50, 70 }, QColor(40, 60, 220) }, // and picture 19's left half
    };
    for (const auto& c : cases) {
        const QImage drawn = frame(projectOf(c.style), c.frame);
        const QColor got = drawn.pixelColor(c.where);
        EXPECT_LE(std::abs(got.red() - c.colour.red()) + std::abs(got.green() - c.colour.green())
                + std::abs(got.blue() - c.colour.blue()),
            30)
            << "frame " << c.frame << " style " << c.style << ": " << got.name().toStdString();
    }
}

TEST_F(CliPictureEffectsTest, StateAtStartMiddleAndEnd)
{
    const QString crossfade = writeProject("crossfade", QStringLiteral("QMBehaviorTransition"),
        { { QStringLiteral("TransitionLength"), qint64(10) } });
    struct Moment {
        int frame;
        bool veiled[3];
        double alpha[3];
    };
    const Moment moments[] = {
        { 0, { false, true, true }, { 1, 1, 1 } },
        { 20, { false, false, true }, { 1, 0.5, 1 } },
        { 59, { true, true, false }, { 1, 1, 1 } },
    };
    for (const Moment& m : moments) {
        const QJsonArray objects = objectsAt(crossfade, m.frame);
        ASSERT_EQ(objects.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QJsonObject o = objects[i].toObject();
            EXPECT_EQ(o.value("textureWindow").toObject().value("veiled").toBool(), m.veiled[i])
                << "frame " << m.frame << " picture " << i;
            EXPECT_NEAR(o.value("alpha").toDouble(), m.alpha[i], 1e-6)
                << "frame " << m.frame << " picture " << i;
        }
    }

    const QString pan = writeProject("pan", QStringLiteral("QMBehaviorPanZoom"),
        { { QStringLiteral("RandomFraming"), false }, { QStringLiteral("SmoothType"), qint64(0) },
            { QStringLiteral("EndCentre"), QStringLiteral("{0.25,0.25}") },
            { QStringLiteral("EndZoom"), 2.0 } });
    // Linear from the whole picture to its upper left quarter; frame 59 is the last.
    const std::pair<int, double> sizes[] = { { 0, 1.0 }, { 59, 0.5 } };
    for (const auto& [frameNumber, size] : sizes) {
        const QJsonArray objects = objectsAt(pan, frameNumber);
        ASSERT_EQ(objects.size(), 3);
        const QJsonArray window
            = objects[0].toObject().value("textureWindow").toObject().value("window").toArray();
        ASSERT_EQ(window.size(), 4);
        EXPECT_NEAR(window[0].toDouble(), 0, 1e-5) << frameNumber;
        EXPECT_NEAR(window[2].toDouble(), size, 1e-5) << frameNumber;
        EXPECT_NEAR(window[3].toDouble(), size, 1e-5) << frameNumber;
    }
    const QJsonArray middle = objectsAt(pan, 29);
    EXPECT_NEAR(
        middle[2].toObject().value("textureWindow").toObject().value("window").toArray()[2].toDouble(),
        1 - 0.5 * 29 / 59.0, 1e-5);
}

TEST_F(CliPictureEffectsTest, ResaveKeepsEveryOption)
{
    const QString project = writeProject("options", QStringLiteral("QMBehaviorTransition"),
        { { QStringLiteral("TransitionStyle"), qint64(4) },
            { QStringLiteral("TransitionDirection"), qint64(2) },
            { QStringLiteral("TransitionLength"), qint64(17) } });
    const QString again = dir.filePath(QStringLiteral("again.quillmere"));
    const clitest::Run run = clitest::cli({ "resave", project, "-o", again });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QFile file(again);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Dictionary saved = parse(file.readAll());
    const Dictionary behavior = saved.value(QStringLiteral("Items"))
                                    .toList()
                                    .at(1)
                                    .toMap()
                                    .value(QStringLiteral("Behavior"))
                                    .toMap();
    EXPECT_EQ(behavior.value(QStringLiteral("Class")).toString(), QStringLiteral("QMBehaviorTransition"));
    EXPECT_EQ(behavior.value(QStringLiteral("TransitionStyle")).toLongLong(), 4);
    EXPECT_EQ(behavior.value(QStringLiteral("TransitionDirection")).toLongLong(), 2);
    EXPECT_EQ(behavior.value(QStringLiteral("TransitionLength")).toLongLong(), 17);
}

TEST_F(CliPictureEffectsTest, TitleAndCaptionsInTheProgramsFrameMatchTheirReference)
{
    // The program itself (a graphical application without a display), where fonts are to be had.
    const Dictionary pictures { { QStringLiteral("Type"), qint64(502) },
        { QStringLiteral("Track"), qint64(0) }, { QStringLiteral("Layer"), qint64(0) },
        { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {60, 23}}") },
        { QStringLiteral("Locked"), false }, { QStringLiteral("MediaFilenames"), QVariant(files).toList() } };
    // The pictures in turn (the second alone at frame 30), a title on them and their captions.
    const Dictionary turns = behaviorItem(QStringLiteral("QMBehaviorTransition"), 0, 60, 1, {});
    const Dictionary title = behaviorItem(QStringLiteral("QMBehaviorTitle"), 0, 60, 2,
        { { QStringLiteral("Text"), QStringLiteral("Été\nمرحبا") }, { QStringLiteral("FontSize"), 0.25 },
            { QStringLiteral("Outline"), 0.06 } });
    const Dictionary caption = behaviorItem(QStringLiteral("QMBehaviorCaption"), 0, 60, 3, {});
    Dictionary file = project({ pictures, turns, title, caption });
    Dictionary track = file.value(QStringLiteral("Track 0")).toMap();
    track.insert(QStringLiteral("NumberOfLayers"), qint64(4));
    track.insert(QStringLiteral("LayerActive"), qint64(15));
    track.insert(QStringLiteral("LayerTitles"),
        QVariantList { QStringLiteral("Photos"), QStringLiteral("Turns"), QStringLiteral("Title"),
            QStringLiteral("Caption") });
    file.insert(QStringLiteral("Track 0"), track);
    file.insert(QStringLiteral("CameraPosition"), QMStringFrom3Float(0, -0.2f, 3.2f));
    const QString path = dir.filePath(QStringLiteral("titles.quillmere"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml(file));
    }
    const QString png = dir.filePath(QStringLiteral("titles.png"));
    QProcess cli;
    cli.start(QStringLiteral(QM_CLI_PATH),
        { "-q", "frame", path, "--frame", "30", "--size", "320x240", "--camera", "main", "-o", png });
    ASSERT_TRUE(cli.waitForFinished(120000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QImage drawn(png);
    ASSERT_FALSE(drawn.isNull());
    expectReference(drawn, QStringLiteral("title-and-caption"));
    // The caption (the file name, white) lies in the band below the picture.
    int light = 0;
    for (int y = 168; y < 192; ++y)
        for (int x = 110; x < 210; ++x)
            light += drawn.pixelColor(x, y).lightness() > 180;
    EXPECT_GT(light, 10);
}
