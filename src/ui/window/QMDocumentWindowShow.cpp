// A show in one step from the window: the dialogue, the show as one undo step, and the first
// screen of an empty window that offers it.
#include "document/QMDocument.h"
#include "foundation/AlertPresenter.h"
#include "timeline/QMTimeLineView.h"
#include "ui/scene/QMOpenGLViewWidget.h"
#include "ui/window/QMDocumentWindow.h"
#include "ui/window/QMNewShowDialog.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Keeps the panel in the middle of the view it floats over.
class CentreInParent : public QObject {
public:
    // The centring object is a child of the panel, so it is destroyed with it. The panel must
    // already have a parent widget here, because the filter is installed on that parent.
    CentreInParent(QWidget* panel)
        : QObject(panel)
        , m_panel(panel)
    {
        panel->parentWidget()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The parent's size matters, not the panel's own, so the events watched are the parent's.
        // The event is then passed on through the base class, so the view still handles its own
        // resize and show.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            centre();
        return QObject::eventFilter(watched, event);
    }
    // Gives the panel its preferred size and puts it in the middle of the parent, in the parent's
    // coordinates. In an 800 by 600 parent the centre is (399, 299), so a 400 by 200 panel gets
    // its top left corner at (199, 199).
    void centre()
    {
        const QSize size = m_panel->sizeHint();
        const QRect area = m_panel->parentWidget()->rect();
        m_panel->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    }

private:
    QWidget* m_panel;
};

} // namespace

// Builds the panel once, on top of the scene view. updateStartPanel calls it only when that view
// exists, and decides afterwards whether the panel is visible.
void QMDocumentWindow::buildStartPanel()
{
    auto* panel = new QFrame(openGLViewWidget());
    panel->setObjectName(QStringLiteral("StartPanel"));
    panel->setAccessibleName(QStringLiteral("Start"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    auto* title = new QLabel(QStringLiteral("Make a show"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    auto* text
        = new QLabel(QStringLiteral("Pick photos or a folder, music and a style: Quillmere makes the show,\n"
                                    "with the photos changing on the beats of the music. Or drag photos\n"
                                    "onto the timeline below and build it yourself."));
    auto* make = new QPushButton(QStringLiteral("New Show from Photos…"));
    make->setDefault(true);
    auto* open = new QPushButton(QStringLiteral("Open a Project…"));
    // The labels and buttons were made without a parent. Adding them to this layout, or to the row
    // nested in it, makes them children of the panel, which then owns them.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(make);
    buttons->addWidget(open);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(make, &QPushButton::clicked, this, &QMDocumentWindow::newShowFromPhotos);
    connect(open, &QPushButton::clicked, this, [this] {
        // The hook is looked up at the click, so it can be set after the panel was built. Without
        // one the button does nothing.
        if (m_hooks.openDocument)
            m_hooks.openDocument();
    });
    (new CentreInParent(panel))->centre();
    // Setting this member is what stops updateStartPanel from building a second panel.
    m_startPanel = panel;
}

// Can be called at any time: the panel is built on the first call that finds a scene view, and
// later calls only show or hide it. It shows only while there is a timeline without items; with no
// timeline at all it stays hidden.
void QMDocumentWindow::updateStartPanel()
{
    if (!m_startPanel && openGLViewWidget())
        buildStartPanel();
    if (!m_startPanel)
        return;
    const QMTimeLineView* timeline = timeLineView();
    m_startPanel->setVisible(timeline && timeline->items().empty());
}

void QMDocumentWindow::newShowFromPhotos()
{
    QMNewShowDialog dialogue(this);
    // A hook, when set, stands in for the modal exec and its result counts as accept or cancel.
    // The dialogue exists in both cases, because makeProject below reads from it.
    const bool accepted = m_newShowHook ? m_newShowHook(dialogue) : dialogue.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    QString error;
    const std::optional<Dictionary> show = dialogue.makeProject(&error);
    if (!show) {
        m_alerts.showAlert(QStringLiteral("The show could not be made."), error);
        return;
    }
    QMDocumentWindow* target = this;
    // A timeline that already has items sends the show to a new window. An empty one takes it
    // here, and so does this window when there is no hook or the hook returns null.
    if (timeLineController() && !timeLineController()->items().empty() && m_hooks.newDocumentWindow)
        if (QMDocumentWindow* fresh = m_hooks.newDocumentWindow())
            target = fresh;
    target->takeShow(*show);
}

// Runs on the window that receives the show, which may not be the one that asked for it. It
// reports its own failure, so newShowFromPhotos can ignore the result. False means there was no
// document or the show could not be applied.
bool QMDocumentWindow::takeShow(const Dictionary& show)
{
    QMDocument* doc = document();
    if (!doc || !QMShowMaker::applyToDocument(*doc, show)) {
        m_alerts.showAlert(QStringLiteral("The show could not be made."),
            QStringLiteral("The project that was made could not be opened."));
        return false;
    }
    // The timeline's contents have just changed, so the start panel and the menu items are brought
    // in line with them.
    updateStartPanel();
    validateMenuItems();
    return true;
}
