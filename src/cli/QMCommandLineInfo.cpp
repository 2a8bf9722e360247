// quillmere-cli info: a project's tracks, layers and items as lines of text.
#include "cli/QMCommandLine.h"

#include "animation/QMBehavior.h"
#include "show/QMAnimationGroup.h"
#include "show/QMLeftTimeLineView.h"
#include "timeline/QMTimeLineView.h"

namespace {

// Turns a project into a text summary. runInfo opens the project without a drawing view, takes the
// playhead, marks and items from the timeline and the tracks and layers from the timeline's
// left-hand view, and gathers everything in one string that is printed at the end. itemKind
// supplies the words for an item's type in the item lines. The references point into the open
// document, so session has to live until the text is complete.
QString itemKind(const QMAnimationGroup& item)
{
    switch (item.animationType()) {
    case QMItemTypeContainer:
        return QStringLiteral("container");
    case QMItemTypeBehavior:
        return QStringLiteral("animation");
    case QMItemTypeIPhotoAlbum:
        return QStringLiteral("album \"%1\"").arg(item.iPhotoAlbumName());
    case QMItemTypeFiles:
        return QStringLiteral("files (%1)").arg(item.mediaFilenames().size());
    case QMItemTypeDemoPhotos:
        return QStringLiteral("demo photos (%1)").arg(item.numberOfDemoPhotos());
    case QMItemTypeTransparentDummy:
        return QStringLiteral("transparent placeholder");
    case QMItemTypeCamera:
        return QStringLiteral("camera");
    // Lights have no case of their own: isLightItem is asked only when none of the types above
    // matched. A type that is no light either is shown by its number, so the line still tells
    // which one it was.
    default:
        if (item.isLightItem())
            return QStringLiteral("light %1").arg(item.lightNumber());
        return QStringLiteral("type %1").arg(item.animationType());
    }
}

int runInfo(const QMCliInvocation& invocation, QMCliContext& context)
{
    if (invocation.positional.size() != 1)
        return qmCliUsageError(context, QStringLiteral("info"), QStringLiteral("one PROJECT is needed"));
    std::unique_ptr<QMSessionDocument> session
        = qmCliOpenProject(invocation.positional[0], qmCliFramesPerSecond(), context);
    if (!session)
        return QMCliExitFailure;
    const QMDocument* document = &session->document();

    const QMTimeLineView& timeline = document->timeLineController();
    const QMLeftTimeLineView& tracks = *timeline.leftTimeLineView();
    QString text;
    text += QStringLiteral("Project %1\n").arg(invocation.positional[0]);
    text += QStringLiteral("Photo size %1, playhead %2, marks %3 to %4, export size %5 x %6\n")
                .arg(timeline.textureSize())
                .arg(timeline.playhead())
                .arg(timeline.markIn())
                .arg(timeline.markOut())
                .arg(document->movieExportSize().width())
                .arg(document->movieExportSize().height());
    text += QStringLiteral("%1 tracks\n").arg(tracks.numTracks());
    for (int t = 0; t < tracks.numTracks(); ++t) {
        text += QStringLiteral("Track %1 \"%2\"%3, %4 layers, %5 objects\n")
                    .arg(t)
                    .arg(tracks.titleForTrack(t, 0),
                        tracks.trackIsVisible(t) ? QString() : QStringLiteral(" (hidden)"))
                    .arg(tracks.numLayersOfTrack(t))
                    .arg(tracks.openGLObjectsOfTrack(t).size());
        // Layer 0 stands for the track itself, and its title is already on the track line, so the
        // list starts at 1 although the count includes it. A track printed with 3 layers is
        // followed by lines for layers 1 and 2.
        for (int layer = 1; layer < tracks.numLayersOfTrack(t); ++layer) {
            // Each layer has one bit in the track's mask: with a mask of 5, binary 101, layer 2 is
            // active and layer 1 is not. The limit is tested first so that the shift stays within
            // QMMaxLayers; a layer at or above it counts as inactive.
            const bool active = (layer < QMMaxLayers) && ((tracks.layerActiveForTrack(t) >> layer) & 1u);
            // isShapeLayer takes the layer first and the track second, the reverse of
            // titleForTrack, and a swap would still compile. The last arg call fills its three
            // places in one pass, so a title holding text such as %3 is printed as it stands.
            text += QStringLiteral("  layer %1 \"%2\": %3%4\n")
                        .arg(layer)
                        .arg(tracks.titleForTrack(t, layer),
                            tracks.isShapeLayer(layer, t) ? QStringLiteral("container layer")
                                                          : QStringLiteral("animation layer"),
                            active ? QString() : QStringLiteral(" (inactive)"));
        }
    }
    text += QStringLiteral("%1 items\n").arg(timeline.items().size());
    // Items come in the timeline's own order, not sorted by track, which is why each line carries
    // its track and layer.
    for (const auto& item : timeline.items()) {
        const QRectF frame = item->frame();
        // The item's rectangle counts frames along x, and the casts drop any fraction. The end
        // printed below is the last frame covered, hence the minus 1: x 10 and width 25 give
        // frames 10 to 34.
        const int first = static_cast<int>(frame.x());
        const int length = static_cast<int>(frame.width());
        text += QStringLiteral("  track %1 layer %2: %3, frames %4 to %5")
                    .arg(item->track())
                    .arg(item->layer())
                    .arg(itemKind(*item))
                    .arg(first)
                    .arg(first + length - 1);
        // behavior() can be null, and the line then goes without a title and class name.
        if (const QMBehavior* behavior = item->behavior())
            text += QStringLiteral(", \"%1\" (%2)").arg(behavior->title(), behavior->className());
        if (item->isLocked())
            text += QStringLiteral(", locked");
        text += QLatin1Char('\n');
    }
    context.print(text);
    return QMCliExitSuccess;
}

} // namespace

// The empty braces say that info has no options of its own; runInfo reads nothing but the one
// positional PROJECT.
QMCliSubcommand qmCliInfoSubcommand()
{
    return { QStringLiteral("info"), QStringLiteral("info PROJECT"),
        QStringLiteral("summarise a project's tracks and items"),
        QStringLiteral(
            "Prints the tracks with their layers and every item with its kind, frames and behavior.\n"),
        {}, runInfo };
}
