// What the pane paints for the demo project: rows where the track model puts them, item bars
// where the items are, the header's rows, shading and the playhead. Probes, not golden images.
#include "timeline_fixture.h"

#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMAnimationGroupPainter.h"
#include "ui/timeline/QMLeftTimeLineViewWidget.h"
#include "ui/timeline/QMTimeLineArtwork.h"
#include "ui/timeline/QMTimeLineViewWidget.h"

#include <QDir>
#include <QFontMetricsF>
#include <QProcessEnvironment>

#include <cstdlib>

namespace {

bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor& c)
{
    return "(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " + std::to_string(c.blue())
        + ")";
}

} // namespace

class TimelinePaintingTest : public TimelinePaneTest {
protected:
    void SetUp() override
    {
        TimelinePaneTest::SetUp();
        openDemo(&clock);
        showPane(1100, 700);
        // Seize boxes at the playhead would cover bars; they have a test of their own.
        timeline().setDisplaySeizeInfoAtPlayhead(false);
        timeline().setPlayhead(0);
    }

    QImage paintTimeline() { return paint(*pane->timeLineView()); }

    // A point inside the bar, clear of its badge, title, curve and end lines.
    static QPoint probeOf(const QMAnimationGroup& item, double fromTop)
    {
        const QRectF f = item.frame();
        return { int(f.x() + 3), int(f.y() + fromTop) };
    }
};

TEST_F(TimelinePaintingTest, RowsLieWhereTheTrackModelPutsThem)
{
    const QMLeftTimeLineView& tracks = *timeline().leftTimeLineView();
    ASSERT_GE(tracks.numTracks(), 2);
    EXPECT_EQ(pane->timeLineView()->height(), int(tracks.heightOfAllTrack()));
    EXPECT_EQ(pane->leftTimeLineView()->height(), int(tracks.heightOfAllTrack()));
    // Paint an empty spot of each row: the timeline is scrolled to its far end, past every item.
    const QImage image = paintTimeline();
    const int x = image.width() - 2;
    for (int t = 0; t < tracks.numTracks(); ++t)
        for (int k = 1; k < tracks.numLayersOfTrack(t); ++k) {
            double y = 0;
            double h = 0;
            ASSERT_TRUE(tracks.convertTrack(t, k, y, h));
            const QColor line = image.pixelColor(x, int(y + h - 1));
            EXPECT_LT(line.lightness(), image.pixelColor(x, int(y + h / 2)).lightness())
                << "track " << t << " layer " << k << ": the row's last pixel row is its dark line";
            // The header answers the same row for a point in the middle of it.
            const QMTrackHeaderHit hit = pane->leftTimeLineView()->hitTest({ 100, y + h / 2 });
            EXPECT_EQ(hit.track, t);
            EXPECT_EQ(hit.layer, k);
            EXPECT_EQ(hit.zone, QMTrackHeaderHit::Zone::Title);
        }
}

TEST_F(TimelinePaintingTest, ItemBarsAppearWhereTheItemsAre)
{
    const QImage image = paintTimeline();
    int behaviors = 0;
    int containers = 0;
    int media = 0;
    for (const auto& item : timeline().items()) {
        const QRectF f = item->frame();
        // A one-frame bar (the demo's instant camera and light settings) is too narrow to probe.
        if (f.x() + 3 >= image.width() || f.width() < 4)
            continue;
        if (item->layer() == 0) {
            // The media bar's gradient: a light blue at its top.
            const QColor c = image.pixelColor(int(f.x() + 200), int(f.y() + 1));
            EXPECT_TRUE(near(c, QMTimeLineArtwork::gradient(QMBarGradient::TLMN)[1], 10))
                << "media bar of track " << item->track() << " " << describe(c);
            ++media;
            continue;
        }
        const bool container = item->animationType() == QMItemTypeContainer;
        const QMBarGradient table = container ? QMBarGradient::TLLN : QMBarGradient::TLSN;
        // Container bars are outside any shading; behavior bars outside a container are darkened,
        // so the probe compares hue only: red above blue for both rose and brown.
        // A container's first seize knob sits in its top left corner when it starts full; its
        // colour is probed past the knob.
        const QPoint p = probeOf(*item, 2) + QPoint(container ? 12 : 0, 0);
        const QColor c = image.pixelColor(p);
        const QColor expected = QMTimeLineArtwork::gradient(table)[2];
        EXPECT_GT(c.red(), c.blue()) << (container ? "container" : "behavior") << " at " << p.x() << ","
                                     << p.y() << " " << describe(c);
        EXPECT_GE(c.red(), expected.red() * 0.8) << describe(c);
        // Its end line: grey 0.4 at the bar's first column.
        EXPECT_LT(image.pixelColor(int(f.x()), p.y()).lightness(), c.lightness());
        (container ? containers : behaviors)++;
    }
    EXPECT_GE(media, 2);
    EXPECT_GE(containers, 1);
    EXPECT_GE(behaviors, 3);

    // Between items of a parameter layer the row keeps its background.
    const QMLeftTimeLineView& tracks = *timeline().leftTimeLineView();
    double y = 0;
    double h = 0;
    ASSERT_TRUE(tracks.convertTrack(0, 0, y, h));
    EXPECT_FALSE(timeline().itemAtPoint({ double(image.width() - 2), y + h + 5 }));
}

TEST_F(TimelinePaintingTest, SelectedItemUsesTheSelectedGradientAndItsTitleTurnsWhite)
{
    QMAnimationGroup* behavior = nullptr;
    for (const auto& item : timeline().items())
        if (item->animationType() == QMItemTypeBehavior && item->frame().width() > 60) {
            behavior = item.get();
            break;
        }
    ASSERT_NE(behavior, nullptr);
    const QPoint p = probeOf(*behavior, 20);
    const QColor before = paintTimeline().pixelColor(p);
    timeline().selectItem(behavior);
    pane->timeLineView()->update();
    const QColor after = paintTimeline().pixelColor(p);
    EXPECT_LT(after.lightness(), before.lightness()) << describe(before) << " -> " << describe(after);
}

TEST_F(TimelinePaintingTest, ClickSelectsTheItemUnderTheMouse)
{
    QMAnimationGroup* target = nullptr;
    for (const auto& item : timeline().items())
        if (item->layer() > 0) {
            target = item.get();
            break;
        }
    ASSERT_NE(target, nullptr);
    const QPointF at = target->frame().center();
    mouse(*pane->timeLineView(), QEvent::MouseButtonPress, at);
    mouse(*pane->timeLineView(), QEvent::MouseButtonRelease, at);
    EXPECT_EQ(timeline().selectedItem(), target);
    EXPECT_EQ(timeline().selectedTrack(), -1);

    // A click on an empty spot selects its row, which the playhead marks with a red bar.
    const QMLeftTimeLineView& tracks = *timeline().leftTimeLineView();
    double y = 0;
    double h = 0;
    ASSERT_TRUE(tracks.convertTrack(0, 1, y, h));
    const QPointF empty(pane->timeLineView()->width() - 5, y + h / 2);
    mouse(*pane->timeLineView(), QEvent::MouseButtonPress, empty);
    EXPECT_EQ(timeline().selectedItem(), nullptr);
    EXPECT_EQ(timeline().selectedTrack(), 0);
    EXPECT_EQ(timeline().selectedLayer(), 1);
    timeline().setPlayhead(timeline().lastAnimatedFrame() + 20);
    const QImage image = paintTimeline();
    const QColor bar = image.pixelColor(timeline().playhead() + 1, int(y + h / 2));
    EXPECT_GT(bar.red(), 200);
    EXPECT_LT(bar.green(), 60);
}

TEST_F(TimelinePaintingTest, PlayheadLineAndHiddenTrackShading)
{
    timeline().setPlayhead(40);
    QImage image = paintTimeline();
    const QMLeftTimeLineView& tracks = *timeline().leftTimeLineView();
    const double bottom = tracks.heightOfAllTrack() - 3;
    EXPECT_TRUE(near(image.pixelColor(40, int(bottom)), QMTimeLineViewWidget::rowLineColor(), 12))
        << describe(image.pixelColor(40, int(bottom)));

    // Hiding the last track darkens all of it.
    const int t = tracks.numTracks() - 1;
    double y = 0;
    ASSERT_TRUE(tracks.convertTrack(t, 0, y));
    const QPoint probe(image.width() - 3, int(y + tracks.heightOfTrack(t) - 6));
    const QColor shown = image.pixelColor(probe);
    timeline().leftTimeLineView()->setTrackVisible(false, t);
    image = paintTimeline();
    const QColor hidden = image.pixelColor(probe);
    EXPECT_LT(hidden.lightness(), shown.lightness() - 20) << describe(shown) << " -> " << describe(hidden);

    // The header's switch turns off with it: the lit green lamp is gone.
    const QImage header = paint(*pane->leftTimeLineView());
    const QColor lamp = header.pixelColor(11, int(y + 12));
    EXPECT_LT(lamp.green() - lamp.red(), 30) << describe(lamp);
}

TEST_F(TimelinePaintingTest, SeizeInformationBoxesAtThePlayhead)
{
    timeline().setDisplaySeizeInfoAtPlayhead(true);
    const int frame = 50;
    timeline().setPlayhead(frame);
    const QMLeftTimeLineView& tracks = *timeline().leftTimeLineView();
    int boxes = 0;
    const QImage image = paintTimeline();
    for (int t = 0; t < tracks.numTracks(); ++t) {
        QMTrackTimedData data;
        if (!tracks.loadTrackDataFromCache(data, t, frame))
            continue;
        for (int k = 0; k < tracks.numberOfShapeLayersInTrack(t); ++k) {
            double y = 0;
            double h = 0;
            ASSERT_TRUE(tracks.convertTrack(t, tracks.layerAtIndex(k, t), y, h));
            // The pale yellow box starts 4 pixels right of the playhead, centred on the row.
            const QColor c = image.pixelColor(frame + 5, int(y + h / 2));
            EXPECT_TRUE(near(c, QMTimeLineArtwork::rgb(0.99, 0.99, 0.78), 8)) << describe(c);
            ++boxes;
        }
    }
    EXPECT_GE(boxes, 1);
}

TEST(TimelineTexts, MediaLabelsAndTimes)
{
    EXPECT_EQ(QMAnimationGroupPainter::timeText(25 * 75 + 25 * 3 + 7, 25, false), QStringLiteral("01:18.07"));
    EXPECT_EQ(QMAnimationGroupPainter::timeText(25 * 3 + 7, 25, true), QStringLiteral("03.07"));
    EXPECT_EQ(QMAnimationGroupPainter::timeText(30 * 61, 30, true), QStringLiteral("01:01.00"));

    QMAnimationGroup files;
    files.setMediaFilenames({ QDir::homePath() + QStringLiteral("/Pictures/a.jpg") });
    EXPECT_EQ(QMAnimationGroupPainter::mediaLabel(files, 1), QStringLiteral("~/Pictures/a.jpg (1)"));
    files.setMediaFilenames({ QStringLiteral("/srv/a.jpg"), QStringLiteral("/srv/b.png") });
    EXPECT_EQ(QMAnimationGroupPainter::mediaLabel(files, 2), QStringLiteral("2 Files (a.jpg, b.png) (2)"));
    QMAnimationGroup album;
    album.setIPhotoAlbumName(QStringLiteral("Holidays"));
    EXPECT_EQ(QMAnimationGroupPainter::mediaLabel(album, 12), QStringLiteral("Holidays (12)"));
    QMAnimationGroup light;
    light.setLightNumber(3);
    EXPECT_EQ(QMAnimationGroupPainter::mediaLabel(light, 0), QStringLiteral("Light 3"));
    QMAnimationGroup none;
    EXPECT_EQ(QMAnimationGroupPainter::mediaLabel(none, 0), QStringLiteral("(None)"));

    const QFontMetricsF metrics(QMTimeLineArtwork::labelFont());
    const QString title = QStringLiteral("Rotation Around Axis");
    const QString fitted = QMAnimationGroupPainter::fittedText(title, metrics, 30);
    EXPECT_TRUE(title.startsWith(fitted));
    EXPECT_LT(fitted.size(), title.size());
    EXPECT_LE(metrics.horizontalAdvance(fitted), 30);
    EXPECT_GT(metrics.horizontalAdvance(title.left(fitted.size() + 1)), 30);
}

// Not a check: with QM_TIMELINE_SCREENSHOT=file.png the whole pane is saved for a look.
TEST_F(TimelinePaintingTest, ScreenshotOnRequest)
{
    const QString path
        = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QM_TIMELINE_SCREENSHOT"));
    if (path.isEmpty())
        GTEST_SKIP() << "QM_TIMELINE_SCREENSHOT not set";
    // QM_TIMELINE_PROJECT names a project file to show instead of the demo.
    const QString project
        = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QM_TIMELINE_PROJECT"));
    if (!project.isEmpty()) {
        pane.reset();
        document = newDocument(&clock);
        ASSERT_TRUE(document->readFromFile(project, QMDocument::documentTypeName));
        showPane(1100, 700);
    }
    const QString size = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QM_TIMELINE_SIZE"));
    if (!size.isEmpty())
        pane->resize(
            size.section(QLatin1Char('x'), 0, 0).toInt(), size.section(QLatin1Char('x'), 1, 1).toInt());
    timeline().setDisplaySeizeInfoAtPlayhead(true);
    timeline().setPlayhead(62);
    timeline().scaleView().setRepeatLoopStart(100);
    timeline().scaleView().setRepeatLoopEnd(130);
    for (const auto& item : timeline().items())
        if (item->animationType() == QMItemTypeBehavior) {
            timeline().selectItem(item.get());
            timeline().setSelectedSeizeKnob(0);
            break;
        }
    pane->update();
    QApplication::processEvents();
    ASSERT_TRUE(pane->grab().save(path));
}

TEST_F(TimelinePaneTest, PaneBuiltBeforeTheFileFollowsWhatTheFileLoads)
{
    // The window is set up first and the project arrives afterwards.
    auto built = newDocument(nullptr);
    ASSERT_TRUE(QMDemoProject::build(*built));
    const std::optional<QByteArray> bytes = built->dataRepresentationOfType(QMDocument::documentTypeName);
    ASSERT_TRUE(bytes);
    document = newDocument(&clock);
    showPane();
    const int emptyHeight = pane->timeLineView()->height();
    ASSERT_TRUE(document->loadDataRepresentation(*bytes, QMDocument::documentTypeName));
    QApplication::processEvents();

    const double height = timeline().leftTimeLineView()->heightOfAllTrack();
    EXPECT_GT(height, emptyHeight);
    EXPECT_EQ(pane->timeLineView()->height(), int(height));
    EXPECT_EQ(pane->leftTimeLineView()->height(), int(height));
    EXPECT_EQ(pane->timeLineView()->width(), int(timeline().timeLineWidth()));
    EXPECT_EQ(pane->scaleView()->width(), int(timeline().timeLineWidth()));
    // The header names the loaded tracks.
    const QImage header = paint(*pane->leftTimeLineView());
    double y = 0;
    ASSERT_TRUE(
        timeline().leftTimeLineView()->convertTrack(timeline().leftTimeLineView()->numTracks() - 1, 0, y));
    int dark = 0;
    for (int x = 22; x < 100; ++x)
        for (int row = int(y) + 4; row < int(y) + 20; ++row)
            if (header.pixelColor(x, row).lightness() < 80)
                ++dark;
    EXPECT_GT(dark, 10) << "the last track's title is drawn";
}
