#pragma once
// Drops on the timeline's rows: deciding where a library entry or a track's media may go while
// the mouse moves, the provisional item and the push animation that makes room for it, and the
// edit a drop makes.
#include "foundation/Clock.h"
#include "show/QMItemQueries.h"
#include "timeline/QMDragPayload.h"
#include "timeline/QMTimeLineTool.h"

#include <QPointF>

#include <memory>

class Pasteboard;
class QMBehavior;

class QMDropTool : public QMTimeLineTool {
public:
    static constexpr double containerDragWidth = 375;
    static constexpr double itemDragWidth = 125;
    static constexpr double mediaDragMargin = 128;
    static constexpr int pushSteps = 8;
    static constexpr double pushInterval = 0.001;

    using QMTimeLineTool::QMTimeLineTool;
    ~QMDropTool() override { stopPushTimer(); }

    // The platform's drag protocol: each answers whether the drop would be taken (a copy) at the
    // point. Entering forgets any provisional item first.
    bool draggingEntered(const Pasteboard& pasteboard, const QPointF& point);
    bool draggingUpdated(const Pasteboard& pasteboard, const QPointF& point);
    void draggingExited();
    bool performDragOperation(const Pasteboard& pasteboard, const QPointF& point);
    // Carries out the drop that performDragOperation accepted.
    void concludeDragOperation();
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
    // Forgets pointers to items that left the timeline.
    void itemsDidLeave();

    const QMDragPayload& dragPayload() const { return m_dragPayload; }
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

private:
    void forgetDraggedAnimation();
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
