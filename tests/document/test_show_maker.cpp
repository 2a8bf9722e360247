// A show in one step: the styles' arithmetic, when each photo comes (on the music's beats), and
// every shipped style making a project that loads, plays, saves and reloads as it was made.
#include "ShowMakerTestSupport.h"

#include "document/QMShowMaker.h"
#include "document/QMStyleExpression.h"
#include "media/QMResources.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <map>

namespace {

// An expression and the number it has to give.
struct ExpressionCase {
    const char* text;
    double value;
};

// The table fixes the rules that styles rely on: precedence, unary minus, comparisons that give 1
// or 0, and cosines taken in degrees.
TEST(StyleExpression, ArithmeticFunctionsAndNamedValues)
{
    const QMStyleExpression::Variables vars { { QStringLiteral("n"), 10 }, { QStringLiteral("i"), 3 } };
    // A function's body sees its argument as k and may call other functions. For px(i) with i = 3
    // that is mod(3, 4) * 2.5 + twice(3) = 7.5 + 6 = 13.5.
    const QMStyleExpression::Functions functions { { QStringLiteral("twice"), QStringLiteral("2 * k") },
        { QStringLiteral("px"), QStringLiteral("mod(k, 4) * 2.5 + twice(k)") } };
    // Two results are easily got wrong: mod takes the sign of the divisor, so mod(-1, 4) is 3 and
    // not -1, and round(2.5) goes up to 3, which makes the sum 3 + 1 + 3 = 7.
    const ExpressionCase cases[] = {
        { "1 + 2 * 3", 7 },
        { "(1 + 2) * 3", 9 },
        { "-i + -(-2)", -1 },
        { "n / 4", 2.5 },
        { "mod(-1, 4)", 3 },
        { "floor(7 / 2) + ceil(0.1) + round(2.5)", 7 },
        { "if(i > 2, 10, 20) + if(i == 2, 1, 0)", 10 },
        { "min(n, i) + max(n, i) + abs(-1)", 14 },
        { "sqrt(16) + pow(2, 3)", 12 },
        { "cos(180)", -1 },
        { "px(i)", 13.5 },
        { "1e3 * 2", 2000 },
        { "i <= 3", 1 },
        { "i != 3", 0 },
    };
    for (const ExpressionCase& c : cases) {
        QString error;
        const std::optional<double> value
            = QMStyleExpression::evaluate(QString::fromLatin1(c.text), vars, functions, &error);
        ASSERT_TRUE(value) << c.text << ": " << error.toStdString();
        EXPECT_NEAR(*value, c.value, 1e-9) << c.text;
    }
}

// A style's text can hold mistakes or run away, so evaluation has to end with a reason and no
// value. Recursion, nesting and sheer amount of work are stopped by separate limits, and each has
// its case here.
TEST(StyleExpression, MistakesAreRefusedWithTheirReason)
{
    // f calls itself for ever; a calls b eight times, b c, c d and d e, each eight times: e's sixty
    // terms 4,096 times over.
    const auto eightTimes = [](const char* name) {
        QStringList calls;
        for (int i = 0; i < 8; ++i)
            calls << QStringLiteral("%1(k)").arg(QLatin1String(name));
        return calls.join(QStringLiteral(" + "));
    };
    // The chain from a to e is only five calls deep, so a limit on depth does not catch it. Its
    // 4,096 calls of e with 60 terms make 245,760 terms, which takes a limit on work.
    const QMStyleExpression::Functions loop { { QStringLiteral("f"), QStringLiteral("f(k) + 1") },
        { QStringLiteral("a"), eightTimes("b") }, { QStringLiteral("b"), eightTimes("c") },
        { QStringLiteral("c"), eightTimes("d") }, { QStringLiteral("d"), eightTimes("e") },
        { QStringLiteral("e"), QStringList(60, QStringLiteral("k")).join(QStringLiteral(" + ")) } };
    // The reasons are fragments looked for inside the message, so the wording around them may
    // change. pow(10, 400) is beyond what a double can hold and becomes infinite, which is refused
    // as a result.
    const std::pair<const char*, const char*> cases[] = {
        { "1 +", "ends too soon" },
        { "(1 + 2", "\")\" is missing" },
        { "width * 2", "unknown name \"width\"" },
        { "nothing(1)", "unknown function \"nothing\"" },
        { "1 / 0", "division by zero" },
        { "mod(1, 0)", "mod by zero" },
        { "min(1)", "min takes 2 argument(s)" },
        { "2 $ 3", "unexpected" },
        { "f(1)", "calls itself too deeply" },
        { "pow(10, 400)", "not a finite number" },
        { "a(1)", "takes too much work" },
        { "(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
          "(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
          "((((((1",
            "nest too deeply" },
    };
    for (const auto& [text, reason] : cases) {
        QString error;
        // No variables are passed, which is what makes width an unknown name.
        EXPECT_FALSE(QMStyleExpression::evaluate(QString::fromLatin1(text), {}, loop, &error)) << text;
        EXPECT_TRUE(error.contains(QString::fromLatin1(reason))) << text << ": " << error.toStdString();
    }
}

// Text around a value keeps the result a text, while a text that is one expression and blanks
// becomes a number, so that an option can receive a real number.
TEST(StyleExpression, TextsTakeTheirValuesAndAWholeExpressionIsANumber)
{
    const QMStyleExpression::Variables vars { { QStringLiteral("a"), 1.5 }, { QStringLiteral("b"), -2 } };
    // Braces without a dollar sign are plain text and stay. Values put into a text get six
    // decimals, so b * 2 = -4 becomes -4.000000, while the literal 0 is left as written.
    const auto text = QMStyleExpression::expand(QStringLiteral("{${a},${b * 2},0}"), vars);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->isNumber);
    EXPECT_EQ(text->text, QStringLiteral("{1.500000,-4.000000,0}"));
    const auto number = QMStyleExpression::expand(QStringLiteral(" ${a + 1} "), vars);
    ASSERT_TRUE(number);
    EXPECT_TRUE(number->isNumber);
    // 1.5 + 1 is exact in binary, so no tolerance is needed.
    EXPECT_EQ(number->number, 2.5);
    // The one closing brace ends the expression, which then reads a,0 and is none. The whole text
    // is refused, not half expanded.
    EXPECT_FALSE(QMStyleExpression::expand(QStringLiteral("{${a,0}"), vars));
}

// Runs the real detector over a made click track, so the beats are found and not given, and tests
// allow for small errors. The 48000 must be the rate the samples were made at; with another rate
// the tempo would be off by the same factor.
QMBeats clickBeats(double bpm, double seconds, double first)
{
    const std::vector<float> music = clicktrack::samples(bpm, seconds, first);
    return QMBeatDetector::analyseSamples(music.data(), music.size(), 48000);
}

// The frames of the beats nearest to a frame, in frames.
int distanceToBeat(const QMShowTiming& timing, int frame)
{
    // With no beats this large value is returned, so a check for distance 0 fails instead of
    // passing on an empty list.
    int best = 1 << 30;
    for (int beat : timing.beatFrames)
        best = std::min(best, std::abs(beat - frame));
    return best;
}

// Two seconds at 25 frames make 50 frames a photo, 150 for three. When no seconds are asked for,
// the last argument, the style's own seconds, is used: 4 s at 30 frames make 120.
TEST(ShowTiming, WithoutMusicThePhotosShareTheTimeEvenly)
{
    const QMShowTiming asked = QMShowMaker::timing(3, 2, 25, nullptr, 4);
    EXPECT_EQ(asked.starts, (std::vector<int> { 0, 50, 100 }));
    EXPECT_EQ(asked.totalFrames, 150);
    const QMShowTiming own = QMShowMaker::timing(2, 0, 30, nullptr, 4);
    EXPECT_EQ(own.starts, (std::vector<int> { 0, 120 }));
    EXPECT_EQ(own.totalFrames, 240);
    EXPECT_TRUE(QMShowMaker::timing(0, 2, 25, nullptr, 4).starts.empty());
}

TEST(ShowTiming, AskedSecondsChangeEveryOneTwoOrFourBeatsOnTheBeat)
{
    const QMBeats beats = clickBeats(120, 30, 0.25);
    ASSERT_NEAR(beats.tempo, 120, 2);
    // At 120 beats a minute a beat lasts 0.5 s, and the asked time goes to the nearest of 1, 2 or
    // 4 beats: 0.9 s is 1.8 beats and gives 2, 1.2 s is 2.4 and gives 2 as well, and 6 s would be
    // 12 beats but stays at 4.
    const std::pair<double, int> cases[] = { { 0.5, 1 }, { 0.9, 2 }, { 1.2, 2 }, { 2, 4 }, { 6, 4 } };
    for (const auto& [seconds, every] : cases) {
        const QMShowTiming timing = QMShowMaker::timing(12, seconds, 25, &beats, 4);
        EXPECT_EQ(timing.beatsPerPhoto, every) << seconds << " s";
        ASSERT_EQ(timing.starts.size(), 12u);
        // The first photo does not wait for a beat, so counting starts at the second. With four
        // beats a photo, photo 1 starts on beatFrames[3], the fourth beat, and photo 2 on
        // beatFrames[7].
        for (std::size_t j = 1; j < timing.starts.size(); ++j)
            EXPECT_EQ(timing.starts[j], timing.beatFrames[j * std::size_t(every) - 1]) << "photo " << j;
        EXPECT_GT(timing.totalFrames, timing.starts.back());
    }
    // Past the music's last beat the grid goes on at its tempo.
    const QMShowTiming longer = QMShowMaker::timing(30, 2, 25, &beats, 4);
    EXPECT_NEAR(longer.starts.back() - longer.starts[longer.starts.size() - 2], 4 * 12.5, 1);
}

TEST(ShowTiming, FittingTheMusicSpreadsThePhotosOverItsBeats)
{
    const QMBeats beats = clickBeats(120, 30, 0.25);
    const QMShowTiming timing = QMShowMaker::timing(10, 0, 25, &beats, 4);
    EXPECT_EQ(timing.totalFrames, 750);
    for (std::size_t j = 1; j < timing.starts.size(); ++j) {
        EXPECT_LE(distanceToBeat(timing, timing.starts[j]), 0) << "photo " << j;
        // An even share is 750 / 10 = 75 frames. Moving a start to its nearest beat shifts it by
        // at most half a beat, 6.25 frames, so two neighbors can differ from 75 by 12.5, rounded
        // up to 13.
        EXPECT_NEAR(timing.starts[j] - timing.starts[j - 1], 75, 13) << "photo " << j;
    }
    // More photos than beats: the time is shared evenly instead.
    const QMShowTiming crowded = QMShowMaker::timing(200, 0, 25, &beats, 4);
    EXPECT_EQ(crowded.starts.size(), 200u);
    EXPECT_TRUE(std::is_sorted(crowded.starts.begin(), crowded.starts.end()));
    EXPECT_EQ(crowded.totalFrames, 750);
}

class ShowMakerTest : public ShowMakerTestBase {
protected:
    // Rows (track, layer) whose items overlap, as text.
    static QStringList overlaps(const Dictionary& project)
    {
        std::map<std::pair<qint64, qint64>, std::vector<std::pair<double, double>>> rows;
        static const QRegularExpression numbers(QStringLiteral("-?[0-9.]+"));
        for (const QVariant& entry : project.value(QStringLiteral("Items")).toList()) {
            const QVariantMap item = entry.toMap();
            auto it = numbers.globalMatch(item.value(QStringLiteral("Frame")).toString());
            std::vector<double> r;
            while (it.hasNext())
                r.push_back(it.next().captured().toDouble());
            // In "{{50, 0}, {100, 23}}" the numbers are 50, 0, 100 and 23, so r[0] is the start,
            // r[2] the width, and the span runs from 50 to 150.
            rows[{ item.value(QStringLiteral("Track")).toLongLong(),
                     item.value(QStringLiteral("Layer")).toLongLong() }]
                .emplace_back(r[0], r[0] + r[2]);
        }
        QStringList found;
        for (auto& [row, spans] : rows) {
            // Once sorted by start, comparing neighbors is enough: if two spans overlap, the
            // earlier one also overlaps the span right after it.
            std::sort(spans.begin(), spans.end());
            for (std::size_t k = 1; k < spans.size(); ++k)
                if (spans[k].first < spans[k - 1].second)
                    found << QStringLiteral("track %1 layer %2 at %3")
                                 .arg(row.first)
                                 .arg(row.second)
                                 .arg(spans[k].first);
        }
        return found;
    }
};

// Each style goes the whole way: made from the same photos and music, checked for overlaps,
// opened, played at one frame per photo, saved, and opened and saved once more. An item changed by
// loading or saving shows as a difference from what was made.
TEST_F(ShowMakerTest, EveryStyleMakesAProjectThatLoadsPlaysSavesAndReloadsAsMade)
{
    QStringList errors;
    const std::vector<QMShowStyle> styles = QMShowStyle::available(&errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(styles.size(), 4u);
    // The beats depend on the music alone, so they are detected once and shared by all styles.
    const std::optional<QMBeats> beats = QMShowMaker::beatsOf(music);
    ASSERT_TRUE(beats);
    for (const QMShowStyle& style : styles) {
        SCOPED_TRACE(style.identifier.toStdString());
        EXPECT_FALSE(style.description.isEmpty());
        QMShowRequest request;
        request.photos = photos;
        request.music = music;
        request.secondsPerPhoto = 2;
        QString error;
        const std::optional<Dictionary> made = QMShowMaker::project(request, style, &*beats, &error);
        ASSERT_TRUE(made) << error.toStdString();
        EXPECT_TRUE(overlaps(*made).isEmpty()) << overlaps(*made).join(QStringLiteral(", ")).toStdString();

        bool loaded = false;
        std::unique_ptr<QMDocument> document = open(xml(*made), &loaded);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(alerts.alerts().empty());
        QMTimeLineController& timeline = document->timeLineController();
        // An equal count shows that loading neither dropped an item nor added one.
        EXPECT_EQ(timeline.items().size(), std::size_t(made->value(QStringLiteral("Items")).toList().size()));
        // Playing: every photo is shown at some frame, and the camera never leaves the scene.
        const QMShowTiming timing
            = QMShowMaker::timing(int(photos.size()), 2, 25, &*beats, style.secondsPerPhoto);
        for (std::size_t p = 0; p < std::size_t(photos.size()); ++p) {
            // The middle of the photo's time, between its start and its end.
            timeline.setPlayhead((timing.startOf(p) + timing.endOf(p)) / 2);
            const QMCameraType camera = document->openGLView().currentCamera();
            EXPECT_TRUE(std::isfinite(camera.x) && std::isfinite(camera.y) && std::isfinite(camera.z));
            EXPECT_LT(std::abs(camera.z), 60) << "photo " << p;
        }
        const Dictionary resaved = saved(*document);
        // Compared key by key and not as whole dictionaries, so entries that only a save writes do
        // not count as differences.
        for (const char* key : { "Items", "Track 0", "Track 1", "Track 2", "NumberOfTracks", "TextureSize",
                 "MarkOut", "MovieExportSize", "SoundtrackFiles" })
            EXPECT_EQ(resaved.value(QString::fromLatin1(key)), made->value(QString::fromLatin1(key))) << key;
        std::unique_ptr<QMDocument> again = open(xml(resaved), &loaded);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(saved(*again).value(QStringLiteral("Items")), made->value(QStringLiteral("Items")));
    }
}

TEST_F(ShowMakerTest, TheChangesOfPhotoFallOnTheDetectedBeats)
{
    const std::optional<QMShowStyle> style = QMShowStyle::named(QStringLiteral("wall-gallery"));
    ASSERT_TRUE(style);
    const std::optional<QMBeats> beats = QMShowMaker::beatsOf(music);
    ASSERT_TRUE(beats);
    // Zero spreads the photos over the music; the other two ask for a length that is then fitted
    // to beats.
    for (double seconds : { 0.0, 1.0, 2.0 }) {
        QMShowRequest request;
        request.photos = photos;
        request.music = music;
        request.secondsPerPhoto = seconds;
        const QMShowTiming timing = QMShowMaker::timing(int(photos.size()), seconds, 25, &*beats, 3);
        const std::optional<Dictionary> made = QMShowMaker::project(request, *style, &*beats);
        ASSERT_TRUE(made);
        // The camera's walk to each photo starts on its change, the change on a beat; a beat is
        // on a click within a frame.
        QList<int> walks;
        for (const QVariant& entry : made->value(QStringLiteral("Items")).toList()) {
            const QVariantMap item = entry.toMap();
            // The camera's items of this style are those on track 1, layer 1. From a Frame such as
            // "{{50, 0}, {100, 23}}" the two opening braces are cut and the text up to the first
            // comma, 50, is the start. A start with a fraction would not convert and would come
            // out as 0.
            if (item.value(QStringLiteral("Track")).toInt() == 1
                && item.value(QStringLiteral("Layer")).toInt() == 1)
                walks << QStringView(item.value(QStringLiteral("Frame")).toString())
                             .mid(2)
                             .toString()
                             .section(QLatin1Char(','), 0, 0)
                             .toInt();
        }
        for (std::size_t j = 1; j < timing.starts.size(); ++j) {
            EXPECT_TRUE(walks.contains(timing.starts[j])) << "photo " << j << " at " << timing.starts[j];
            EXPECT_EQ(distanceToBeat(timing, timing.starts[j]), 0) << "photo " << j;
            // The clicks come every 0.5 s from 0.25 s on, and this finds the one nearest to the
            // start. Frame 56 is at 2.24 s, its click at 2.25 s or frame 56.25, so it is off by a
            // quarter of a frame. The music must keep that tempo and first click.
            const double click = (std::round((timing.starts[j] / 25.0 - 0.25) / 0.5)) * 0.5 + 0.25;
            EXPECT_LE(std::abs(timing.starts[j] - click * 25), 1.0) << "photo " << j;
        }
    }
}

TEST_F(ShowMakerTest, TheSlideshowsDissolvesAndPansTurnOnTheBeats)
{
    const std::optional<QMBeats> beats = QMShowMaker::beatsOf(music);
    QMShowRequest request;
    request.photos = photos;
    request.music = music;
    request.secondsPerPhoto = 1;
    const std::optional<Dictionary> made
        = QMShowMaker::project(request, *QMShowStyle::named(QStringLiteral("classic-slideshow")), &*beats);
    ASSERT_TRUE(made);
    const QMShowTiming timing = QMShowMaker::timing(int(photos.size()), 1, 25, &*beats, 4);
    // The turns are the starts without the first, as nothing changes into the first photo.
    QVariantList expected;
    for (std::size_t j = 1; j < timing.starts.size(); ++j)
        expected.append(qint64(timing.starts[j]));
    int turning = 0;
    for (const QVariant& entry : made->value(QStringLiteral("Items")).toList()) {
        const QVariantMap behavior = entry.toMap().value(QStringLiteral("Behavior")).toMap();
        const QString name = behavior.value(QStringLiteral("Class")).toString();
        if (name != QLatin1String("QMBehaviorTransition") && name != QLatin1String("QMBehaviorPanZoom"))
            continue;
        ++turning;
        EXPECT_EQ(behavior.value(QStringLiteral("TurnStarts")).toList(), expected) << name.toStdString();
    }
    // Without this count the test would pass if the style had neither behavior and the loop
    // compared nothing.
    EXPECT_EQ(turning, 2);
}

// Four files are written: one good, two refused while the styles are read, and one that reads well
// but names a behavior that does not exist, which is noticed only when a project is made from it.
TEST_F(ShowMakerTest, AUsersStyleIsFoundAndABrokenOneIsReportedNotUsed)
{
    const QString folder = dir.filePath(QStringLiteral("data/Quillmere/Styles"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The assertion returns from this lambda only; the test goes on, and a file that was not
    // written shows in the checks further down.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(QStringLiteral("mine.json"),
        R"({"Name": "My Line", "Description": "A row.", "Layers": [{"Title": "Row"}],
            "Items": [{"Layer": 1, "Class": "QMBehaviorLineup", "Span": "show", "Options": {"Distance": "${n / 2}"}}]})");
    write(QStringLiteral("broken.json"), "{ \"Name\": ");
    write(QStringLiteral("wrong.json"),
        R"({"Layers": [{"Title": "A"}], "Items": [{"Layer": 3, "Class": "QMBehaviorWall", "Span": "show"}]})");
    write(QStringLiteral("unknown.json"),
        R"({"Layers": [{"Title": "A"}], "Items": [{"Layer": 1, "Class": "QMBehaviorNonesuch", "Span": "photo"}]})");
    QStringList errors;
    const std::vector<QMShowStyle> styles = QMShowStyle::available(&errors);
    // Two and not three: the unknown class in unknown.json is not reported at this stage.
    ASSERT_EQ(errors.size(), 2) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.join(QLatin1Char(' ')).contains(QStringLiteral("not JSON")));
    EXPECT_TRUE(errors.join(QLatin1Char(' ')).contains(QStringLiteral("on layer 3")));

    const std::optional<QMShowStyle> mine = QMShowStyle::named(QStringLiteral("My Line"));
    ASSERT_TRUE(mine);
    QMShowRequest request;
    // Four photos make n = 4, so the style's "n / 2" has to arrive in the project as the number 2.
    request.photos = photos.mid(0, 4);
    const std::optional<Dictionary> made = QMShowMaker::project(request, *mine, nullptr);
    ASSERT_TRUE(made);
    // The behavior follows the photos in the list, so the last item is the line-up.
    const QVariantMap lineup = made->value(QStringLiteral("Items")).toList().last().toMap();
    EXPECT_EQ(
        lineup.value(QStringLiteral("Behavior")).toMap().value(QStringLiteral("Distance")).toDouble(), 2.0);

    QString error;
    // This style has no Name, so it is found by its file's name.
    EXPECT_FALSE(
        QMShowMaker::project(request, *QMShowStyle::named(QStringLiteral("unknown")), nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("QMBehaviorNonesuch"))) << error.toStdString();
    request.photos.clear();
    EXPECT_FALSE(QMShowMaker::project(request, *mine, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no photos"))) << error.toStdString();
}

} // namespace

namespace {

// The show brings both items and a soundtrack, so the single step has to cover the two together:
// one undo leads back to the empty document, and one redo to the full show.
TEST_F(ShowMakerTest, AMadeShowIsOneUndoStepInTheDocument)
{
    std::unique_ptr<QMDocument> document = newDocument();
    const Dictionary empty = saved(*document);
    QMShowRequest request;
    request.photos = photos.mid(0, 5);
    request.music = music;
    const std::optional<QMBeats> beats = QMShowMaker::beatsOf(music);
    const std::optional<Dictionary> show
        = QMShowMaker::project(request, *QMShowStyle::named(QStringLiteral("flying-stack")), &*beats);
    ASSERT_TRUE(show);
    ASSERT_TRUE(QMShowMaker::applyToDocument(*document, *show));
    const Dictionary made = saved(*document);
    EXPECT_EQ(made.value(QStringLiteral("Items")), show->value(QStringLiteral("Items")));
    // The document holds the absolute path, so the expected value is made absolute as well.
    EXPECT_EQ(document->soundtrack().files, QStringList { QFileInfo(music).absoluteFilePath() });
    ASSERT_TRUE(document->undoManager().canUndo());
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Make Show"));

    document->undoManager().undo();
    EXPECT_EQ(saved(*document), empty);
    EXPECT_TRUE(document->soundtrack().isEmpty());
    // Nothing is left to undo after one step, so applying the show recorded no second one.
    EXPECT_FALSE(document->undoManager().canUndo());
    document->undoManager().redo();
    EXPECT_EQ(saved(*document), made);
}

} // namespace
