#pragma once
// The timeline's item list and the state around it: selection, the timeline's size and visible
// part, playhead, marks and frame rate, locking, the context menu, cursor rectangles and
// scrolling. It owns the items, the track model and the ruler logic. Editing, the engine and
// playback are added by QMTimeLineController; its widget is QMTimeLineViewWidget.
#include "show/QMAnimationGroup.h"
#include "show/QMItemQueries.h"
#include "show/QMLeftTimeLineView.h"
#include "show/QMSceneView.h"
#include "show/QMShowSceneTarget.h"
#include "show/QMTrackModelOwner.h"
#include "timeline/QMPlayheadControl.h"
#include "timeline/QMScaleView.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AlertPresenter;
class QMBehavior;
class Clock;
class NotificationCenter;
class Pasteboard;
class QMSceneView;
class QMTexturePoolProvider;
class QMTimeLineDisplay;
class UndoManager;

// The services a document hands its timeline; any may be absent except where noted.
struct QMTimeLineServices {
    UndoManager* undoManager = nullptr;
    AlertPresenter* alertPresenter = nullptr;
    Pasteboard* pasteboard = nullptr; // the general pasteboard
    Clock* clock = nullptr; // drives playback; without one nothing plays
    NotificationCenter* notificationCenter = nullptr; // the process's center when absent
    QMTexturePoolProvider* texturePoolProvider = nullptr;
    QMSceneView* openGLView = nullptr;
    QMTimeLineDisplay* display = nullptr;
    // The application's frame rate, re-read when the preference changes; 25 when absent.
    std::function<int()> framesPerSecond;
    bool quartzCompositionsAvailable = false;
    // The picture size from which a change asks first (the "WarningTextureSize" setting; 512
    // when absent or below 1) and the video card's free texture memory in bytes.
    std::function<int()> warningTextureSize;
    std::function<long long()> textureMemory;
    // Drops every picture and frame the pools hold before the media are loaded again.
    std::function<void()> releaseAllTextures;
    // A running count of the pictures drawn small (proxies) while being read again; none: 0.
    std::function<int()> picturesShownSmall;
    // The document's behaviors by class name (plug-ins included); the built-in classes when absent.
    std::function<std::unique_ptr<QMBehavior>(const QString& className)> newBehaviorOfClassName;

    NotificationCenter& center() const; // the given center, else the process's
};

// Menu commands whose enabling the timeline decides.
enum class QMTimeLineAction {
    Cut,
    Copy,
    Paste,
    ContextMenuLockAnimationGroup,
    ContextMenuUnlockAnimationGroup,
    Other,
};

struct QMTimeLineMenuItem {
    QString title;
    QMTimeLineAction action;
};

struct QMTimeLineMenu {
    QString title;
    std::vector<QMTimeLineMenuItem> items;
};

enum class QMCursorKind { ResizeLeft, ResizeRight };

struct QMCursorRect {
    QRectF rect;
    QMCursorKind cursor;
};

class QMTimeLineView : public QMTrackModelOwner, public QMPlayheadControl {
public:
    static const char* const framesPerSecondDidChangeNotification; // "QMFramesPerSecondPreferencesDidChange"
    static constexpr double itemLeftResizeWidth = 5;
    static constexpr double itemRightResizeWidth = 4;
    static constexpr double widthMargin = 64;

    explicit QMTimeLineView(const QMTimeLineServices& services);
    ~QMTimeLineView() override;
    QMTimeLineView(const QMTimeLineView&) = delete;
    QMTimeLineView& operator=(const QMTimeLineView&) = delete;

    // --- Connections ---
    void setDisplay(QMTimeLineDisplay* display) { m_services.display = display; }
    QMTimeLineDisplay* display() const { return m_services.display; }
    void setOpenGLView(QMSceneView* view)
    {
        m_services.openGLView = view;
        m_sceneTarget.setView(view);
    }
    // Playback needs a clock; a widget that shows a timeline built without one supplies its own.
    void setClock(Clock* clock) { m_services.clock = clock; }
    const QMTimeLineServices& services() const { return m_services; }
    QMScaleView& scaleView() { return m_scaleView; }
    const QMScaleView& scaleView() const { return m_scaleView; }

    // --- QMTrackModelOwner ---
    const QMAnimationGroupList& items() const override { return m_items; }
    QMAnimationGroup* selectedItem() const override { return m_selectedItem; }
    int textureSize() const override { return m_textureSize; }
    QMSceneView* openGLView() const { return m_services.openGLView; }
    // The frame being evaluated; none without a scene view, as then the objects keep their own.
    QMObjectView* sceneTarget() const override { return m_services.openGLView ? &m_sceneTarget : nullptr; }
    // Passed on to the scene view.
    void trackObjectsDidChange(const std::vector<const QMOpenGLObjectList*>& arrays) override;
    void cameraTrackDidReset() override;
    void lightTrackDidReset(int lightIndex) override;
    int playhead() const override { return m_playhead; }
    // The view alone does not animate; the controller does.
    void setPlayhead(int frame, bool avoidDrawing = false, bool avoidScrolling = false) override;
    UndoManager* undoManager() const override { return m_services.undoManager; }
    void updateInspector() override;
    QMLeftTimeLineView* leftTimeLineView() const override { return m_leftTimeLineView.get(); }
    QMTrackObjects* trackObjects() const override { return m_leftTimeLineView.get(); }
    QMTexturePoolProvider* texturePoolProvider() const override { return m_services.texturePoolProvider; }
    AlertPresenter* alertPresenter() const override { return m_services.alertPresenter; }

    // --- Item list ---
    // Ripple insertion: items of the new item's row that end after its start move right just
    // enough to make room; the new item is appended.
    void addTimeLineItem(std::shared_ptr<QMAnimationGroup> item);
    // Takes the item out of the list (no undo), clears the selection and redisplays.
    void deleteTimeLineItem(QMAnimationGroup* item);
    std::shared_ptr<QMAnimationGroup> sharedItem(const QMAnimationGroup* item) const;
    bool containsItem(const QMAnimationGroup* item) const { return sharedItem(item) != nullptr; }
    // Adds dx to each item's x.
    void moveItems(const QMAnimationGroupPointers& items, double dx);
    // The topmost item whose rectangle holds the point.
    QMAnimationGroup* itemAtPoint(const QPointF& point) const;

    // Item queries over this timeline's list.
    QMAnimationGroupPointers itemsOfTrack(int track) const
    {
        return QMItemQueries::itemsOfTrack(m_items, track);
    }
    QMAnimationGroupPointers itemsInLayer(int layer, int inTrack) const;
    QMAnimationGroup* itemInLayer(int layer, int inTrack, double atTime) const;
    QMAnimationGroup* itemForTrackMedia(int track) const;
    bool isEmptyAtTime(double time, double duration, int track, int layer) const;
    QMAnimationGroupPointers itemsBelongingToLayerItem(const QMAnimationGroup& container) const;
    int firstAnimatedFrame() const;
    int lastAnimatedFrame() const;

    // --- Selection ---
    void selectItem(QMAnimationGroup* item); // the row selection becomes -1
    void selectRow(int track, int layer); // no item
    int selectedTrack() const { return m_selectedTrack; }
    int selectedLayer() const { return m_selectedLayer; }
    int selectedSeizeKnob() const { return m_selectedSeizeKnob; }
    void setSelectedSeizeKnob(int index) { m_selectedSeizeKnob = index; }

    // --- Size and the visible part ---
    QSizeF bounds() const { return m_bounds; }
    double timeLineWidth() const { return m_bounds.width(); }
    // The widget reports the visible part (the scroll view's clip) as it changes.
    void setVisibleRect(const QRectF& rect) { m_visibleRect = rect; }
    QRectF visibleRect() const override { return m_visibleRect; }
    // The scroll view was resized: recomputes the width.
    void scrollViewSizeHasChanged(const QRectF& visibleRect);
    // Widest behavior or container end + 64, the visible width and mark out + 64, whichever is
    // largest; media items follow a changed width.
    void updateTimeLineWidth();
    void adjustMediaTrackWidth();
    // Height of all tracks.
    void updateTimeLineHeight();
    // Keeps the origin inside the timeline and scrolls there.
    void scrollToPoint(const QPointF& origin);
    void scrollTrackToVisible(int track, int layer);
    // Horizontally only; used while dragging on the ruler.
    void scrollFrameToVisible(double x) override;

    // --- Playhead, marks and loop ---
    int framesPerSecond() const { return m_framesPerSecond; }
    void setFramesPerSecond(int framesPerSecond); // 25 or 30; passed to the ruler
    int markIn() const { return m_markIn; }
    int markOut() const { return m_markOut; }
    QMAnimationGroupPointers animationGroupsAtPlayhead() const;
    // Items covering the frame on visible tracks, last inserted first.
    QMAnimationGroupPointers animationGroupsAtTime(int time) const;
    void setMarkInAtPlayhead();
    void setMarkOutAtPlayhead();
    void clearMarkInMarkOut();
    void setRepeatLoopStartAtPlayhead();
    void setRepeatLoopEndAtPlayhead();
    void clearRepeatLoop();

    // --- Locking and the context menu ---
    void lockAnimationGroup(QMAnimationGroup* item);
    void unlockAnimationGroup(QMAnimationGroup* item);
    // A click on an item offers "Lock" or "Unlock" for it; elsewhere there is no menu.
    std::optional<QMTimeLineMenu> menuForEvent(const QPointF& point);
    QMAnimationGroup* contextAnimationGroup() const { return m_contextAnimationGroup; }
    void contextMenuLockAnimationGroup() { lockAnimationGroup(m_contextAnimationGroup); }
    void contextMenuUnlockAnimationGroup() { unlockAnimationGroup(m_contextAnimationGroup); }
    virtual bool validateMenuItem(QMTimeLineAction action) const;

    // --- Cursor rectangles and modifier keys ---
    std::vector<QMCursorRect> resetCursorRects() const;
    void flagsChanged(bool optionKey);
    bool optionKeyPressed() const { return m_optionKeyPressed; }

    // Frame of the snap indicator line while dragging, -1 for none.
    int snappedObjectTime() const { return m_snappedObjectTime; }

    // --- Display options ---
    bool displaySeizeInfoAtPlayhead() const { return m_displaySeizeInfoAtPlayhead; }
    void setDisplaySeizeInfoAtPlayhead(bool on);

protected:
    friend class QMTimeLineTool;

    // Row rectangle of a track's layer: its y and height; false when there is no such row.
    bool rowOf(int track, int layer, double& y, double& height) const;
    void setNeedsDisplay() const;
    void setNeedsDisplayInRect(const QRectF& rect) const;
    void rulerNeedsDisplay() const;
    void beep() const;
    void cursorRectsNeedReset() const;
    // Registers an inverse with the document's undo manager, naming the step unless undoing.
    void registerUndo(std::function<void()> inverse, const QString& actionName);
    // Every list change goes through these so the engine's view of the items stays current.
    void appendItem(std::shared_ptr<QMAnimationGroup> item);
    void removeItemsIf(const std::function<bool(const QMAnimationGroup&)>& remove);
    // Forgets pointers to items that left the list.
    virtual void itemsDidLeave();

    QMTimeLineServices m_services;
    std::unique_ptr<QMLeftTimeLineView> m_leftTimeLineView;
    QMScaleView m_scaleView;
    mutable QMShowSceneTarget m_sceneTarget;

    QMAnimationGroupList m_items;
    QMAnimationItemList m_engineItems; // the same items as the engine takes them
    QMAnimationItemList m_animationGroupsAtPlayhead;
    int m_selectedTrack = -1;
    int m_selectedLayer = -1;
    QMAnimationGroup* m_selectedItem = nullptr;
    int m_selectedSeizeKnob = -1;
    QMAnimationGroup* m_contextAnimationGroup = nullptr;
    int m_textureSize = 128;
    bool m_optionKeyPressed = false;
    int m_snappedObjectTime = -1;
    bool m_displaySeizeInfoAtPlayhead = true;

    QSizeF m_bounds { 0, 0 };
    QRectF m_visibleRect;
    int m_playhead = 0;
    int m_framesPerSecond = 25;
    int m_markIn = 0;
    int m_markOut = 0;

private:
    int readFramesPerSecond() const;
};
