/*
 * Turns clicks and menu choices on the track header into calls on the track model and the
 * controller. menuForEvent stores the row under the mouse as the context row, and the contextMenu
 * methods act on it later; they check or clamp it again, because tracks may have gone in between.
 * mouseDown flips switches or opens a title field, whose row is kept apart from the context row
 * until endEditing or cancelEditing. Items are deleted through the controller before their row is
 * removed, and a row is added before an item is put on it.
 */
#include "timeline/QMTrackHeaderCommands.h"

#include "foundation/AlertPresenter.h"
#include "foundation/UndoManager.h"
#include "timeline/QMTimeLineController.h"

#include <algorithm>

namespace {

// Maps a layer to its place in a track's active mask: layer 3 gives 8. The shift is defined for
// layers 0 to 31 only.
uint32_t bit(int layer)
{
    return 1u << layer;
}

} // namespace

// Keeps a reference only, so the controller has to outlive this object.
QMTrackHeaderCommands::QMTrackHeaderCommands(QMTimeLineController& controller)
    : m_controller(controller)
{
}

QStringList QMTrackHeaderCommands::mediaFileTypes()
{
    return { "psd", "tiff", "tif", "bmp", "gif", "jpg", "jpeg", "jpe", "jfif", "pict", "pct", "png", "m4v",
        "m4p", "3gp", "mp4", "dv", "avi", "mpg", "mpeg", "mov", "qt" };
}

// --- Clicks ---

bool QMTrackHeaderCommands::mouseDown(const QPointF& point, bool optionKey, int clickCount)
{
    QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    int track = -1;
    int layer = -1;
    if (!tracks.convertY(point.y(), track, layer))
        return false;
    const double x = point.x();
    const bool shape = layer > 0 && tracks.isShapeLayer(layer, track);
    bool changed = false;
    // The switch columns lie side by side: 0 to 22 on the track row, 22 to 40 on a shape layer, 40
    // to 58 on a parameter layer. The bounds themselves are excluded, so x = 40 hits no switch. An
    // x in another row type's column, such as 30 on a parameter layer, counts as a click elsewhere
    // on the row.
    if (layer == 0 && x > 0 && x < trackSwitchEnd) {
        tracks.setTrackVisible(!tracks.trackIsVisible(track), track);
        changed = true;
    } else if (layer > 0
        && ((shape && x > trackSwitchEnd && x < shapeSwitchEnd)
            || (!shape && x > shapeSwitchEnd && x < parameterSwitchEnd))) {
        uint32_t active = tracks.layerActiveForTrack(track);
        // A plain click flips one layer. With the option key a single click leaves the clicked
        // layer as the only active one of its set, and a double click turns the whole set on. With
        // shape layers 1 and 4 active the mask is 18; an option click on 4 gives 16, and the same
        // click with clickCount 2 brings back 18. Bits of layers outside the set are kept.
        if (!optionKey) {
            active ^= bit(layer);
        } else {
            // The layers that switch together: every shape layer of the track, or the
            // parameter layers of the clicked one's group.
            std::vector<int> together;
            const int n = tracks.numLayersOfTrack(track);
            if (shape) {
                for (int k = 1; k < n; ++k)
                    if (tracks.isShapeLayer(k, track))
                        together.push_back(k);
            } else {
                // The group runs from the row after its shape layer to the row before the next
                // one. For layers above the first container shapeLayerForLayer gives 0, so the run
                // starts at 1 and leaves out the track row.
                const int first = tracks.shapeLayerForLayer(layer, track) + 1;
                for (int k = first; k < n && !tracks.isShapeLayer(k, track); ++k)
                    together.push_back(k);
            }
            for (int k : together)
                active = clickCount >= 2 ? (active | bit(k)) : (active & ~bit(k));
            // A single click cleared the clicked layer along with the rest, so its bit is set
            // again here.
            active |= bit(layer);
        }
        tracks.setLayerActive(active, track);
        changed = true;
    }
    if (changed) {
        // Setting the same frame again has the controller evaluate it with the new switches; the
        // last argument keeps the view from scrolling to the playhead.
        m_controller.setPlayhead(m_controller.playhead(), false, true);
        return true;
    }
    // Reached only when no switch changed, so double clicking a switch does not open the title
    // field. The result is still false, since it reports switches; the open field is found through
    // titleField().
    if (clickCount >= 2) {
        double y = 0;
        double height = 0;
        tracks.convertTrack(track, layer, y, height);
        QMTitleField field = titleFieldForRow(y, layer == 0, shape);
        field.text = tracks.titleForTrack(track, layer);
        m_titleField = field;
        m_editedTrack = track;
        m_editedLayer = layer;
    }
    return false;
}

// --- Title editing ---

QMTitleField QMTrackHeaderCommands::titleFieldForRow(double rowY, bool trackRow, bool shapeLayer)
{
    // Each level is indented 18 further, at 18, 36 and 54, and its width shrinks so that the
    // fields end at about the same place: 148 for a track row, 150 for both kinds of layer.
    if (trackRow)
        return { QRectF(18, rowY + 4, 130, 15), true, QString() };
    if (shapeLayer)
        return { QRectF(36, rowY + 5, 114, 15), false, QString() };
    return { QRectF(54, rowY + 9, 96, 15), false, QString() };
}

// The command is filled from the edited row first, because cancelEditing sets both indices to -1.
// Editing ends before renameLayer runs, so a redraw set off by the rename no longer finds an open
// field. Without an open field nothing happens, so ending the same edit twice renames once.
void QMTrackHeaderCommands::endEditing(const QString& text)
{
    if (!m_titleField)
        return;
    Dictionary d;
    d.insert(QMLeftTimeLineView::keyTrack, qint64(m_editedTrack));
    d.insert(QMLeftTimeLineView::keyLayer, qint64(m_editedLayer));
    d.insert(QMLeftTimeLineView::keyLayerTitle, text);
    cancelEditing();
    m_controller.leftTimeLineView()->renameLayer(d);
}

void QMTrackHeaderCommands::cancelEditing()
{
    m_titleField.reset();
    m_editedTrack = -1;
    m_editedLayer = -1;
}

// --- Context menu ---

std::optional<QMTrackMenu> QMTrackHeaderCommands::menuForEvent(
    const QPointF& point, const QStringList& albumNames)
{
    int track = -1;
    int layer = -1;
    const bool hit = m_controller.leftTimeLineView()->convertY(point.y(), track, layer);
    // Stored before the hit test, so a click below the last row also replaces the row of an
    // earlier menu.
    setContextRow(track, layer);
    if (!hit)
        return std::nullopt;
    QMTrackMenu menu { QStringLiteral("Track"), {} };
    if (layer != 0) {
        menu.items.push_back({ QStringLiteral("Delete Layer"), QMTrackAction::DeleteLayer, false, {} });
        return menu;
    }
    menu.items.push_back({ QStringLiteral("Delete Track"), QMTrackAction::DeleteTrack, false, {} });
    // The true asks for a separator, which divides deleting from the media choices.
    QMTrackMenuItem albums { QStringLiteral("Set Media to Album"), QMTrackAction::SetMediaAlbum, true, {} };
    for (const QString& name : albumNames)
        albums.submenu.push_back({ name, QMTrackAction::SetMediaAlbum, false, {} });
    menu.items.push_back(albums);
    menu.items.push_back(
        { QStringLiteral("Set Media to Files..."), QMTrackAction::SetMediaFiles, false, {} });
    menu.items.push_back({ QStringLiteral("Set Media to Demos..."), QMTrackAction::SetMediaDemo, false, {} });
    menu.items.push_back(
        { QStringLiteral("Set Media to Transparent"), QMTrackAction::SetMediaTransparentDummy, false, {} });
    return menu;
}

// The context row is a plain index from an earlier click, or -1, so it has to be compared with the
// current number of tracks.
bool QMTrackHeaderCommands::validContextTrack() const
{
    return m_contextTrack >= 0 && m_contextTrack < m_controller.leftTimeLineView()->numTracks();
}

bool QMTrackHeaderCommands::validateMenuItem(QMTrackAction action) const
{
    const QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    switch (action) {
    case QMTrackAction::DeleteTrack:
        return validContextTrack() && tracks.numTracks() > 1;
    case QMTrackAction::DeleteLayer:
        // Layer 0 is the track row and cannot be deleted this way. The count for a shape layer
        // includes the shape layer itself, so below 2 means that no animation layer belongs to it;
        // a container layer with one animation layer counts 2 and is refused.
        return validContextTrack() && m_contextLayer >= 1
            && m_contextLayer < tracks.numLayersOfTrack(m_contextTrack)
            && (!tracks.isShapeLayer(m_contextLayer, m_contextTrack)
                || tracks.numLayersBelongingToShapeLayer(m_contextLayer, m_contextTrack) < 2);
    default:
        return true;
    }
}

void QMTrackHeaderCommands::deleteItemsOf(int track, int layer)
{
    // Containers last: one still holding animations would refuse, and the track or layer
    // would then take it along with no way back.
    QMAnimationGroupPointers doomed;
    // Pointers are gathered first because deleteAnimation takes items out of the list this loop
    // walks. A negative layer matches every row of the track.
    for (const auto& item : m_controller.items())
        if (item->track() == track && (layer < 0 || item->layer() == layer))
            doomed.push_back(item.get());
    std::stable_partition(doomed.begin(), doomed.end(),
        [](const QMAnimationGroup* item) { return item->animationType() != QMItemTypeContainer; });
    for (QMAnimationGroup* item : doomed)
        m_controller.deleteAnimation(item);
}

int QMTrackHeaderCommands::newMediaTrack()
{
    QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    // With context track 1 of 3 the new track gets index 2; without a valid context track it goes
    // to the end.
    const int index = validContextTrack() ? m_contextTrack + 1 : tracks.numTracks();
    const int before = tracks.numTracks();
    // The track and its placeholder are one step for the user.
    UndoManager* undo = m_controller.undoManager();
    if (undo)
        undo->beginUndoGrouping();
    tracks.addTrack(QMLeftTimeLineView::newTrackDictionary(
        index, QStringLiteral("Media Track %1").arg(tracks.numberOfMediaTracks() + 1)));
    // An unchanged count is how a refused track is noticed. The undo group has to be closed on
    // this path too, or later edits would fall into it.
    if (tracks.numTracks() == before) {
        if (undo)
            undo->endUndoGrouping();
        return -1;
    }
    auto item = std::make_shared<QMAnimationGroup>(
        QRectF(0, 0, m_controller.timeLineWidth(), QMLeftTimeLineView::trackRowHeight));
    item->setTrack(index);
    item->setLayer(0);
    item->setNotificationCenter(&m_controller.services().center());
    item->setTransparentDummy();
    m_controller.addAnimation(item);
    if (undo) {
        // Named last, so that this title replaces a name set by the commands inside the group.
        undo->setActionName(QStringLiteral("New Media Track"));
        undo->endUndoGrouping();
    }
    return index;
}

void QMTrackHeaderCommands::contextMenuDeleteTrack()
{
    if (!validateMenuItem(QMTrackAction::DeleteTrack))
        return;
    // Items go before the track, so that deleteAnimation handles them while their track still
    // exists.
    deleteItemsOf(m_contextTrack, -1);
    QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    tracks.deleteTrack(tracks.trackCommandDictionary(m_contextTrack));
}

void QMTrackHeaderCommands::contextMenuDeleteLayer()
{
    if (!validateMenuItem(QMTrackAction::DeleteLayer))
        return;
    QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    deleteItemsOf(m_contextTrack, m_contextLayer);
    Dictionary d;
    d.insert(QMLeftTimeLineView::keyTrack, qint64(m_contextTrack));
    d.insert(QMLeftTimeLineView::keyLayer, qint64(m_contextLayer));
    // Read while the layer is still there; after the deletion the index would mean the next row.
    d.insert(QMLeftTimeLineView::keyIsShapeLayer, tracks.isShapeLayer(m_contextLayer, m_contextTrack));
    tracks.deleteLayer(d);
}

void QMTrackHeaderCommands::contextMenuAddShapeLayer()
{
    QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    // A context track past the end falls back to the last track. Without a context row, or without
    // tracks, this is -1 and nothing is added.
    const int track = std::min(m_contextTrack, tracks.numTracks() - 1);
    if (track < 0)
        return;
    int layer = std::max(m_contextLayer, 0);
    const int n = tracks.numLayersOfTrack(track);
    // Walks to the last row before the next shape layer. With shape layers at 1 and 4, a click on
    // layer 2 stops at 3 and the new layer goes to 4; a click on the track row stops at 0 and it
    // goes to 1.
    while (layer + 1 < n && !tracks.isShapeLayer(layer + 1, track))
        ++layer;
    // After the clicked group's last layer, so no group is split.
    Dictionary d;
    d.insert(QMLeftTimeLineView::keyTrack, qint64(track));
    d.insert(QMLeftTimeLineView::keyLayer, qint64(layer + 1));
    d.insert(QMLeftTimeLineView::keyIsShapeLayer, true);
    tracks.addLayer(d);
}

void QMTrackHeaderCommands::contextMenuAddParameterLayer()
{
    QMLeftTimeLineView& tracks = *m_controller.leftTimeLineView();
    const int track = std::min(m_contextTrack, tracks.numTracks() - 1);
    if (track < 0)
        return;
    const int n = tracks.numLayersOfTrack(track);
    int layer = m_contextLayer;
    // Without a chosen layer the index comes from the first run of shape layers: with shape layers
    // at 2 and 3 it ends at 3. A track without shape layers gives its last layer.
    if (layer <= 0) {
        layer = 1;
        while (layer < n && !tracks.isShapeLayer(layer, track))
            ++layer;
        if (layer >= n)
            layer = n - 1;
        else
            while (layer + 1 < n && tracks.isShapeLayer(layer + 1, track))
                ++layer;
    }
    Dictionary d;
    d.insert(QMLeftTimeLineView::keyTrack, qint64(track));
    // A track that has only its track row gives n = 1 and a layer of 0 above; the lower bound of 1
    // keeps the track row's index out of the command.
    d.insert(QMLeftTimeLineView::keyLayer, qint64(std::max(layer, 1)));
    d.insert(QMLeftTimeLineView::keyIsShapeLayer, false);
    tracks.addLayer(d);
}

// --- Media ---

template <class Setup> void QMTrackHeaderCommands::setMedia(Setup setup)
{
    if (!validContextTrack())
        return;
    const int track = m_contextTrack;
    // itemsInLayer answers a list of its own, so the deletions do not disturb this loop.
    for (QMAnimationGroup* old : m_controller.itemsInLayer(0, track))
        m_controller.deleteAnimation(old);
    double y = 0;
    double height = 0;
    m_controller.leftTimeLineView()->convertTrack(track, 0, y, height);
    auto item = std::make_shared<QMAnimationGroup>(
        QRectF(0, y, m_controller.timeLineWidth(), QMLeftTimeLineView::trackRowHeight));
    item->setTrack(track);
    item->setLayer(0);
    // The media are set before addAnimation, so the controller receives a complete item.
    setup(*item);
    m_controller.addAnimation(item);
}

void QMTrackHeaderCommands::contextMenuSetMediaAlbum(const QString& albumName)
{
    setMedia([&](QMAnimationGroup& item) { item.setIPhotoAlbumName(albumName); });
}

void QMTrackHeaderCommands::contextMenuSetMediaFiles(const QStringList& paths)
{
    // setMedia deletes the old media first, so an empty choice has to stop here to leave the track
    // as it was.
    if (paths.isEmpty())
        return;
    setMedia([&](QMAnimationGroup& item) { item.setMediaFilenames(paths); });
}

void QMTrackHeaderCommands::contextMenuSetMediaDemo(int numberOfPhotos)
{
    // Tested before setMedia for the same reason. 1 and 1000 are accepted; 0 and 1001 raise the
    // alert.
    if (numberOfPhotos < 1 || numberOfPhotos > maxDemoPhotos) {
        if (AlertPresenter* alerts = m_controller.alertPresenter())
            alerts->showAlert(QStringLiteral("Number of demo photos too big"),
                QStringLiteral("The number of demo photos can range from 1 to 1000."),
                { QStringLiteral("Cancel") });
        return;
    }
    setMedia([&](QMAnimationGroup& item) { item.setMediaDemos(numberOfPhotos); });
}

void QMTrackHeaderCommands::contextMenuSetMediaTransparentDummy()
{
    // The old item is deleted as with other media, and the placeholder keeps the track row from
    // being left without an item.
    setMedia([](QMAnimationGroup& item) { item.setTransparentDummy(); });
}
