#pragma once
// A timeline pane on a real document for widget tests: recorded alerts, the real texture pools,
// a manual clock for playback, and helpers to paint the pane or one of its widgets into an image
// and to send mouse events.
#include "animation/QMBehaviorRegistry.h"
#include "document/QMBuiltInBehaviors.h"
#include "document/QMDemoProject.h"
#include "document/QMDocument.h"
#include "document/QMDocumentTexturePools.h"
#include "foundation/UndoManager.h"
#include "rendering/QMTexturePool.h"
#include "support/ManualClock.h"
#include "support/RecordingAlertPresenter.h"
#include "ui/timeline/QMLeftTimeLineViewWidget.h"
#include "ui/timeline/QMPlaybackTimer.h"
#include "ui/timeline/QMScaleViewWidget.h"
#include "ui/timeline/QMScrollView.h"
#include "ui/timeline/QMTimeLinePane.h"
#include "ui/timeline/QMTimeLineViewWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

class TimelinePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qmRegisterBuiltInBehaviors();
        QMTexturePool::setProgressPanel(nullptr);
    }

    // A set-up document with the given clock (none: the pane brings its own).
    std::unique_ptr<QMDocument> newDocument(Clock* timelineClock)
    {
        QMDocumentServices services;
        services.timeline.alertPresenter = &alerts;
        services.timeline.texturePoolProvider = &pools;
        services.timeline.clock = timelineClock;
        auto made = std::make_unique<QMDocument>(services);
        made->windowControllerDidLoadNib();
        return made;
    }

    // The demo project, saved and opened again as the window opens a file.
    void openDemo(Clock* timelineClock = nullptr)
    {
        auto built = newDocument(nullptr);
        ASSERT_TRUE(QMDemoProject::build(*built));
        const std::optional<QByteArray> bytes = built->dataRepresentationOfType(QMDocument::documentTypeName);
        ASSERT_TRUE(bytes.has_value());
        document = newDocument(timelineClock);
        ASSERT_TRUE(document->loadDataRepresentation(*bytes, QMDocument::documentTypeName));
    }

    void showPane(int width = 900, int height = 400)
    {
        pane = std::make_unique<QMTimeLinePane>(timeline());
        pane->resize(width, height);
        pane->show();
        QApplication::processEvents();
    }

    QMTimeLineController& timeline() { return document->timeLineController(); }

    // A behavior item on the first track's animation layer, added as the user adds one; its
    // undo step is closed as the event loop would close it.
    QMAnimationGroup* addBehaviorItem(const QString& className, double x, double width)
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(x, 0, width, 31));
        item->setBehavior(QMBehaviorRegistry().create(className));
        item->setTrack(0);
        item->setLayer(1);
        QMAnimationGroup* added = timeline().addAnimation(item);
        timeline().undoManager()->closeEventGroup();
        return added;
    }

    static QImage paint(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        widget.render(&image);
        return image;
    }

    static void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(&widget, &event);
    }

    RecordingAlertPresenter alerts;
    QMDocumentTexturePools pools;
    ManualClock clock;
    std::unique_ptr<QMDocument> document;
    std::unique_ptr<QMTimeLinePane> pane;
};
