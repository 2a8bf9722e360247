#pragma once
// One document's timeline: every edit of the item list with its undo step (adding and deleting
// items, option edits from the inspector, the clipboard, the keyboard, renumbering items when the
// track model changes), and the playhead and playback, which drive the animation engine it owns.
#include "animation/QMAnimationEngine.h"
#include "foundation/Clock.h"
#include "foundation/Dictionary.h"
#include "show/QMItemOptionsEditing.h"
#include "show/QMShowFrame.h"
#include "timeline/QMDragPayload.h"
#include "timeline/QMPlaybackStatistics.h"
#include "timeline/QMTimeLineKeys.h"
#include "timeline/QMTimeLineView.h"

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

// Modifier keys of a mouse event: Shift, Alt (no snapping; ends move instead of resizing) and
// Ctrl (slow motion).
struct QMMouseModifiers {
    bool shift = false;
    bool option = false;
    bool command = false;
};

enum class QMDragMode { None, Move, LeftEnd, RightEnd, SeizeKnob };

class QMTimeLineController : public QMTimeLineView {
public:
    static const QString animationPboardType; // "ComQuillmereAnimationPboardType"
    static const char* const documentWillGoFullScreenNotification; // "QMDocumentWillGoFullScreen"
    static constexpr int fastStep = 3;
    static constexpr double playheadStripWidth = 200;
    static constexpr int avoidDrawingLimit = 9;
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
    void deleteSelectedItem();
    // A files item's list replaced in place (same frame, lock and title) and its media loaded
    // again; undoable, unnamed so the caller names the step. False when nothing changed.
    bool replaceMediaFilenames(QMAnimationGroup* item, const QStringList& filenames);
    void addSeizePoint(const QMSeizePointChange& change);
    void deleteSeizePoint(const QMSeizePointChange& change);

    // --- Mouse editing: a click selects, a drag edits, the release commits one undo step ---
    static constexpr double resizeZoneWidth = 5;
    static constexpr double snapDistance = 5;
    static constexpr double minimumContainerWidth = 125;
    static constexpr double minimumItemWidth = 10;
    static constexpr double autoscrollInterval = 0.1;
    // False when no drag follows (no item, or a locked one).
    bool mouseDown(const QPointF& point, QMMouseModifiers modifiers);
    void mouseDragged(const QPointF& point, QMMouseModifiers modifiers);
    void mouseUp();
    QMDragMode dragMode() const { return m_drag.mode; }
    bool isAutoscrolling() const { return m_drag.autoscrollTimer != 0; }
    // The playhead within 5 frames, else the nearest item end or snap frame within 5; -1 for none.
    // Shows the snap indicator. Callers accept only results above 0.
    double snapPointForObject(const QMAnimationGroup& item, double frame, QMMouseModifiers modifiers);
    // More frames item edges snap to (the music's beats), in increasing order.
    void setSnapFrames(std::vector<int> frames) { m_snapFrames = std::move(frames); }
    const std::vector<int>& snapFrames() const { return m_snapFrames; }
    // Items stay inside their container; containers stay around their items.
    QPointF layerRangeAdjustedPosition(const QPointF& position, const QMAnimationGroup& item) const;
    QSizeF layerRangeAdjustedSize(const QSizeF& size, const QMAnimationGroup& item) const;
    void setAnimationOriginToFrame(const QMFrameChange& change);
    void setAnimationSizeToFrame(const QMFrameChange& change);
    void moveSeizePoint(const QMSeizePointMove& move);

    // --- Dropping library entries and media on the rows ---
    static constexpr double containerDragWidth = 375;
    static constexpr double itemDragWidth = 125;
    static constexpr double mediaDragMargin = 128;
    static constexpr int pushSteps = 8;
    static constexpr double pushInterval = 0.001;
    // The platform's drag protocol: each answers whether the drop would be taken (a copy) at the
    // point. Entering forgets any provisional item first.
    bool draggingEntered(const Pasteboard& pasteboard, const QPointF& point);
    bool draggingUpdated(const Pasteboard& pasteboard, const QPointF& point);
    void draggingExited();
    bool performDragOperation(const Pasteboard& pasteboard, const QPointF& point);
    // Carries out the drop that performDragOperation accepted.
    void concludeDragOperation();
    // Whether the user holds the key that makes dropped files replace a track's files rather
    // than join them (QMMediaDrop); the widget tells it with each drag event.
    void setDropReplacesMedia(bool replaces) { m_dropReplacesMedia = replaces; }
    bool dropReplacesMedia() const { return m_dropReplacesMedia; }
    // What the drop of media on a track row under way would do, in a line; empty for none.
    QString mediaDropHint() const;
    // Decides for the payload already read; places the provisional item and pushes items aside.
    bool doAnimationDrag(const QPointF& point);
    // Stops drawing the provisional item; answers no operation (false).
    bool deactivateDragging();
    static bool isCameraAnimationClassName(const QString& className);
    static bool isLightAnimationClassName(const QString& className);
    // Of the row's items starting before the time, the one starting last (the first of equals).
    QMAnimationGroup* getGroupLeftOfTime(double time, int inTrack, int inLayer) const;
    bool itemExceedsDragAllowedArea(const QRectF& frame) const;
    // The items the provisional item pushes and by how much (rightDrag).
    QMAnimationGroupPointers getDragMovedItemsListForObject(
        const QMAnimationGroup& item, double& rightDrag) const;
    // Starts the eight steps that push the items forward (insert) or back.
    void animateTimeLineInsertForItems(const QMAnimationGroupPointers& items, bool insert);
    // From the pushed list as it is to a new one pushed by newRightDrag.
    void animateTimeLineInsertFrom(
        const QMAnimationGroupPointers& from, const QMAnimationGroupPointers& to, double newRightDrag);
    // Applies the steps still to come at once.
    void finishPushAnimation();
    bool isPushAnimating() const { return m_pushTimer != 0 || !m_pushMoves.empty(); }

    const QMDragPayload& dragPayload() const { return m_dragPayload; }
    QMDragKind dragType() const { return m_dragPayload.dragType; }
    QMAnimationGroup* draggedAnimation() const { return m_draggedAnimation.get(); }
    bool dragDrawDraggedAnimation() const { return m_dragDrawDraggedAnimation; }
    int dragTrack() const { return m_dragTrack; }
    int dragLayer() const { return m_dragLayer; }
    QMAnimationGroup* dragAllowedLayerItem() const { return m_dragAllowedLayerItem; }
    double dragAllowedMinX() const { return m_dragAllowedMinX; }
    double dragAllowedMaxX() const { return m_dragAllowedMaxX; }
    const QMAnimationGroupPointers& dragMovedItems() const { return m_dragMovedItems; }
    double dragMovedToRight() const { return m_dragMovedToRight; }
    // A behavior of the class with the entry's title, made by the document; none (logged) when
    // the class is unknown.
    std::unique_ptr<QMBehavior> newBehavior(const QString& className, const QString& title) const;
    // The media of a drop on an item for a track row; false for the library kinds.
    static bool setMediaOfItem(QMAnimationGroup& item, const QMDragPayload& payload);
    // Asks the pools whether the files may be imported (the limit's alerts included).
    bool numFilesIsBelowMax(const QStringList& paths) const;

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

    // --- Clipboard ---
    void copy();
    void cut();
    void paste();
    bool validateMenuItem(QMTimeLineAction action) const override;

    // The Edit menu's Lock and Unlock work on the selected item.
    bool canLockSelectedItem() const { return m_selectedItem && !m_selectedItem->isLocked(); }
    bool canUnlockSelectedItem() const { return m_selectedItem && m_selectedItem->isLocked(); }

    // --- Keyboard and main menu ---
    void keyDown(QMKey key, bool optionKey);
    void mainMenuAddTrack();
    void mainMenuDeleteTrack();

    // --- Playhead and playback ---
    // Clamps the frame to the timeline, redraws the timeline (every tenth time with
    // avoidDrawing), scrolls it into view unless avoidScrolling, and animates the scene.
    void setPlayhead(int frame, bool avoidDrawing = false, bool avoidScrolling = false) override;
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
    void play() override;
    bool isPlaying() const override { return m_playTimer != 0; }
    void playOneFrame();
    void fastForward();
    void fastRewind();
    void gotoFirstAnimation();
    void gotoLastAnimation();
    // Another document takes the screen: stop playing.
    void documentWillGoFullScreen(const Notification& notification);
    void postDocumentWillGoFullScreen();

    QMAnimationEngine& animationEngine() { return m_animationEngine; }
    int avoidDrawingCounter() const { return m_avoidDrawingCounter; }
    int lastDrawingPlayhead() const { return m_lastDrawingPlayhead; }
    double timeAtPlayStart() const { return m_timeAtPlayStart; }
    // The frames of the current (or last) playback run; each Play starts them anew.
    const QMPlaybackStatistics& playbackStatistics() const { return m_playbackStatistics; }
    // Whether the window shows them (off by default).
    bool displayPlaybackStatistics() const { return m_displayPlaybackStatistics; }
    void setDisplayPlaybackStatistics(bool on) { m_displayPlaybackStatistics = on; }
    int playheadAtPlayStart() const { return m_playheadAtPlayStart; }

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
    bool getTextureSizeFrom(int size);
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
    bool displayBoxBounds() const { return m_displayBoxBounds; }
    void setDisplayBoxBounds(bool on);
    int boundingBoxesCount() const;

private:
    std::vector<int> m_snapFrames;
    // Runs a jump with playback paused around it.
    template <class Jump> void jumpPausingPlayback(Jump jump);
    void invalidateTrack(int track, double fromX);
    QMAnimationGroup* pasteBehaviorItem(std::shared_ptr<QMAnimationGroup> item, int track, int layer);
    void refusePaste(const QString& title, const QString& message);
    void renumbered();
    // Mouse editing.
    void dragStep(const QPointF& point, QMMouseModifiers modifiers);
    QPointF slowedDown(const QPointF& point, QMMouseModifiers modifiers);
    void moveSelectedItem(const QPointF& mouse);
    void moveSelectedItemLeftBorder(const QPointF& mouse);
    void moveSelectedItemRightBorder(const QPointF& mouse);
    void moveSelectedItemSeizeKnob(const QPointF& mouse);
    void clearSnapIndicator();
    void frameDidChange(const QMAnimationGroup& item, const QMFrameChange& change);
    void stopAutoscroll();
    void autoscroll();
    const QMAnimationGroup* containerAround(const QMAnimationGroup& item) const;
    bool isContainer(const QMAnimationGroup& item) const;
    QMAnimationGroupPointers rowNeighbours(const QMAnimationGroup& item) const;

    // Dropping.
    void forgetDraggedAnimation();
    bool decideDrag(const QPointF& point, int track, int layer);
    bool allowedSpan(const QPointF& point, int track, int layer);
    double placedX(double pointX, double width) const;
    bool dragAccepted() const;
    double finalX(const QMAnimationGroup& item) const;
    void startPush();
    // One eighth of the way; true once the last step is done.
    bool applyPushStep();
    void pushStep();
    void stopPushTimer();
    // Moves the pushed items back at once, no animation.
    void returnMovedItemsAtOnce();
    void moveWithOwnItems(QMAnimationGroup* item, double dx);
    QMAnimationGroupPointers dragRowItems() const;
    void itemsDidLeave() override;

    QMAnimationEngine m_animationEngine;
    QMShowFrame m_playheadFrame; // reused every frame
    int m_avoidDrawingCounter = 0;
    int m_lastDrawingPlayhead = 0;
    double m_timeAtPlayStart = 0;
    QMPlaybackStatistics m_playbackStatistics;
    bool m_displayPlaybackStatistics = false;
    bool m_restartingLoop = false; // a repeat loop's restart continues the run
    int m_playheadAtPlayStart = 0;
    Clock::TimerId m_playTimer = 0;
    bool m_displayBoxBounds = true;

    float m_perspectiveAngle = 45;
    std::function<void(float)> m_perspectiveAngleHandler;

    struct Drag {
        QMDragMode mode = QMDragMode::None;
        std::shared_ptr<QMAnimationGroup> item;
        QPointF offset;
        QRectF frameAtDown;
        bool newSeizePoint = false;
        float seizeTime = 0;
        float seizeLevel = 0;
        bool moved = false;
        QPointF lastPoint;
        QMMouseModifiers lastModifiers;
        Clock::TimerId autoscrollTimer = 0;
    } m_drag;
    QPointF m_mouseSlowDownStartPoint;

    QMItemOptionsEditing m_optionsEditing;

    QMDragPayload m_dragPayload;
    bool m_dropReplacesMedia = false;
    std::shared_ptr<QMAnimationGroup> m_draggedAnimation;
    bool m_dragDrawDraggedAnimation = false;
    int m_dragTrack = -1;
    int m_dragLayer = -1;
    QMAnimationGroup* m_dragAllowedLayerItem = nullptr;
    double m_dragAllowedMinX = 0;
    double m_dragAllowedMaxX = 0;
    QMAnimationGroupPointers m_dragMovedItems;
    double m_dragMovedToRight = 0;
    double m_dragLastX = -1;
    bool m_dragLastAnswer = false;
    // The push animation: per item (and the items it carries) the whole way and the steps done.
    struct PushMove {
        QMAnimationGroup* item;
        QMAnimationGroupPointers carried;
        double distance;
    };
    std::vector<PushMove> m_pushMoves;
    int m_pushStepsDone = 0;
    Clock::TimerId m_pushTimer = 0;
};
