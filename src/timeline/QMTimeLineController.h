#pragma once
// One document's timeline: the undoable commands on the item list (adding and deleting items,
// moving and resizing them, seize points, option edits from the inspector, renumbering items when
// the track model changes), the animation engine it owns, and the interaction, which it hands to
// its tools (select, move, trim, seize, drop, playhead, clipboard). Widgets that only show the
// timeline or read its state reach it through QMTimeLineView and the published interfaces.
#include "animation/QMAnimationEngine.h"
#include "foundation/Clock.h"
#include "foundation/Dictionary.h"
#include "show/QMItemOptionsEditing.h"
#include "show/QMShowFrame.h"
#include "timeline/QMClipboardTool.h"
#include "timeline/QMDropTool.h"
#include "timeline/QMItemDrag.h"
#include "timeline/QMMoveTool.h"
#include "timeline/QMPlayheadTool.h"
#include "timeline/QMSeizeTool.h"
#include "timeline/QMSelectTool.h"
#include "timeline/QMSnapping.h"
#include "timeline/QMSoundtrackTimeLine.h"
#include "timeline/QMTextureSizeControl.h"
#include "timeline/QMTimeLineDisplayOptions.h"
#include "timeline/QMTimeLineKeys.h"
#include "timeline/QMTimeLineView.h"
#include "timeline/QMTrimTool.h"

#include <functional>
#include <memory>

class Pasteboard;
struct Notification;

// One seize point of an item, as the seize-point commands add and remove it.
struct QMSeizePointChange {
    std::shared_ptr<QMAnimationGroup> animation;
    int seizePointIndex = 0;
    float seizePointTime = 0;
    float seizePointLevel = 0;
};

// The dragged item's place before and after, as the move and resize commands apply it.
struct QMFrameChange {
    std::shared_ptr<QMAnimationGroup> animationGroup;
    double oldX = 0;
    double newX = 0;
    double oldWidth = 0;
    double newWidth = 0;
};

// One seize point moved by dragging its knob.
struct QMSeizePointMove {
    std::shared_ptr<QMAnimationGroup> animation;
    int seizePointIndex = 0;
    float oldSeizePointTime = 0;
    float oldSeizePointLevel = 0;
    float newSeizePointTime = 0;
    float newSeizePointLevel = 0;
};

class QMTimeLineController final : public QMTimeLineView,
                                   public QMSoundtrackTimeLine,
                                   public QMTextureSizeControl,
                                   public QMTimeLineDisplayOptions {
public:
    static const QString animationPboardType; // "ComQuillmereAnimationPboardType"
    static const char* const documentWillGoFullScreenNotification; // "QMDocumentWillGoFullScreen"
    static constexpr int fastStep = QMPlayheadTool::fastStep;
    static constexpr double playheadStripWidth = QMPlayheadTool::playheadStripWidth;
    static constexpr int avoidDrawingLimit = QMPlayheadTool::avoidDrawingLimit;
    static constexpr double lineScrollStep = 32;

    explicit QMTimeLineController(const QMTimeLineServices& services);
    ~QMTimeLineController() override;

    // --- Renumbering after the track model changed ---
    void addTrackAboveTrack(int track) override;
    void addTrackBelowTrack(int track);
    void deleteTrack(int track, int withLayers) override;
    void addLayerAbove(int layer, int forTrack) override;
    void deleteLayer(int layer, int forTrack) override;
    // Every item's y from its row, and its frame applied again.
    void updateItemFrames();

    // --- Adding and deleting, one undo step each ---
    // Places the item on its row, inserts it and loads its media; nullptr (and no undo step)
    // when the media could not be loaded.
    QMAnimationGroup* addAnimation(std::shared_ptr<QMAnimationGroup> item);
    // Refused with an alert for a container that still holds animations.
    void deleteAnimation(QMAnimationGroup* item);
    void deleteSelectedItem() { m_selectTool.deleteSelectedItem(); }
    // A files item's list replaced in place (same frame, lock and title) and its media loaded
    // again; undoable, unnamed so the caller names the step. False when nothing changed.
    bool replaceMediaFilenames(QMAnimationGroup* item, const QStringList& filenames);
    void addSeizePoint(const QMSeizePointChange& change);
    void deleteSeizePoint(const QMSeizePointChange& change);

    // --- Mouse editing: a click selects, a drag edits, the release commits one undo step ---
    static constexpr double resizeZoneWidth = QMTrimTool::resizeZoneWidth;
    static constexpr double snapDistance = QMSnapping::snapDistance;
    static constexpr double minimumContainerWidth = QMTrimTool::minimumContainerWidth;
    static constexpr double minimumItemWidth = QMTrimTool::minimumItemWidth;
    static constexpr double autoscrollInterval = 0.1;
    // False when no drag follows (no item, or a locked one).
    bool mouseDown(const QPointF& point, QMMouseModifiers modifiers);
    void mouseDragged(const QPointF& point, QMMouseModifiers modifiers);
    void mouseUp();
    QMDragMode dragMode() const { return m_drag.mode; }
    bool isAutoscrolling() const { return m_autoscrollTimer != 0; }
    // The playhead within 5 frames, else the nearest item end or snap frame within 5; -1 for none.
    // Shows the snap indicator. Callers accept only results above 0.
    double snapPointForObject(const QMAnimationGroup& item, double frame, QMMouseModifiers modifiers)
    {
        return m_snapping.snapPointForObject(item, frame, modifiers);
    }
    // More frames item edges snap to (the music's beats), in increasing order.
    void setSnapFrames(std::vector<int> frames) override { m_snapping.setSnapFrames(std::move(frames)); }
    const std::vector<int>& snapFrames() const { return m_snapping.snapFrames(); }
    // Items stay inside their container; containers stay around their items.
    QPointF layerRangeAdjustedPosition(const QPointF& position, const QMAnimationGroup& item) const
    {
        return m_moveTool.layerRangeAdjustedPosition(position, item);
    }
    QSizeF layerRangeAdjustedSize(const QSizeF& size, const QMAnimationGroup& item) const
    {
        return m_trimTool.layerRangeAdjustedSize(size, item);
    }
    void setAnimationOriginToFrame(const QMFrameChange& change);
    void setAnimationSizeToFrame(const QMFrameChange& change);
    void moveSeizePoint(const QMSeizePointMove& move);

    // --- Dropping library entries and media on the rows (QMDropTool) ---
    static constexpr double containerDragWidth = QMDropTool::containerDragWidth;
    static constexpr double itemDragWidth = QMDropTool::itemDragWidth;
    static constexpr double mediaDragMargin = QMDropTool::mediaDragMargin;
    static constexpr int pushSteps = QMDropTool::pushSteps;
    static constexpr double pushInterval = QMDropTool::pushInterval;
    bool draggingEntered(const Pasteboard& pasteboard, const QPointF& point)
    {
        return m_dropTool.draggingEntered(pasteboard, point);
    }
    bool draggingUpdated(const Pasteboard& pasteboard, const QPointF& point)
    {
        return m_dropTool.draggingUpdated(pasteboard, point);
    }
    void draggingExited() { m_dropTool.draggingExited(); }
    bool performDragOperation(const Pasteboard& pasteboard, const QPointF& point)
    {
        return m_dropTool.performDragOperation(pasteboard, point);
    }
    void concludeDragOperation() { m_dropTool.concludeDragOperation(); }
    // Whether the user holds the key that makes dropped files replace a track's files rather
    // than join them (QMMediaDrop); the widget tells it with each drag event.
    void setDropReplacesMedia(bool replaces) { m_dropTool.setDropReplacesMedia(replaces); }
    bool dropReplacesMedia() const { return m_dropTool.dropReplacesMedia(); }
    QString mediaDropHint() const { return m_dropTool.mediaDropHint(); }
    bool doAnimationDrag(const QPointF& point) { return m_dropTool.doAnimationDrag(point); }
    bool deactivateDragging() { return m_dropTool.deactivateDragging(); }
    static bool isCameraAnimationClassName(const QString& className)
    {
        return QMDropTool::isCameraAnimationClassName(className);
    }
    static bool isLightAnimationClassName(const QString& className)
    {
        return QMDropTool::isLightAnimationClassName(className);
    }
    QMAnimationGroup* getGroupLeftOfTime(double time, int inTrack, int inLayer) const
    {
        return m_dropTool.getGroupLeftOfTime(time, inTrack, inLayer);
    }
    bool itemExceedsDragAllowedArea(const QRectF& frame) const
    {
        return m_dropTool.itemExceedsDragAllowedArea(frame);
    }
    QMAnimationGroupPointers getDragMovedItemsListForObject(
        const QMAnimationGroup& item, double& rightDrag) const
    {
        return m_dropTool.getDragMovedItemsListForObject(item, rightDrag);
    }
    void animateTimeLineInsertForItems(const QMAnimationGroupPointers& items, bool insert)
    {
        m_dropTool.animateTimeLineInsertForItems(items, insert);
    }
    void animateTimeLineInsertFrom(
        const QMAnimationGroupPointers& from, const QMAnimationGroupPointers& to, double newRightDrag)
    {
        m_dropTool.animateTimeLineInsertFrom(from, to, newRightDrag);
    }
    void finishPushAnimation() { m_dropTool.finishPushAnimation(); }
    bool isPushAnimating() const { return m_dropTool.isPushAnimating(); }

    const QMDragPayload& dragPayload() const { return m_dropTool.dragPayload(); }
    QMDragKind dragType() const { return m_dropTool.dragPayload().dragType; }
    QMAnimationGroup* draggedAnimation() const { return m_dropTool.draggedAnimation(); }
    bool dragDrawDraggedAnimation() const { return m_dropTool.dragDrawDraggedAnimation(); }
    int dragTrack() const { return m_dropTool.dragTrack(); }
    int dragLayer() const { return m_dropTool.dragLayer(); }
    QMAnimationGroup* dragAllowedLayerItem() const { return m_dropTool.dragAllowedLayerItem(); }
    double dragAllowedMinX() const { return m_dropTool.dragAllowedMinX(); }
    double dragAllowedMaxX() const { return m_dropTool.dragAllowedMaxX(); }
    const QMAnimationGroupPointers& dragMovedItems() const { return m_dropTool.dragMovedItems(); }
    double dragMovedToRight() const { return m_dropTool.dragMovedToRight(); }
    std::unique_ptr<QMBehavior> newBehavior(const QString& className, const QString& title) const
    {
        return m_dropTool.newBehavior(className, title);
    }
    static bool setMediaOfItem(QMAnimationGroup& item, const QMDragPayload& payload)
    {
        return QMDropTool::setMediaOfItem(item, payload);
    }
    bool numFilesIsBelowMax(const QStringList& paths) const { return m_dropTool.numFilesIsBelowMax(paths); }

    // --- Option editing: the model's commands (optionsEditing), and the redraw that follows
    // each change they announce ---
    QMItemOptionsEditing& optionsEditing() { return m_optionsEditing; }
    void animationDidStartEditing(QMAnimationGroup* item) { m_optionsEditing.animationDidStartEditing(item); }
    // The notification's object is the behavior whose option changed, or an item without one.
    // One of another document's items, or none, is ignored.
    void behaviorOptionsDidChange(const Notification& notification);
    void animationDidEndEditing(QMAnimationGroup* item)
    {
        m_optionsEditing.animationDidEndEditing(sharedItem(item));
    }
    void setAnimationOptionsToDict(const QMAnimationOptionsChange& change)
    {
        m_optionsEditing.setAnimationOptionsToDict(change);
    }
    bool animationDidChangeDuringEditing() const
    {
        return m_optionsEditing.animationDidChangeDuringEditing();
    }
    const Dictionary& editedAnimationsDictionary() const
    {
        return m_optionsEditing.editedAnimationsDictionary();
    }
    void updateSelectedItemIndicator();

    // --- Clipboard (QMClipboardTool) ---
    void copy() { m_clipboardTool.copy(); }
    void cut() { m_clipboardTool.cut(); }
    void paste() { m_clipboardTool.paste(); }
    bool validateMenuItem(QMTimeLineAction action) const override;

    // The Edit menu's Lock and Unlock work on the selected item.
    bool canLockSelectedItem() const { return m_selectedItem && !m_selectedItem->isLocked(); }
    bool canUnlockSelectedItem() const { return m_selectedItem && m_selectedItem->isLocked(); }

    // --- Keyboard and main menu ---
    void keyDown(QMKey key, bool optionKey);
    void mainMenuAddTrack();
    void mainMenuDeleteTrack();

    // --- Playhead and playback (QMPlayheadTool) ---
    // Clamps the frame to the timeline, redraws the timeline (every tenth time with
    // avoidDrawing), scrolls it into view unless avoidScrolling, and animates the scene.
    void setPlayhead(int frame, bool avoidDrawing = false, bool avoidScrolling = false) override
    {
        m_playheadTool.setPlayhead(frame, avoidDrawing, avoidScrolling);
    }
    // The scene of the frame (clamped to the timeline): the engine brings every visible track's
    // objects to it, and the camera and light behaviors write into scene.scene, which comes in
    // as the scene the frame starts from (the frame before, for a caller that plays). No view
    // is touched. Allocates nothing once scene has held a frame.
    const QMShowFrame& evaluate(int frame, QMShowFrame& scene);
    // The frame at the scene view, as setPlayhead shows it: evaluated from the view's scene,
    // whose camera and lights the frame's behaviors set; the playhead, the timeline's drawing
    // and its scrolling stay as they are.
    void animateFrame(int frame);
    // The frame last shown in the scene view.
    const QMShowFrame& playheadFrame() const { return m_playheadFrame; }
    void refreshDisplay() { setPlayhead(m_playhead); }
    void play() override { m_playheadTool.play(); }
    bool isPlaying() const override { return m_playheadTool.isPlaying(); }
    void playOneFrame() { m_playheadTool.playOneFrame(); }
    void fastForward() { m_playheadTool.fastForward(); }
    void fastRewind() { m_playheadTool.fastRewind(); }
    void gotoFirstAnimation() { m_playheadTool.gotoFirstAnimation(); }
    void gotoLastAnimation() { m_playheadTool.gotoLastAnimation(); }
    // Another document takes the screen: stop playing.
    void documentWillGoFullScreen(const Notification& notification)
    {
        m_playheadTool.documentWillGoFullScreen(notification);
    }
    void postDocumentWillGoFullScreen() { m_playheadTool.postDocumentWillGoFullScreen(); }

    QMAnimationEngine& animationEngine() { return m_animationEngine; }
    int avoidDrawingCounter() const { return m_playheadTool.avoidDrawingCounter(); }
    int lastDrawingPlayhead() const { return m_playheadTool.lastDrawingPlayhead(); }
    double timeAtPlayStart() const override { return m_playheadTool.timeAtPlayStart(); }
    // The frames of the current (or last) playback run; each Play starts them anew.
    const QMPlaybackStatistics& playbackStatistics() const override
    {
        return m_playheadTool.playbackStatistics();
    }
    // Whether the window shows them (off by default).
    bool displayPlaybackStatistics() const override { return m_playheadTool.displayPlaybackStatistics(); }
    void setDisplayPlaybackStatistics(bool on) override { m_playheadTool.setDisplayPlaybackStatistics(on); }
    int playheadAtPlayStart() const override { return m_playheadTool.playheadAtPlayStart(); }
    int playhead() const override { return m_playhead; }
    int framesPerSecond() const override { return m_framesPerSecond; }
    int showFrames() const override { return m_markOut > 0 ? m_markOut : lastAnimatedFrame() + 1; }
    const Clock* playbackClock() const override { return m_services.clock; }
    void redisplayScene() override { setPlayhead(m_playhead, false, true); }

    // --- File form ---
    // The timeline's keys, the tracks ("NumberOfTracks", "Track %d") and "Items", all in one
    // flat dictionary that the document completes with its own keys.
    Dictionary encodedDictionary() const;
    // Rebuilds the tracks and items from a project dictionary; values of the wrong kind read as
    // missing. Items whose behavior class cannot be made are dropped and listed in one alert.
    void initWithDictionary(const Dictionary& dictionary);
    // The tags of the texture-size menu: 64, 128, 256, 512, 1024, 2048 and 4096 (for 4K movies; the
    // menus offer only the sizes the graphics card takes).
    static bool isTextureSizeTag(int size);
    // The photo-size menu: from the warning size on, an alert asks first. Every track's media
    // is loaded again at the new size. False when the size stays (cancelled, the same or not a
    // menu size): the menu shows the old size again.
    bool getTextureSizeFrom(int size) override;
    int textureSize() const override { return m_textureSize; }
    // A new document's photo size, before anything was loaded: no question, nothing reloaded.
    // Ignored for a size that is not on the menu or once the timeline holds items.
    void setInitialTextureSize(int size);
    // "A texture size of 512 pixel requires 1MB of memory ..." as the alert words it.
    QString textureSizeWarning(int size) const;
    // The perspective slider: the main view takes its projection angle from it.
    float perspectiveAngle() const { return m_perspectiveAngle; }
    void setPerspectiveAngle(float angle);
    void setPerspectiveAngleHandler(std::function<void(float)> handler)
    {
        m_perspectiveAngleHandler = std::move(handler);
    }

    // --- Container boxes in the scene view ---
    bool displayBoxBounds() const override { return m_displayBoxBounds; }
    void setDisplayBoxBounds(bool on) override;
    bool displaySeizeInfoAtPlayhead() const override { return QMTimeLineView::displaySeizeInfoAtPlayhead(); }
    void setDisplaySeizeInfoAtPlayhead(bool on) override
    {
        QMTimeLineView::setDisplaySeizeInfoAtPlayhead(on);
    }
    int boundingBoxesCount() const;

private:
    friend class QMTimeLineTool;

    void invalidateTrack(int track, double fromX);
    void renumbered();
    // The drag tool that carries a drag of the mode.
    QMItemDragTool* dragTool(QMDragMode mode);
    void dragStep(const QPointF& point, QMMouseModifiers modifiers);
    QPointF slowedDown(const QPointF& point, QMMouseModifiers modifiers);
    void frameDidChange(const QMAnimationGroup& item, const QMFrameChange& change);
    void stopAutoscroll();
    void autoscroll();
    void itemsDidLeave() override;

    QMAnimationEngine m_animationEngine;
    QMShowFrame m_playheadFrame; // reused every frame
    bool m_displayBoxBounds = true;

    float m_perspectiveAngle = 45;
    std::function<void(float)> m_perspectiveAngleHandler;

    // The drag under way and where the mouse was last on the screen, for autoscrolling.
    QMItemDrag m_drag;
    QPointF m_dragScreenPoint;
    Clock::TimerId m_autoscrollTimer = 0;
    QPointF m_mouseSlowDownStartPoint;

    QMItemOptionsEditing m_optionsEditing;

    // The tools, after everything they use.
    QMSnapping m_snapping { *this };
    QMSelectTool m_selectTool { *this };
    QMMoveTool m_moveTool { *this, m_snapping };
    QMTrimTool m_trimTool { *this, m_snapping };
    QMSeizeTool m_seizeTool { *this, m_snapping };
    QMDropTool m_dropTool { *this };
    QMPlayheadTool m_playheadTool { *this };
    QMClipboardTool m_clipboardTool { *this };
};
