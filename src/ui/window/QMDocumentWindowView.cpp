// The View menu: what the scene and the timeline show while editing. Each entry is a switch over
// a display flag of the timeline or the 3-D view; the menu reads the flags each time it opens, so
// a change made elsewhere (the camera panel's axes switch) shows in it.
#include "timeline/QMPlaybackStatistics.h"
#include "timeline/QMTimeLineDisplayOptions.h"
#include "ui/scene/QMOpenGLViewWidget.h"
#include "ui/window/QMDocumentWindow.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <functional>

namespace {

// One entry of the menu: its title, the object name of its action, and a pair of functions that
// read and write the flag. Both receive the timeline options and the 3-D view, and each uses what
// it needs.
struct ViewSwitch {
    const char* title;
    const char* objectName;
    std::function<bool(QMTimeLineDisplayOptions&, QMOpenGLView&)> isOn;
    std::function<void(QMTimeLineDisplayOptions&, QMOpenGLView&, bool)> set;
};

// The order here is the order in the menu, and validateViewMenu relies on it to match actions to
// entries. The two Play entries read a flag that says "disabled" and negate it, so a tick means
// that playing is on.
const std::vector<ViewSwitch>& viewSwitches()
{
    // Static, because the actions' handlers keep references to these entries for as long as the
    // window lives.
    static const std::vector<ViewSwitch> switches {
        { "Show Container Boxes", "showContainerBoxes",
            [](QMTimeLineDisplayOptions& t, QMOpenGLView&) { return t.displayBoxBounds(); },
            [](QMTimeLineDisplayOptions& t, QMOpenGLView&, bool on) { t.setDisplayBoxBounds(on); } },
        { "Show Coordinate System", "showCoordinateSystem",
            [](QMTimeLineDisplayOptions&, QMOpenGLView& v) { return v.isDrawCoordSystem(); },
            [](QMTimeLineDisplayOptions& t, QMOpenGLView& v, bool on) {
                v.setDrawCoordSystem(on);
                // The flag belongs to the view, so the redraw is asked for separately through the
                // timeline options.
                t.redisplayScene();
            } },
        { "Show Seize Values at Playhead", "showSeizeInfoAtPlayhead",
            [](QMTimeLineDisplayOptions& t, QMOpenGLView&) { return t.displaySeizeInfoAtPlayhead(); },
            [](QMTimeLineDisplayOptions& t, QMOpenGLView&, bool on) {
                t.setDisplaySeizeInfoAtPlayhead(on);
            } },
        { "Play Movies", "playMovies",
            [](QMTimeLineDisplayOptions&, QMOpenGLView& v) { return !v.isMoviePlaybackDisabled(); },
            [](QMTimeLineDisplayOptions&, QMOpenGLView& v, bool on) { v.enableMoviePlayback(on); } },
        { "Play Compositions", "playCompositions",
            [](QMTimeLineDisplayOptions&, QMOpenGLView& v) { return !v.isQuartzCompositionDisabled(); },
            [](QMTimeLineDisplayOptions&, QMOpenGLView& v, bool on) { v.enableQuartzComposition(on); } },
        { "Show Playback Statistics", "showPlaybackStatistics",
            [](QMTimeLineDisplayOptions& t, QMOpenGLView&) { return t.displayPlaybackStatistics(); },
            [](QMTimeLineDisplayOptions& t, QMOpenGLView&, bool on) { t.setDisplayPlaybackStatistics(on); } },
    };
    return switches;
}

} // namespace

// Adds the switches, the readout label and its timer, once per window. A call that comes before
// the menu or the timeline options exist returns without setting the installed flag, so a later
// call can still do the work.
void QMDocumentWindow::installViewMenu()
{
    if (m_viewSwitchesInstalled || !m_viewMenu || !timeLineDisplayOptions())
        return;
    m_viewSwitchesInstalled = true;
    // Above the zoom commands the menu was built with.
    QAction* zoom = m_viewMenu->actions().isEmpty() ? nullptr : m_viewMenu->actions().constFirst();
    for (const ViewSwitch& s : viewSwitches()) {
        auto* action = new QAction(QString::fromLatin1(s.title), m_viewMenu);
        // Inserting every action before the same one keeps the table's order: entry 0 lands at
        // position 0, entry 1 at position 1, and so on. With an empty menu zoom is null, and the
        // actions are appended instead.
        m_viewMenu->insertAction(zoom, action);
        action->setObjectName(QString::fromLatin1(s.objectName));
        action->setCheckable(true);
        action->setStatusTip(action->text());
        // The triggered signal comes from the user's choice and not from setChecked, so ticking
        // the entries in validateViewMenu does not write the flags back.
        connect(action, &QAction::triggered, this, [this, &s](bool on) {
            if (QMTimeLineDisplayOptions* timeline = timeLineDisplayOptions()) {
                s.set(*timeline, openGLView(), on);
                refreshCameraControls();
                updatePlaybackReadout();
            }
        });
    }
    // The separator goes in after the last switch, so it does not shift the positions that
    // validateViewMenu counts on.
    m_viewMenu->insertSeparator(zoom);
    m_playbackReadout = new QLabel(this);
    m_playbackReadout->setObjectName(QStringLiteral("playbackReadout"));
    m_playbackReadout->setAccessibleName(QStringLiteral("Playback statistics"));
    m_playbackReadout->setContentsMargins(8, 0, 8, 0);
    m_playbackReadout->hide();
    menuBar()->setCornerWidget(m_playbackReadout, Qt::TopRightCorner);
    // Four times a second is enough to read; the figures themselves are counted every frame.
    m_playbackReadoutTimer = new QTimer(this);
    // The timer is not started here. updatePlaybackReadout starts and stops it according to the
    // display flag.
    m_playbackReadoutTimer->setInterval(250);
    connect(m_playbackReadoutTimer, &QTimer::timeout, this, &QMDocumentWindow::updatePlaybackReadout);
    connect(m_viewMenu, &QMenu::aboutToShow, this, &QMDocumentWindow::validateViewMenu);
    // Gives the entries correct ticks from the start, before the menu has been opened for the
    // first time.
    validateViewMenu();
}

// Called both by a switch and by the timer's own timeout, it brings label and timer in line with
// the flag. If the flag is cleared elsewhere, the next tick hides the label and stops the timer.
void QMDocumentWindow::updatePlaybackReadout()
{
    QMTimeLineDisplayOptions* timeline = timeLineDisplayOptions();
    if (!m_playbackReadout || !timeline)
        return;
    const bool shown = timeline->displayPlaybackStatistics();
    if (shown) {
        m_playbackReadout->setText(timeline->playbackStatistics().readout());
        m_playbackReadout->adjustSize();
    }
    m_playbackReadout->setVisible(shown);
    menuBar()->adjustSize();
    // Starting a running timer would begin its interval again, so it is started only when idle.
    if (shown && !m_playbackReadoutTimer->isActive())
        m_playbackReadoutTimer->start();
    else if (!shown)
        m_playbackReadoutTimer->stop();
}

// Sets the ticks from the current flags. It pairs action i with table entry i, so the switches
// must stay at the front of the menu, in table order; anything inserted above them would take
// their ticks.
void QMDocumentWindow::validateViewMenu()
{
    QMTimeLineDisplayOptions* timeline = timeLineDisplayOptions();
    if (!m_viewMenu || !timeline)
        return;
    const std::vector<ViewSwitch>& switches = viewSwitches();
    const QList<QAction*> actions = m_viewMenu->actions();
    // The second bound keeps the index inside a menu that has fewer actions than the table has
    // entries.
    for (size_t i = 0; i < switches.size() && i < size_t(actions.size()); ++i)
        actions[qsizetype(i)]->setChecked(switches[i].isOn(*timeline, openGLView()));
}
