/*
 * Shows the track headers and turns mouse, menu and drag input into calls on the commands and drop
 * objects. Painting and hit testing both ask the tracks object for row positions and share the
 * same column limits, so a click lands on what is drawn there. A click first commits an open title
 * editor, then goes to the commands object, which either handles it or offers a title field for a
 * new editor. Menus are built anew for each request, and drags are passed to the drop object,
 * whose insertion mark is painted last.
 */
#include "ui/timeline/QMLeftTimeLineViewWidget.h"

#include "show/QMLeftTimeLineView.h"
#include "timeline/QMTrackHeaderCommands.h"
#include "timeline/QMTrackHeaderDrop.h"
#include "ui/platform/QMMimeDataPasteboard.h"
#include "ui/timeline/QMAnimationGroupPainter.h"
#include "ui/timeline/QMTimeLineArtwork.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

const QColor kBackground = QMTimeLineArtwork::rgb(0.53, 0.55, 0.6);
const QColor kTrackColour = QMTimeLineArtwork::rgb(0.76, 0.78, 0.83);
const QColor kLight = QMTimeLineArtwork::rgb(0.85, 0.87, 0.88);
const QColor kDark = QMTimeLineArtwork::rgb(0.53, 0.55, 0.58);
const QColor kShapeColour = QMTimeLineArtwork::rgb(0.7, 0.72, 0.77);
const QColor kParameterColour = QMTimeLineArtwork::rgb(0.67, 0.69, 0.73);
const QColor kTrackSeparator = QMTimeLineArtwork::rgb(0.37, 0.38, 0.42);

// The last argument is the x where the text has to end, not a width; a longer title loses
// characters at its end.
void drawTitle(
    QPainter& p, const QString& title, const QFont& font, double x, double y, double height, double right)
{
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(Qt::black);
    // Centres the span from ascent to descent in the row. With height 20, ascent 11 and descent 3
    // the baseline is at 14, so the text covers 3 to 17.
    const double baseline = std::round(y + (height + metrics.ascent() - metrics.descent()) / 2);
    p.drawText(QPointF(x, baseline), QMAnimationGroupPainter::fittedText(title, metrics, right - x));
}

void drawSwitch(QPainter& p, QMTimeLineIcon icon, double x, double y, double height)
{
    const QSize size = QMTimeLineArtwork::iconSize(icon);
    QMTimeLineArtwork::drawIcon(p, icon, QPointF(x, y + std::floor((height - size.height()) / 2)));
}

} // namespace

QMLeftTimeLineViewWidget::QMLeftTimeLineViewWidget(QMLeftTimeLineView& tracks, QWidget* parent)
    : QWidget(parent)
    , m_tracks(tracks)
{
    setObjectName(QStringLiteral("QMLeftTimeLineView"));
    setAccessibleName(QStringLiteral("Track headers"));
    setAccessibleDescription(QStringLiteral("Tracks and layers with their visibility and active switches"));
    // Qt no longer clears the widget before painting, so paintEvent has to cover the whole exposed
    // area itself; its first background fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

QSize QMLeftTimeLineViewWidget::sizeHint() const
{
    // Rounded up so that a fractional total height does not cut off the last row.
    return { headerWidth, int(std::ceil(m_tracks.heightOfAllTrack())) };
}

// Finds the row through convertY and then the zone by x. The limits follow the indents in
// paintEvent, where titles start at 22, 40 and 58. At x 30 a shape layer's row gives its switch,
// while a row of any other layer above 0 gives no zone.
QMTrackHeaderHit QMLeftTimeLineViewWidget::hitTest(const QPointF& point) const
{
    QMTrackHeaderHit hit;
    // A point outside the rows returns before a zone is chosen, so the hit keeps its default zone.
    if (!m_tracks.convertY(point.y(), hit.track, hit.layer))
        return hit;
    const double x = point.x();
    if (hit.layer == 0)
        hit.zone = x < 22 ? QMTrackHeaderHit::Zone::VisibilitySwitch : QMTrackHeaderHit::Zone::Title;
    else if (m_tracks.isShapeLayer(hit.layer, hit.track))
        hit.zone = x < 22 ? QMTrackHeaderHit::Zone::None
            : x < 40      ? QMTrackHeaderHit::Zone::ActiveSwitch
                          : QMTrackHeaderHit::Zone::Title;
    else
        hit.zone = x < 40 ? QMTrackHeaderHit::Zone::None
            : x < 58      ? QMTrackHeaderHit::Zone::ActiveSwitch
                          : QMTrackHeaderHit::Zone::Title;
    return hit;
}

// Paints each row in one of three forms: the track itself at layer 0, a shape layer indented by
// 22, or another layer indented by 40. The x values here and the limits in hitTest must be changed
// together.
void QMLeftTimeLineViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRect(event->rect());
    p.fillRect(event->rect(), kBackground);
    const double right = width() - 4;

    for (int t = 0; t < m_tracks.numTracks(); ++t) {
        // One bit per layer, with layer 0 in the lowest: a value of binary 101 means layers 0 and
        // 2 are on. The mask has 32 bits, so layer numbers must stay below 32.
        const uint32_t active = m_tracks.layerActiveForTrack(t);
        for (int k = 0; k < m_tracks.numLayersOfTrack(t); ++k) {
            double y = 0;
            double h = 0;
            // A layer for which the tracks object reports no position gets no row.
            if (!m_tracks.convertTrack(t, k, y, h))
                continue;
            // Skips rows outside the exposed area. QRect's bottom() is the last row inside, one
            // less than the real edge, hence the + 1.
            if (y > event->rect().bottom() + 1 || y + h < event->rect().top())
                continue;
            const QString title = m_tracks.titleForTrack(t, k);
            const bool on = (active & (1u << k)) != 0;
            if (k == 0) {
                p.fillRect(QRectF(0, y, width(), h), kTrackColour);
                p.fillRect(QRectF(0, y, width(), 1), kLight);
                p.fillRect(QRectF(0, y + h - 1, width(), 1), kDark);
                drawSwitch(
                    p, on ? QMTimeLineIcon::SwitchSmallSelected : QMTimeLineIcon::SwitchSmallNormal, 5, y, h);
                drawTitle(p, title, QMTimeLineArtwork::boldLabelFont(), 22, y, h, right);
            } else if (m_tracks.isShapeLayer(k, t)) {
                p.fillRect(QRectF(0, y, 22, h), kTrackColour);
                p.fillRect(QRectF(22, y, width() - 22, h), kShapeColour);
                p.fillRect(QRectF(22, y, width() - 22, 1), kLight);
                p.fillRect(QRectF(22, y + h - 1, width() - 22, 1), kDark);
                p.fillRect(QRectF(22, y, 1, h), kDark);
                drawSwitch(
                    p, on ? QMTimeLineIcon::SwitchMiniSelected : QMTimeLineIcon::SwitchMiniNormal, 27, y, h);
                drawTitle(p, title, QMTimeLineArtwork::labelFont(), 40, y, h, right);
            } else {
                // Layer 0 is the track's own row, so only a number above 0 names an enclosing
                // shape layer. Rows inside one continue its colour down the 18 pixel indent and
                // get a dark and light edge at 40; elsewhere indent and edge take the row's own
                // colour and disappear.
                const bool inContainer = m_tracks.shapeLayerForLayer(k, t) > 0;
                p.fillRect(QRectF(0, y, 22, h), kTrackColour);
                p.fillRect(QRectF(22, y, 18, h), inContainer ? kShapeColour : kParameterColour);
                p.fillRect(QRectF(40, y, width() - 40, h), kParameterColour);
                p.fillRect(QRectF(22, y, 1, h), kDark);
                p.fillRect(QRectF(40, y, 1, h), inContainer ? kDark : kParameterColour);
                p.fillRect(QRectF(41, y, 1, h), inContainer ? kLight : kParameterColour);
                p.fillRect(QRectF(40, y, width() - 40, 1), kLight);
                p.fillRect(QRectF(22, y + h - 1, width() - 22, 1), kDark);
                drawSwitch(
                    p, on ? QMTimeLineIcon::SwitchMiniSelected : QMTimeLineIcon::SwitchMiniNormal, 45, y, h);
                drawTitle(p, title, QMTimeLineArtwork::labelFont(), 58, y, h, right);
            }
        }
        // Between tracks.
        double trackY = 0;
        // Drawn after the track's rows because it replaces the light line on the first pixel row
        // of layer 0. The first track has nothing above it to be separated from.
        if (t > 0 && m_tracks.convertTrack(t, 0, trackY))
            p.fillRect(QRectF(0, trackY, width(), 1), kTrackSeparator);
    }
    // The right edge in the timeline's scale line colour.
    p.fillRect(QRectF(width() - 1, 0, 1, height()), QMTimeLineArtwork::grey(0.4));
    // Has to stay last, so that no row covers the mark.
    drawInsertionMark(p);
}

// Draws a red line where a drop would go in. When the mark encloses rows, a second line and a left
// edge make it a bracket around them.
void QMLeftTimeLineViewWidget::drawInsertionMark(QPainter& p) const
{
    if (!m_drop)
        return;
    const QMInsertionMark mark = m_drop->insertionMark(height());
    if (!mark.visible)
        return;
    const double right = width();
    p.fillRect(QRectF(mark.x, mark.y, right - mark.x, 3), Qt::red);
    if (mark.encloses) {
        p.fillRect(QRectF(mark.x, mark.y2, right - mark.x, 3), Qt::red);
        // Reaches to the bottom of the lower line, which is 3 thick: from y 40 with y2 at 80 the
        // edge is 43 high and ends at 83.
        p.fillRect(QRectF(mark.x, mark.y, 3, mark.y2 + 3 - mark.y), Qt::red);
    }
}

// Passing null switches drops off. The object is kept for later drag events and for painting the
// mark.
void QMLeftTimeLineViewWidget::setDropTarget(QMTrackHeaderDrop* drop)
{
    m_drop = drop;
    setAcceptDrops(drop != nullptr);
}

void QMLeftTimeLineViewWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_drop) {
        event->ignore();
        return;
    }
    // Wraps the event's data so the drop object can read it; each handler makes its own for the
    // length of the event.
    const QMMimeDataPasteboard pasteboard(event->mimeData());
    // This call must come before dragType() is read below, as the type asked for is that of the
    // drag which has just entered. Qt sends no move events to a widget that refuses the enter
    // event.
    const bool accepted = m_drop->draggingEntered(pasteboard, event->position());
    // A known payload keeps the moves coming even where it cannot be dropped.
    qmAnswerDrop(event, accepted || m_drop->dragType() != QMDragKind::None);
}

void QMLeftTimeLineViewWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_drop)
        return event->ignore();
    const QMMimeDataPasteboard pasteboard(event->mimeData());
    // Unlike on entering, the answer depends on the current position alone, so the cursor shows
    // whether a drop is possible right here.
    qmAnswerDrop(event, m_drop->draggingUpdated(pasteboard, event->position()));
}

void QMLeftTimeLineViewWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_drop)
        m_drop->draggingExited();
    event->accept();
}

// Performs the drop, answers the event with the result and then ends the drag on either path:
// concluded when it was accepted, otherwise treated like a drag that left. The repaint shows the
// new state of rows and mark.
void QMLeftTimeLineViewWidget::dropEvent(QDropEvent* event)
{
    if (!m_drop)
        return event->ignore();
    const QMMimeDataPasteboard pasteboard(event->mimeData());
    const bool accepted = m_drop->performDragOperation(pasteboard, event->position());
    qmAnswerDrop(event, accepted);
    if (accepted)
        m_drop->concludeDragOperation();
    else
        m_drop->draggingExited();
    update();
}

void QMLeftTimeLineViewWidget::mousePressEvent(QMouseEvent* event)
{
    click(event, 1);
}

// Qt delivers a normal press before this event, so a double click reaches click() first with a
// count of 1 and then with 2.
void QMLeftTimeLineViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    click(event, 2);
}

// Shared by single and double clicks. The signal goes out even when no commands object is set, but
// just for the first click, so a double click does not report the header twice.
void QMLeftTimeLineViewWidget::click(QMouseEvent* event, int clickCount)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Comes first, so that text typed in an open editor is stored before this click is handled or
    // a new editor replaces the old one.
    commitTitle();
    const QMTrackHeaderHit hit = hitTest(event->position());
    if (hit.zone != QMTrackHeaderHit::Zone::None && clickCount == 1)
        emit headerClicked(hit);
    if (!m_commands)
        return;
    // True means the click changed something that needs painting. On false, a title field offered
    // by the commands object asks for an editor.
    if (m_commands->mouseDown(event->position(), event->modifiers().testFlag(Qt::AltModifier), clickCount))
        update();
    else if (m_commands->titleField())
        showTitleEditor();
}

// Needs a commands object with a title field, which click() has checked. The field supplies the
// text, the place and whether the font is bold.
void QMLeftTimeLineViewWidget::showTitleEditor()
{
    const QMTitleField& field = *m_commands->titleField();
    delete m_titleEditor;
    m_titleEditor = new QLineEdit(field.text, this);
    m_titleEditor->setObjectName(QStringLiteral("layerTitleField"));
    m_titleEditor->setAccessibleName(QStringLiteral("Title"));
    m_titleEditor->setFrame(false);
    m_titleEditor->setFont(field.bold ? QMTimeLineArtwork::boldLabelFont() : QMTimeLineArtwork::labelFont());
    m_titleEditor->setGeometry(field.rect.toRect());
    m_titleEditor->selectAll();
    m_titleEditor->show();
    m_titleEditor->setFocus(Qt::MouseFocusReason);
    // editingFinished comes on Return as well as on loss of focus, so clicking elsewhere also
    // stores the title.
    connect(m_titleEditor, &QLineEdit::editingFinished, this, &QMLeftTimeLineViewWidget::commitTitle);
}

// Hands the editor's text to the commands object and removes the editor. Does nothing when no
// editor is open, so it can be called before any other action.
void QMLeftTimeLineViewWidget::commitTitle()
{
    if (!m_titleEditor)
        return;
    QLineEdit* editor = m_titleEditor;
    // Cleared before anything else, because hiding a focused editor can emit editingFinished
    // again; the nested call then finds no editor and returns.
    m_titleEditor = nullptr;
    if (m_commands)
        m_commands->endEditing(editor->text());
    editor->hide();
    // This may be running inside the editor's own signal, so it must not be deleted on the spot.
    editor->deleteLater();
    update();
}

// A chooser that has been set takes the place of the dialog. An empty optional means there is
// nothing to apply, and the menu then leaves the media as it is.
std::optional<QStringList> QMLeftTimeLineViewWidget::chooseFiles()
{
    if (m_filesChooser)
        return m_filesChooser();
    // Builds the dialog's filter; types jpg and mov would give "Pictures and movies (*.jpg
    // *.mov)".
    QStringList patterns;
    for (const QString& type : QMTrackHeaderCommands::mediaFileTypes())
        patterns << QStringLiteral("*.") + type;
    const QStringList files
        = QFileDialog::getOpenFileNames(this, QMTrackHeaderCommands::mediaFilesPanelTitle(), QDir::homePath(),
            QStringLiteral("Pictures and movies (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

std::optional<int> QMLeftTimeLineViewWidget::chooseDemoCount()
{
    if (m_demoCountChooser)
        return m_demoCountChooser();
    // A cancelled dialog still returns a number, its starting value, so only this flag tells a
    // cancel from an accepted 20.
    bool ok = false;
    // The range check is the command's, so that a wrong count gets its alert.
    const int n = QInputDialog::getInt(this, QStringLiteral("Demo Photos"),
        QStringLiteral("Number of demo photos:"), 20, -1000000, 1000000, 1, &ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// Builds the menu for the row at the point, or a short one when there is no row. Returns null
// without a commands object. The menu is a child of this widget, and the caller disposes of it
// after use.
QMenu* QMLeftTimeLineViewWidget::buildContextMenu(const QPointF& point)
{
    if (!m_commands)
        return nullptr;
    const std::optional<QMTrackMenu> menu
        = m_commands->menuForEvent(point, m_albumNames ? m_albumNames() : QStringList());
    if (!menu) {
        // Below the tracks: a place for a new one.
        auto* popup = new QMenu(QStringLiteral("Track"), this);
        popup->setAccessibleName(QStringLiteral("Track"));
        addNewMediaTrackAction(*popup);
        return popup;
    }
    auto* popup = new QMenu(menu->title, this);
    popup->setAccessibleName(menu->title);
    // The actions capture this copy, so they work on the object the menu was built from.
    QMTrackHeaderCommands* commands = m_commands;
    for (const QMTrackMenuItem& entry : menu->items) {
        if (entry.separatorBefore)
            popup->addSeparator();
        // The album entry becomes a submenu with one action per album and skips the general
        // handling below.
        if (entry.action == QMTrackAction::SetMediaAlbum) {
            QMenu* albums = popup->addMenu(entry.title);
            for (const QMTrackMenuItem& album : entry.submenu) {
                // Copied for the lambda, as the menu description is a local that is gone by the
                // time an action is triggered.
                const QString name = album.title;
                connect(albums->addAction(name), &QAction::triggered, this,
                    [commands, name] { commands->contextMenuSetMediaAlbum(name); });
            }
            if (m_albumsUpdater) {
                if (!entry.submenu.empty())
                    albums->addSeparator();
                QAction* update = albums->addAction(QStringLiteral("Update Album List"));
                update->setObjectName(QStringLiteral("updateAlbumList"));
                connect(update, &QAction::triggered, this, [this] { m_albumsUpdater(); });
            }
            // Without albums and without an updater there is nothing to open, so the entry is
            // greyed out.
            albums->setEnabled(!albums->isEmpty());
            continue;
        }
        QAction* action = popup->addAction(entry.title);
        // Checked once while building; the menu is made anew each time, so the state fits the
        // moment it opens.
        action->setEnabled(commands->validateMenuItem(entry.action));
        const QMTrackAction which = entry.action;
        connect(action, &QAction::triggered, this, [this, commands, which] {
            switch (which) {
            case QMTrackAction::DeleteTrack:
                commands->contextMenuDeleteTrack();
                break;
            case QMTrackAction::DeleteLayer:
                commands->contextMenuDeleteLayer();
                break;
            case QMTrackAction::SetMediaFiles:
                // A cancelled choice gives no value and the command is not called; the same goes
                // for the demo count below.
                if (const auto files = chooseFiles())
                    commands->contextMenuSetMediaFiles(*files);
                break;
            case QMTrackAction::SetMediaDemo:
                if (const auto count = chooseDemoCount())
                    commands->contextMenuSetMediaDemo(*count);
                break;
            case QMTrackAction::SetMediaTransparentDummy:
                commands->contextMenuSetMediaTransparentDummy();
                break;
            // Album entries were turned into a submenu above and never get this handler; the case
            // just completes the switch.
            case QMTrackAction::SetMediaAlbum:
                break;
            }
            update();
        });
    }
    // Adding layers belongs with deleting them.
    popup->addSeparator();
    connect(
        popup->addAction(QStringLiteral("Add Container Layer")), &QAction::triggered, this, [this, commands] {
            commands->contextMenuAddShapeLayer();
            update();
        });
    connect(
        popup->addAction(QStringLiteral("Add Animation Layer")), &QAction::triggered, this, [this, commands] {
            commands->contextMenuAddParameterLayer();
            update();
        });
    addNewMediaTrackAction(*popup);
    return popup;
}

// Ends both kinds of menu. It uses m_commands without a check because buildContextMenu has already
// returned when that is null.
void QMLeftTimeLineViewWidget::addNewMediaTrackAction(QMenu& popup)
{
    // In the menu for the empty area this separator comes first, where QMenu hides it by default.
    popup.addSeparator();
    QAction* add = popup.addAction(QStringLiteral("New Media Track"));
    add->setObjectName(QStringLiteral("newMediaTrack"));
    QMTrackHeaderCommands* commands = m_commands;
    connect(add, &QAction::triggered, this, [this, commands] {
        commands->newMediaTrack();
        update();
    });
}

void QMLeftTimeLineViewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // Stores an unfinished title first, before a menu command can delete or change the layer it
    // belongs to.
    commitTitle();
    QMenu* popup = buildContextMenu(event->pos());
    if (!popup)
        return;
    // Blocks until the menu closes, and the chosen action runs within it, so the menu can be given
    // up afterwards.
    popup->exec(event->globalPos());
    popup->deleteLater();
}
