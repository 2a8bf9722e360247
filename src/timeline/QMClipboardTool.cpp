/*
 * Writes the selected item to the pasteboard as an XML property list and builds a new item from
 * that data on paste. Pasting first settles the target row and then splits by kind: a behavior
 * must pass the checks of pasteBehaviorItem and lands at the playhead, while media takes over
 * layer 0 of its track. The refusals made here come before the timeline is changed, and beep or
 * show an alert. canCopy and canPaste answer whether the actions make sense; the actions do their
 * own checks.
 */
#include "timeline/QMClipboardTool.h"

#include "timeline/QMTimeLineController.h"

#include "foundation/AlertPresenter.h"
#include "foundation/Pasteboard.h"
#include "foundation/PropertyList.h"
#include "foundation/UndoManager.h"

namespace {

const QString illegalLayerTitle = QStringLiteral("Illegal Layer for Animation");
const QString illegalTrackTitle = QStringLiteral("Illegal Track Type for Animation");
const QString noSpaceTitle = QStringLiteral("No space for new Animation");

// These are the kinds that paste has a case for; a kind added here alone could be copied but would
// just beep on paste.
bool isCopyableKind(int animationType)
{
    return animationType == QMItemTypeBehavior || animationType == QMItemTypeIPhotoAlbum
        || animationType == QMItemTypeFiles || animationType == QMItemTypeDemoPhotos;
}

// Brackets the steps of one paste into a single undo step.
class UndoGroup {
public:
    explicit UndoGroup(UndoManager* undo)
        : m_undo(undo)
    {
        if (m_undo)
            m_undo->beginUndoGrouping();
    }
    // Closing in the destructor covers each way out of the scope, so a group can't stay open after
    // an early return.
    ~UndoGroup()
    {
        if (m_undo)
            m_undo->endUndoGrouping();
    }
    // A copy would end the same group a second time.
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    UndoManager* m_undo;
};

} // namespace

void QMClipboardTool::copy()
{
    Pasteboard* pasteboard = services().pasteboard;
    const QMAnimationGroup* selected = timeLine().selectedItem();
    // Empty both when nothing is selected and when the item can't be written as XML. Testing it
    // before clear() keeps the old clipboard content on failure.
    const std::optional<QByteArray> xml
        = selected ? PropertyList::toXml(selected->encodedDictionary()) : std::nullopt;
    if (!pasteboard || !xml) {
        beep();
        return;
    }
    pasteboard->clear();
    pasteboard->setData(QMTimeLineController::animationPboardType, *xml);
}

void QMClipboardTool::cut()
{
    // Without a clipboard the cut would only delete.
    if (!timeLine().selectedItem() || !services().pasteboard) {
        beep();
        return;
    }
    copy();
    timeLine().deleteAnimation(timeLine().selectedItem());
    timeLine().selectItem(nullptr);
}

void QMClipboardTool::refusePaste(const QString& title, const QString& message)
{
    if (services().alertPresenter)
        services().alertPresenter->showAlert(title, message, { QStringLiteral("Cancel") });
}

void QMClipboardTool::paste()
{
    Pasteboard* pasteboard = services().pasteboard;
    if (!pasteboard || !pasteboard->hasType(QMTimeLineController::animationPboardType)) {
        beep();
        return;
    }
    const PropertyList::ReadResult read
        = PropertyList::read(pasteboard->data(QMTimeLineController::animationPboardType));
    auto item = std::make_shared<QMAnimationGroup>(QRectF());
    // The order of the tests matters: read.value is used once the read is known to have succeeded.
    // initWithDictionary also fills the item, whose frame stays empty until the row is known.
    if (!read.ok() || read.value->typeId() != QMetaType::QVariantMap
        || !item->initWithDictionary(read.value->toMap(), services().quartzCompositionsAvailable)) {
        beep();
        return;
    }

    const QMTimeLineController& t = timeLine();
    const QMAnimationGroup* selected = t.selectedItem();
    // A selected row wins over the selected item's row, and track 0 is the last resort. Track and
    // layer fall back separately: a selected track 2 with no selected layer takes the layer from
    // the selected item, if any.
    const int track = t.selectedTrack() >= 0 ? t.selectedTrack() : (selected ? selected->track() : 0);
    const int layer = t.selectedLayer() >= 0 ? t.selectedLayer() : (selected ? selected->layer() : 0);
    // A row selection can outlive its row (a deleted track); there is nowhere to paste then.
    if (track >= tracks().numTracks() || layer >= tracks().numLayersOfTrack(track)) {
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
        UndoGroup group(services().undoManager);
        if (QMAnimationGroup* old = timeLine().itemForTrackMedia(track))
            timeLine().deleteAnimation(old);
        double y = 0;
        double height = 0;
        rowOf(track, 0, y, height);
        item->setTrack(track);
        item->setLayer(0);
        // Media starts at 0 and spans the whole timeline, so neither the playhead nor the copied
        // width counts.
        item->setFrame(QRectF(0, y, timeLine().timeLineWidth(), height));
        timeLine().addAnimation(std::move(item));
        return;
    }
    default:
        beep();
        return;
    }
}

QMAnimationGroup* QMClipboardTool::pasteBehaviorItem(
    std::shared_ptr<QMAnimationGroup> item, int track, int layer)
{
    // The local name hides the inherited function tracks(), hence the qualified call.
    const QMLeftTimeLineView& tracks = QMTimeLineTool::tracks();
    const int playhead = timeLine().playhead();
    if (!item->behavior()) {
        beep();
        return nullptr;
    }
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
    // Light and camera behaviors need a track of their own kind, and plain animations are kept off
    // both. Other behavior types have no track restriction here.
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
    // Layer 0 can't be a container, so a result of 0 or less means that no container limits this
    // layer.
    const int shapeLayer = tracks.shapeLayerForLayer(layer, track);
    if (shapeLayer > 0) {
        const QMAnimationGroup* container = timeLine().itemInLayer(shapeLayer, track, playhead);
        if (!container) {
            refusePaste(QStringLiteral("No Container for new Animation"),
                QStringLiteral("The playhead is not located within a Container. Set playhead within a "
                               "Container and try again."));
            return nullptr;
        }
        // Frame x and width use the playhead's unit. With a container from 50 to 150 and the
        // playhead at 100, a width of 50 just fits and 60 is refused.
        if (playhead + width > container->frame().x() + container->frame().width()) {
            refusePaste(noSpaceTitle,
                QStringLiteral("There is not enough space left in the Container. Adjust "
                               "playhead position and try again."));
            return nullptr;
        }
    }
    // Being inside the container isn't enough, as another item in the target layer may already
    // take up that time.
    if (!timeLine().isEmptyAtTime(playhead, static_cast<int>(width), track, layer)) {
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
    // The copied width is kept, but the start comes from the playhead and the row's position and
    // height from rowOf.
    item->setFrame(QRectF(playhead, y, width, height));
    return timeLine().addAnimation(std::move(item));
}

bool QMClipboardTool::canCopy() const
{
    const QMAnimationGroup* selected = timeLine().selectedItem();
    return selected && isCopyableKind(selected->animationType());
}

// Looks at the data type alone; whether the content can be read shows when paste decodes it.
bool QMClipboardTool::canPaste() const
{
    return services().pasteboard && services().pasteboard->hasType(QMTimeLineController::animationPboardType);
}
