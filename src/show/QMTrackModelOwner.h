#pragma once
// What the track model and the items need from whoever keeps the items (the timeline): the
// items, notice of every structural change so items can be renumbered, the project's picture
// size, where new objects read and write the camera and lights, word of the objects for the scene,
// the playhead, the undo manager
// and the services for loading media. The model knows its owner only through this.
#include "animation/QMObjectInterfaces.h"
#include "animation/QMOpenGLObjectList.h"
#include "show/QMItemQueries.h"

class AlertPresenter;
class QMLeftTimeLineView;
class QMTrackObjects;
class QMTexturePoolProvider;
class UndoManager;

class QMTrackModelOwner {
public:
    virtual ~QMTrackModelOwner() = default;

    // Told after the track model changed its own state, before it redisplays.
    virtual void addTrackAboveTrack(int track) = 0; // items with track >= t move down
    virtual void deleteTrack(int track, int withLayers) = 0; // items on t leave, below move up
    virtual void addLayerAbove(int layer, int forTrack) = 0; // items of t with layer >= k move down
    virtual void deleteLayer(int layer, int forTrack) = 0; // items on (t, k) leave, above move up

    virtual const QMAnimationGroupList& items() const = 0;
    virtual QMAnimationGroup* selectedItem() const = 0;

    virtual int textureSize() const = 0; // picture size for media loading
    // What new scene objects read the camera from and write the camera and lights to; may be
    // none (then they keep their own).
    virtual QMObjectView* sceneTarget() const = 0;
    // The tracks' objects changed: every track's list, in track order, for the scene to show.
    virtual void trackObjectsDidChange(const std::vector<const QMOpenGLObjectList*>& arrays) = 0;
    // A visible camera track, or light track n (1 to 4), went back to frame 0: the scene's camera
    // or that light starts over too.
    virtual void cameraTrackDidReset() = 0;
    virtual void lightTrackDidReset(int lightIndex) = 0;
    virtual int playhead() const = 0;
    // Animates the visible tracks at the frame and redraws.
    virtual void setPlayhead(int frame, bool avoidDrawing, bool avoidScrolling) = 0;
    virtual UndoManager* undoManager() const = 0;
    virtual void updateInspector() = 0;

    virtual QMLeftTimeLineView* leftTimeLineView() const = 0;
    // The same track model as the items see it.
    virtual QMTrackObjects* trackObjects() const = 0;
    virtual QMTexturePoolProvider* texturePoolProvider() const = 0;
    virtual AlertPresenter* alertPresenter() const = 0;
};
