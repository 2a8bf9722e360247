// The timeline controller's clipboard: copy, cut and paste of one item in its file form.
#include "timeline/QMTimeLineController.h"

#include "foundation/AlertPresenter.h"
#include "foundation/Pasteboard.h"
#include "foundation/PropertyList.h"
#include "foundation/UndoManager.h"

namespace {

const QString illegalLayerTitle = QStringLiteral("Illegal Layer for Animation");
const QString illegalTrackTitle = QStringLiteral("Illegal Track Type for Animation");
const QString noSpaceTitle = QStringLiteral("No space for new Animation");

// Decides when Cut and Copy are enabled. The switch in paste() accepts the same four kinds, so a
// kind added here needs a case there too.
bool isCopyableKind(int animationType)
{
    return animationType == QMItemTypeBehavior || animationType == QMItemTypeIPhotoAlbum
        || animationType == QMItemTypeFiles || animationType == QMItemTypeDemoPhotos;
}

// Brackets the steps of one paste into a single undo step.
class UndoGroup {
public:
    // A null manager is allowed and makes the group do nothing. The manager is not owned and must
    // outlive the group.
    explicit UndoGroup(UndoManager* undo)
        : m_undo(undo)
    {
        if (m_undo)
            m_undo->beginUndoGrouping();
    }
    // Closing in the destructor keeps begin and end balanced on each way out of the scope.
    ~UndoGroup()
    {
        if (m_undo)
            m_undo->endUndoGrouping();
    }
    // A copy would close the same group a second time.
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    UndoManager* m_undo;
};

} // namespace

void QMTimeLineController::copy()
{
    Pasteboard* pasteboard = m_services.pasteboard;
    const std::optional<QByteArray> xml
        = m_selectedItem ? PropertyList::toXml(m_selectedItem->encodedDictionary()) : std::nullopt;
    // Tested before the clipboard is cleared, so with nothing selected, or an item that cannot be
    // written as XML, the earlier contents survive.
    if (!pasteboard || !xml) {
        beep();
        return;
    }
    pasteboard->clear();
    pasteboard->setData(animationPboardType, *xml);
}

void QMTimeLineController::cut()
{
    // Without a clipboard the cut would only delete.
    if (!m_selectedItem || !m_services.pasteboard) {
        beep();
        return;
    }
    // Must come before the deletion, because copy() encodes m_selectedItem and deleteAnimation
    // clears it.
    copy();
    deleteAnimation(m_selectedItem);
    // A refused deletion leaves the selection set, so it is cleared here for that case too.
    m_selectedItem = nullptr;
    m_selectedSeizeKnob = -1;
}

// Only shows the alert; the caller has to return by itself. Without a presenter the paste ends
// silently.
void QMTimeLineController::refusePaste(const QString& title, const QString& message)
{
    if (m_services.alertPresenter)
        m_services.alertPresenter->showAlert(title, message, { QStringLiteral("Cancel") });
}

void QMTimeLineController::paste()
{
    Pasteboard* pasteboard = m_services.pasteboard;
    if (!pasteboard || !pasteboard->hasType(animationPboardType)) {
        beep();
        return;
    }
    const PropertyList::ReadResult read = PropertyList::read(pasteboard->data(animationPboardType));
    auto item = std::make_shared<QMAnimationGroup>(QRectF());
    // The order matters: the value may be read only after ok(), and toMap is meaningful only for a
    // map. Data that fails one of the tests ends in a beep with the timeline unchanged.
    if (!read.ok() || read.value->typeId() != QMetaType::QVariantMap
        || !item->initWithDictionary(read.value->toMap(), m_services.quartzCompositionsAvailable)) {
        beep();
        return;
    }

    // A selected row wins over the selected item's row, and 0 is the last resort. Track and layer
    // are chosen separately: with no row selected and an item on track 2, layer 1, the target is 2
    // and 1.
    const int track = m_selectedTrack >= 0 ? m_selectedTrack : (m_selectedItem ? m_selectedItem->track() : 0);
    const int layer = m_selectedLayer >= 0 ? m_selectedLayer : (m_selectedItem ? m_selectedItem->layer() : 0);
    // A row selection can outlive its row (a deleted track); there is nowhere to paste then.
    if (track >= m_leftTimeLineView->numTracks() || layer >= m_leftTimeLineView->numLayersOfTrack(track)) {
        beep();
        return;
    }

    switch (item->animationType()) {
    case QMItemTypeBehavior:
        pasteBehaviorItem(std::move(item), track, layer);
        return;
    case QMItemTypeIPhotoAlbum:
    case QMItemTypeFiles:
    case QMItemTypeDemoPhotos: {
        // Replacing the track's media is one step: its deletion and the addition undo together.
        UndoGroup group(m_services.undoManager);
        // The old media must leave first, so that the new item finds the row free. Both calls
        // register their own undo entry, which the group joins.
        if (QMAnimationGroup* old = itemForTrackMedia(track))
            deleteAnimation(old);
        double y = 0;
        double height = 0;
        rowOf(track, 0, y, height);
        // The dictionary brought the place the item was copied from; it is replaced by the media
        // row of the target track, layer 0, over the full width.
        item->setTrack(track);
        item->setLayer(0);
        item->setFrame(QRectF(0, y, timeLineWidth(), height));
        addAnimation(std::move(item));
        return;
    }
    default:
        beep();
        return;
    }
}

QMAnimationGroup* QMTimeLineController::pasteBehaviorItem(
    std::shared_ptr<QMAnimationGroup> item, int track, int layer)
{
    const QMLeftTimeLineView& tracks = *m_leftTimeLineView;
    // The checks from here to isEmptyAtTime run before the item gets its new place, so a refused
    // paste changes neither the timeline nor the undo stack.
    if (!item->behavior()) {
        beep();
        return nullptr;
    }
    // Layer 0 is the media row; initWithDictionary drops a behavior found there when a project is
    // loaded. This is also the target when only a media item is selected.
    if (layer == 0) {
        refusePaste(illegalLayerTitle,
            QStringLiteral("The animation on the clipboard can't be pasted into a media track."));
        return nullptr;
    }
    if (tracks.isShapeLayer(layer, track)) {
        refusePaste(illegalLayerTitle,
            QStringLiteral("The animation on the clipboard can't be pasted into a Container track."));
        return nullptr;
    }
    // The match is needed both ways: light and camera behaviors go only onto their own kind of
    // track, and ordinary animations onto neither. Other types pass without a track check.
    switch (item->behavior()->behaviorType()) {
    case QMBehaviorTypeLight:
        if (!tracks.trackIsLightTrack(track)) {
            refusePaste(illegalTrackTitle,
                QStringLiteral("The animation on the clipboard can only be pasted into a light track."));
            return nullptr;
        }
        break;
    case QMBehaviorTypeCamera:
        if (!tracks.trackIsCameraTrack(track)) {
            refusePaste(illegalTrackTitle,
                QStringLiteral("The animation on the clipboard can only be pasted into a camera track."));
            return nullptr;
        }
        break;
    case QMBehaviorTypeAnimation:
        if (tracks.trackIsLightTrack(track) || tracks.trackIsCameraTrack(track)) {
            refusePaste(illegalTrackTitle,
                QStringLiteral("The animation on the clipboard can't be pasted into a "
                               "light or camera track."));
            return nullptr;
        }
        break;
    default:
        break;
    }

    const double width = item->frame().width();
    // Above 0 means that the target layer belongs to a container layer, and the animation must
    // then lie within the container found at the playhead.
    const int shapeLayer = tracks.shapeLayerForLayer(layer, track);
    if (shapeLayer > 0) {
        const QMAnimationGroup* container = itemInLayer(shapeLayer, track, m_playhead);
        if (!container) {
            refusePaste(QStringLiteral("No Container for new Animation"),
                QStringLiteral("The playhead is not located within a Container. Set playhead within a "
                               "Container and try again."));
            return nullptr;
        }
        // Ending exactly at the container's end is allowed. In a container from 100 to 300 with
        // the playhead at 250, a width of 50 fits and 51 is refused.
        if (m_playhead + width > container->frame().x() + container->frame().width()) {
            refusePaste(noSpaceTitle,
                QStringLiteral("There is not enough space left in the Container. Adjust "
                               "playhead position and try again."));
            return nullptr;
        }
    }
    if (!isEmptyAtTime(m_playhead, static_cast<int>(width), track, layer)) {
        refusePaste(noSpaceTitle,
            QStringLiteral("There is not enough space after the timeline. Adjust playhead "
                           "position and try again."));
        return nullptr;
    }
    double y = 0;
    double height = 0;
    rowOf(track, layer, y, height);
    item->setTrack(track);
    item->setLayer(layer);
    // The item starts at the playhead and keeps its copied width; its height is set again by
    // addAnimation. That call also registers the undo step, so no group is needed here.
    item->setFrame(QRectF(m_playhead, y, width, height));
    return addAnimation(std::move(item));
}

bool QMTimeLineController::validateMenuItem(QMTimeLineAction action) const
{
    switch (action) {
    case QMTimeLineAction::Cut:
    case QMTimeLineAction::Copy:
        return m_selectedItem && isCopyableKind(m_selectedItem->animationType());
    case QMTimeLineAction::Paste:
        // Looks only at the type on the clipboard, not at the data, so the command can be enabled
        // and paste() still beep or refuse.
        return m_services.pasteboard && m_services.pasteboard->hasType(animationPboardType);
    default:
        return QMTimeLineView::validateMenuItem(action);
    }
}
