#pragma once
// The track header column as a drop target: a library entry becomes a new layer with its item,
// a track's media, a light or the camera a new track with its item. While the mouse moves it
// keeps only the insertion place, which the header draws as a mark; it also scrolls the
// timeline when the mouse nears the top or bottom of what is visible.
#include "timeline/QMDragPayload.h"

#include <QPointF>

#include <cstdint>
#include <functional>

class Pasteboard;
class QMTimeLineController;

// The red insertion mark: a bar from x to the header's right edge at y, and for a container
// that takes in layers a second bar at y2 joined to the first by a vertical bar at x.
struct QMInsertionMark {
    bool visible = false;
    double x = 0;
    double y = 0;
    bool encloses = false;
    double y2 = 0;
};

class QMTrackHeaderDrop {
public:
    static constexpr int maxLayers = 29; // a track with more takes no new layer
    static constexpr int maxContainersBeforeDrop = 7;
    static constexpr double autoscrollZone = 10;
    static constexpr double autoscrollStep = 4;
    static constexpr double newContainerWidth = 375;
    static constexpr double newItemWidth = 125;
    static constexpr int subtypeBehavior = 201;
    static constexpr int subtypeLight = 601;
    static constexpr int subtypeCamera = 701;

    static constexpr double autoscrollInterval = 0.1;

    explicit QMTrackHeaderDrop(QMTimeLineController& controller);
    ~QMTrackHeaderDrop();
    QMTrackHeaderDrop(const QMTrackHeaderDrop&) = delete;
    QMTrackHeaderDrop& operator=(const QMTrackHeaderDrop&) = delete;

    // The platform's drag protocol, in header coordinates; each answers whether a drop at the
    // point would be taken.
    bool draggingEntered(const Pasteboard& pasteboard, const QPointF& point);
    bool draggingUpdated(const Pasteboard& pasteboard, const QPointF& point);
    void draggingExited();
    bool performDragOperation(const Pasteboard& pasteboard, const QPointF& point);
    void concludeDragOperation();
    // Decides for the payload already read and finds the insertion place.
    bool doAnimationDrag(const QPointF& point);

    QMDragKind dragType() const { return m_payload.dragType; }
    int dragSubtype() const { return m_dragSubtype; }
    int dragTrack() const { return m_dragTrack; }
    int dragLayer() const { return m_dragLayer; }
    int dragLayerCount() const { return m_dragLayerCount; }
    const QString& dragBehaviorTitle() const { return m_payload.behaviorTitle; }
    const QMDragPayload& payload() const { return m_payload; }
    bool isAutoscrolling() const { return m_autoscrollTimer != 0; }
    // Where the header draws the insertion place; not visible without an accepted drag.
    QMInsertionMark insertionMark(double headerHeight) const;
    // The header repaints through this (the track model's display handler when absent).
    void setNeedsDisplayHandler(std::function<void()> handler) { m_needsDisplay = std::move(handler); }

private:
    bool refuse();
    bool decideContainer(int track, int layer, double y);
    bool decideBehavior(int track, int layer, double y);
    bool decideTrack(int track, int layer, double y);
    // Scrolls by one step when y is near an edge; true when it is.
    bool autoscroll(double y);
    // While the mouse rests near an edge the timeline goes on scrolling, as it would with the
    // periodic drag events of other desktops; the mouse keeps its place on the screen.
    void autoscrollTick();
    void stopAutoscroll();
    void dropContainer();
    void dropBehavior();
    void dropTrack();
    void needsDisplay() const;
    void clear();
    bool lowerHalfOfRow(int track, int layer, double y) const;

    QMTimeLineController& m_controller;
    QMDragPayload m_payload;
    int m_dragSubtype = 0;
    int m_dragTrack = -1;
    int m_dragLayer = -1;
    int m_dragLayerCount = 0;
    bool m_accepted = false;
    QPointF m_lastPoint;
    std::uint64_t m_autoscrollTimer = 0;
    std::function<void()> m_needsDisplay;
};
