// The library's preview view under a real X server (skipped on "offscreen"): nothing drawn
// before an entry is chosen, the eight demo photos drawn through the scene renderer while its 25
// frames play, and the last frame kept once the preview stops.
#include "document/QMBehaviorPreview.h"
#include "document/QMSession.h"
#include "rendering/QMStderrProgressPanel.h"
#include "support/ManualClock.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"
#include "timeline/QMTimeLineController.h"
#include "ui/library/QMBehaviorLibraryPane.h"
#include "ui/library/QMOutlineView.h"
#include "ui/scene/QMOpenGLViewWidget.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

// Pixels that differ from the corner's (the clear colour), and the distinct colours among them.
struct Drawn {
    int pixels = 0;
    size_t colours = 0;
};

// The top-left pixel is taken as the background, so the count holds only while nothing is drawn in
// that corner. An image of one flat colour gives 0 pixels and 0 colours.
Drawn drawnPixels(const QImage& image)
{
    const QRgb clear = image.pixel(0, 0);
    Drawn drawn;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != clear) {
                ++drawn.pixels;
                // The mask drops alpha and the low four bits of each channel, so close shades
                // count as one: 0x123456 and 0x1F3A5C both become 0x103050.
                colours.insert(image.pixel(x, y) & 0xF0F0F0);
            }
    drawn.colours = colours.size();
    return drawn;
}

TEST(LibraryPreviewGL, DrawsTheDemoPhotosForItsFramesThenKeepsTheLast)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    ScopedTestSettings settings;
    RecordingAlertPresenter alerts;
    QMStderrProgressPanel progress;
    QMSession session(alerts, &progress);
    if (!session.setUpGraphics())
        GTEST_SKIP() << "no OpenGL";
    std::unique_ptr<QMSessionDocument> document = session.newDocument();
    QMDocument& doc = document->document();
    ManualClock clock;
    // The preview is given a clock that moves only when the test advances it, and a function that
    // makes behaviors in this document. That function holds a reference to the document, which
    // therefore has to outlive the preview.
    QMBehaviorPreview preview(*doc.timeLineController().leftTimeLineView(), document->texturePools(), clock,
        [&doc](const QString& className) { return doc.newBehaviorOfClassName(className); });
    {
        // The pane holds a pointer to the preview, so the inner block destroys it first, while the
        // preview, the document and the session still exist.
        QMBehaviorLibraryPane pane(doc.animationsDict(), &preview);
        pane.resize(270, 600);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        QMOpenGLViewWidget* view = pane.previewView();
        ASSERT_NE(view, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(drawnPixels(view->grabFramebuffer()).pixels, 0) << "no entry, no pictures";

        const QList<QTreeWidgetItem*> found
            = pane.outline()->findItems("Gravity", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        QMOutlineView* outline = pane.outline();
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the outline itself.
        QTest::mouseClick(
            outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(found.front()).center());
        ASSERT_TRUE(preview.isRunning());
        const qint64 framesBefore = view->framesDrawn();
        // Events are processed after each step so that the view can repaint before the clock moves
        // on. Playheads count from 0, so 25 steps end on 24.
        for (int frame = 0; frame < QMBehaviorPreview::previewFrames; ++frame) {
            clock.advance(QMBehaviorPreview::frameInterval);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(preview.behaviorPreviewPlayhead(), QMBehaviorPreview::previewFrames - 1);
        // Only an increase is asked for, because several update requests may be merged into one
        // repaint.
        EXPECT_GT(view->framesDrawn(), framesBefore);
        const QImage last = view->grabFramebuffer();
        const Drawn drawn = drawnPixels(last);
        EXPECT_GT(drawn.pixels, last.width() * last.height() / 100) << "the photos cover part of the view";
        EXPECT_GT(drawn.colours, 50u) << "photographs, not flat shapes";

        // The step after the last frame ends the run. The further second shows that nothing clears
        // or redraws the picture later, since the two grabs must be equal pixel for pixel.
        clock.advance(QMBehaviorPreview::frameInterval);
        EXPECT_FALSE(preview.isRunning());
        clock.advance(1.0);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->grabFramebuffer(), last) << "the last frame stays on screen";
        const QString shots = qEnvironmentVariable("QM_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            EXPECT_TRUE(pane.grab().save(shots + "/library-preview.png"));
        }
    }
}

} // namespace
