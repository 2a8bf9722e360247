// The shared start-up: two sessions and their documents in one process keep their notification
// centers, pools and progress panels apart; a behavior's option change, from its own panel or
// the inspector, reaches its own document's timeline only, and the next frame shows it; application-wide
// notifications reach every document.
#include "DocumentTestSupport.h"
#include "animation/QMOpenGLObject.h"
#include "animation/behaviors/QMBehaviorMoveTo.h"
#include "document/QMInspectorController.h"
#include "document/QMSession.h"
#include "rendering/QMProgressPanel.h"
#include "show/QMLeftTimeLineView.h"
#include "support/ScopedTestSettings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Keeps the titles it is given and drops the rest. It answers false to cancelled(), so a load that
// asks runs on to its end, and the titles afterwards tell which session's panel the load reported
// to.
class RecordingPanel : public QMProgressPanel {
public:
    void begin(const QString& title) override { titles.push_back(title); }
    void progress(int, int) override { }
    bool cancelled() override { return false; }
    void end() override { }
    QStringList titles;
};

// Tests open the same project file twice, so the two documents start out equal and a later
// difference between them comes from the change made to one.
class SessionTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Three demo photos and a move to a point over frames 0 to 39.
        QFile file(projectPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it leaves scope at the end of SetUp, before a test
        // body opens the project.
        file.write(xml(project({ demoItem(3), behaviorItem(QStringLiteral("QMBehaviorMoveTo"), 0, 40) })));
    }

    QString projectPath() const { return dir.filePath(QStringLiteral("move.quillmere")); }

    // Hides the open() that other fixtures use on project bytes. A failure is recorded with its
    // reason but does not stop the test: the result is then null, so callers assert on it before
    // they dereference it.
    std::unique_ptr<QMSessionDocument> open(QMSession& session)
    {
        QString error;
        auto document = session.openDocument(projectPath(), {}, error);
        EXPECT_TRUE(document) << error.toStdString();
        return document;
    }

    // Takes the first item with such a behavior. The cast gives null for an item without a
    // behavior or with another kind, so the photos are passed over. The caller does not own the
    // result, and gets null if there is none.
    static QMBehaviorMoveTo* moveTo(QMSessionDocument& document)
    {
        for (const auto& item : document.timeLineController().items())
            if (auto* behavior = dynamic_cast<QMBehaviorMoveTo*>(item->behavior()))
                return behavior;
        return nullptr;
    }

    // Reads the position as the last drawn frame left it; it does not move the playhead itself. A
    // track without objects gives the zero vector, which fails the checks for a point near 1
    // instead of reading from an empty list.
    static QMVector firstObjectPosition(QMSessionDocument& document)
    {
        const QMOpenGLObjectList& objects
            = document.timeLineController().leftTimeLineView()->openGLObjectsOfTrack(0);
        QMVector position {};
        if (!objects.empty())
            objects.front()->getPosition(position);
        return position;
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
};

TEST_F(SessionTest, TwoSessionsKeepTheirCentersPoolsAndPanelsApart)
{
    RecordingAlertPresenter alertsA;
    RecordingAlertPresenter alertsB;
    RecordingPanel panelA;
    RecordingPanel panelB;
    // Presenters and panels are declared before the sessions, and the sessions before the
    // documents, so destruction runs the other way round and nothing loses what it was given while
    // it still exists.
    QMSession sessionA(alertsA, &panelA);
    QMSession sessionB(alertsB, &panelB);
    auto documentA = open(sessionA);
    auto documentB = open(sessionB);
    ASSERT_TRUE(documentA && documentB);

    EXPECT_NE(&documentA->notificationCenter(), &documentB->notificationCenter());
    // Two different centers could still include the process-wide one, so that is ruled out
    // separately.
    EXPECT_NE(&documentA->notificationCenter(), &NotificationCenter::defaultCenter());
    EXPECT_NE(&documentA->texturePools(), &documentB->texturePools());
    EXPECT_EQ(documentA->texturePools().progressPanel(), &panelA);
    EXPECT_EQ(documentB->texturePools().progressPanel(), &panelB);
    // Loading the demo photos reported to the first session's panel; no panel stays in force
    // once loading is over.
    EXPECT_TRUE(panelA.titles.contains(QStringLiteral("Reading Demo Photos")));
    EXPECT_EQ(QMTexturePool::currentProgressPanel(), nullptr);
    // The session lists plain pointers; the test's unique_ptr owns the document.
    EXPECT_EQ(sessionA.documents(), std::vector<QMSessionDocument*> { documentA.get() });
    EXPECT_EQ(sessionB.documents(), std::vector<QMSessionDocument*> { documentB.get() });

    // A note on one document's center stays there.
    int heardByB = 0;
    // Neither a name nor a sender is given, so this observer hears whatever is posted on the
    // second document's center.
    documentB->notificationCenter().addObserver(
        this, QString(), nullptr, [&](const Notification&) { ++heardByB; });
    documentA->notificationCenter().post(QStringLiteral("QMSomethingLocal"), nullptr);
    EXPECT_EQ(heardByB, 0);
    // The callback holds a reference to a local counter that is destroyed before the documents
    // are, so the observer has to go first.
    documentB->notificationCenter().removeObserver(this);
    EXPECT_TRUE(alertsA.alerts().empty());
    EXPECT_TRUE(alertsB.alerts().empty());
}

TEST_F(SessionTest, AnOptionChangeReachesItsOwnDocumentOnlyAndTheNextFrameShowsIt)
{
    RecordingAlertPresenter alertsA;
    QMSession session(alertsA);
    auto documentA = open(session);
    auto documentB = open(session);
    ASSERT_TRUE(documentA && documentB);
    // Frame 39 is the last of the move's 40, so the photo has arrived at its target and the
    // position read is the point itself.
    for (QMSessionDocument* document : { documentA.get(), documentB.get() })
        document->timeLineController().setPlayhead(39);
    const QMVector before = firstObjectPosition(*documentA);
    // Moved onto the behavior's default point.
    ASSERT_NEAR(before.x, 1, 1e-3);
    ASSERT_NEAR(before.y, 1, 1e-3);

    QMBehaviorMoveTo* behaviorA = moveTo(*documentA);
    ASSERT_TRUE(behaviorA);
    // The move is the last item because SetUp writes it after the photos. Editing starts before
    // the change is reported, since the question asked below is whether something changed during
    // editing.
    documentA->timeLineController().animationDidStartEditing(
        documentA->timeLineController().items().back().get());
    // Far from the old point (1, 1), so a frame that was not drawn again cannot pass the tolerance
    // of 0.01 below.
    behaviorA->selector3DDidChange({ 6, -2, 1 });

    EXPECT_TRUE(documentA->timeLineController().animationDidChangeDuringEditing());
    EXPECT_FALSE(documentB->timeLineController().animationDidChangeDuringEditing());
    // The timeline dropped its snapshots and drew the playhead's frame again.
    const QMVector after = firstObjectPosition(*documentA);
    EXPECT_NEAR(after.x, 6, 1e-2);
    EXPECT_NEAR(after.y, -2, 1e-2);
    // The first document's earlier position serves for the second too: both loaded the same file
    // and stand at the same frame.
    EXPECT_NEAR(firstObjectPosition(*documentB).x, before.x, 1e-4);
}

TEST_F(SessionTest, AnInspectorEditIsOneNoteAndOneUndoStepOfItsOwnDocumentOnly)
{
    RecordingAlertPresenter alerts;
    QMSession session(alerts);
    auto documentA = open(session);
    auto documentB = open(session);
    ASSERT_TRUE(documentA && documentB);
    for (QMSessionDocument* document : { documentA.get(), documentB.get() })
        document->timeLineController().setPlayhead(39);
    const QMVector beforeB = firstObjectPosition(*documentB);
    QMTimeLineController& timeline = documentA->timeLineController();
    QMBehaviorMoveTo* behaviorA = moveTo(*documentA);
    ASSERT_TRUE(behaviorA);
    // The inspector works on the timeline's selection, so the move is selected before the
    // inspector is made and updated.
    for (const auto& item : timeline.items())
        if (item->behavior() == behaviorA)
            timeline.selectItem(item.get());
    QMInspectorController inspector(timeline, documentA->notificationCenter(), {});
    inspector.setEditCompletionTest([] { return true; });
    inspector.update();
    // Counting starts after the selection and the inspector's update, so notes caused by those are
    // left out and the count of 1 belongs to the edit alone.
    int heardByA = 0;
    int heardByB = 0;
    documentA->notificationCenter().addObserver(
        this, QString(), nullptr, [&](const Notification&) { ++heardByA; });
    documentB->notificationCenter().addObserver(
        this, QString(), nullptr, [&](const Notification&) { ++heardByB; });

    // The point's x field, left with its new value.
    ASSERT_TRUE(inspector.behaviorOptionDidChange(0, 6));
    // Ends the group the edit was recorded in, so that the name read and the undo below deal with
    // one finished step.
    documentA->document().undoManager().closeEventGroup();
    EXPECT_EQ(heardByA, 1);
    EXPECT_EQ(heardByB, 0);
    EXPECT_EQ(documentA->document().undoManager().undoActionName(), "Change Options for Move To Point");
    EXPECT_FALSE(documentB->document().undoManager().canUndo());
    // The playhead's frame was drawn again with the new point; the other document's was not.
    EXPECT_NEAR(firstObjectPosition(*documentA).x, 6, 1e-2);
    EXPECT_NEAR(firstObjectPosition(*documentB).x, beforeB.x, 1e-4);

    documentA->document().undoManager().undo();
    // Undoing posts a note of its own, which brings the count from 1 to 2, and takes x from 6 back
    // to 1.
    EXPECT_EQ(heardByA, 2);
    EXPECT_NEAR(firstObjectPosition(*documentA).x, 1, 1e-3);
    EXPECT_EQ(heardByB, 0);
    documentA->notificationCenter().removeObserver(this);
    documentB->notificationCenter().removeObserver(this);
}

TEST_F(SessionTest, ApplicationWideNotificationsReachEveryDocumentAndFullScreenReachesTheOthers)
{
    RecordingAlertPresenter alertsA;
    NotificationCenter application;
    // The session gets no progress panel here, and a local center in the place of the
    // application's, so posts reach this test's documents alone.
    QMSession session(alertsA, nullptr, &application);
    auto documentA = session.newDocument();
    auto documentB = session.newDocument();
    int reloadsA = 0;
    int reloadsB = 0;
    documentA->notificationCenter().addObserver(this,
        QString::fromLatin1(QMLeftTimeLineView::loadMediaNotification), nullptr,
        [&](const Notification&) { ++reloadsA; });
    documentB->notificationCenter().addObserver(this,
        QString::fromLatin1(QMLeftTimeLineView::loadMediaNotification), nullptr,
        [&](const Notification&) { ++reloadsB; });
    application.post(QString::fromLatin1(QMLeftTimeLineView::loadMediaNotification), &application);
    // One post on the application's center arrives exactly once on each document's own center:
    // passed on, and not doubled by there being two documents.
    EXPECT_EQ(reloadsA, 1);
    EXPECT_EQ(reloadsB, 1);

    int fullScreenB = 0;
    documentB->notificationCenter().addObserver(this,
        QString::fromLatin1(QMTimeLineController::documentWillGoFullScreenNotification), nullptr,
        [&](const Notification& n) {
            // The sender is still the first document's timeline when the note arrives at the
            // second, so a note the second sent about itself would not be counted.
            if (n.object == &documentA->timeLineController())
                ++fullScreenB;
        });
    documentA->timeLineController().postDocumentWillGoFullScreen();
    EXPECT_EQ(fullScreenB, 1);
    documentA->notificationCenter().removeObserver(this);
    documentB->notificationCenter().removeObserver(this);

    // A closed document leaves the session's list.
    documentB.reset();
    // The list holds plain pointers, so an entry left behind would point to a destroyed document.
    EXPECT_EQ(session.documents(), std::vector<QMSessionDocument*> { documentA.get() });
}

TEST_F(SessionTest, ADocumentThatOutlivesItsSessionHearsNoMoreAndClosesSafely)
{
    RecordingAlertPresenter alertsA;
    NotificationCenter application;
    // Declared outside the inner block, so the session is destroyed at the block's end while the
    // document lives on.
    std::unique_ptr<QMSessionDocument> document;
    {
        QMSession session(alertsA, nullptr, &application);
        document = session.newDocument();
    }
    int reloads = 0;
    document->notificationCenter().addObserver(this,
        QString::fromLatin1(QMLeftTimeLineView::loadMediaNotification), nullptr,
        [&](const Notification&) { ++reloads; });
    application.post(QString::fromLatin1(QMLeftTimeLineView::loadMediaNotification), &application);
    EXPECT_EQ(reloads, 0);
    // A registration left on the application's center would call into the destroyed session or
    // document at a later post.
    EXPECT_EQ(application.observerCount(), 0);
    document->notificationCenter().removeObserver(this);
    // Closed explicitly while the application's center still exists but the session does not:
    // closing must not need the session.
    document.reset();
}

} // namespace
