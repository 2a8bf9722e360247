// The pane on a project opened the way the desktop program opens one: a file written by the
// demo command, read through the session, shown at the session document's frame rate.
#include "document/QMDemoProject.h"
#include "document/QMSession.h"
#include "support/RecordingAlertPresenter.h"
#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMPlaybackTimer.h"
#include "ui/timeline/QMScaleViewWidget.h"
#include "ui/timeline/QMTimeLinePane.h"
#include "ui/timeline/QMTimeLineViewWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

TEST(TimelineSessionTest, OpenedDemoShowsItsItemsAndRulesSecondsAtItsFrameRate)
{
    RecordingAlertPresenter alerts;
    QMSession session(alerts);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.quillmere"));
    {
        std::unique_ptr<QMSessionDocument> made = session.newDocument();
        ASSERT_TRUE(QMDemoProject::build(made->document()));
        ASSERT_TRUE(made->document().writeToFile(path, QMDocument::documentTypeName));
    }

    QMSessionDocument::Options options;
    options.framesPerSecond = 30;
    QString error;
    std::unique_ptr<QMSessionDocument> opened = session.openDocument(path, options, error);
    ASSERT_TRUE(opened) << error.toStdString();
    QMTimeLineController& timeline = opened->timeLineController();
    ASSERT_EQ(timeline.framesPerSecond(), 30);

    auto pane = std::make_unique<QMTimeLinePane>(timeline);
    pane->resize(900, 400);
    pane->show();
    QApplication::processEvents();
    ASSERT_NE(pane->playbackTimer()->clock(), nullptr) << "a session document without a clock still plays";

    // Every item's bar covers its rectangle: the pixel at its middle is not the row background.
    QImage image(pane->timeLineView()->size(), QImage::Format_ARGB32);
    pane->timeLineView()->render(&image);
    int bars = 0;
    for (const auto& item : timeline.items()) {
        const QPointF centre = item->frame().center();
        if (centre.x() >= image.width())
            continue;
        EXPECT_NE(image.pixelColor(centre.toPoint()), QMTimeLineViewWidget::backgroundColor())
            << "item on track " << item->track() << " layer " << item->layer();
        ++bars;
    }
    EXPECT_GT(bars, 10);

    // At 30 frames per second, frame 30 is a whole second (tall tick) and frame 25 is not.
    timeline.setPlayhead(100);
    QImage ruler(pane->scaleView()->size(), QImage::Format_ARGB32);
    pane->scaleView()->render(&ruler);
    EXPECT_LT(ruler.pixelColor(30, 6).lightness(), 130);
    EXPECT_GT(ruler.pixelColor(25, 6).lightness(), 150);
    EXPECT_LT(ruler.pixelColor(25, 9).lightness(), 130);
    pane.reset();
}
