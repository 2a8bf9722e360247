#pragma once
// Base of the timeline's tools (select, move, trim, seize, drop, playhead, clipboard): each one
// handles one kind of interaction and changes the items only through the controller's undoable
// commands. The controller owns its tools and hands them the events.
#include <QRectF>
#include <QString>

#include <functional>

class QMLeftTimeLineView;
class QMTimeLineController;
struct QMTimeLineServices;

class QMTimeLineTool {
public:
    explicit QMTimeLineTool(QMTimeLineController& timeLine)
        : m_timeLine(timeLine)
    {
    }
    virtual ~QMTimeLineTool() = default;
    QMTimeLineTool(const QMTimeLineTool&) = delete;
    QMTimeLineTool& operator=(const QMTimeLineTool&) = delete;

protected:
    QMTimeLineController& timeLine() const { return m_timeLine; }
    const QMTimeLineServices& services() const;
    QMLeftTimeLineView& tracks() const;

    // The parts of the timeline that only its tools reach.
    void setNeedsDisplay() const;
    void setNeedsDisplayInRect(const QRectF& rect) const;
    void rulerNeedsDisplay() const;
    void beep() const;
    void cursorRectsNeedReset() const;
    // The track's snapshots from x on are stale.
    void invalidateTrack(int track, double fromX) const;
    bool rowOf(int track, int layer, double& y, double& height) const;
    void setSnappedObjectTime(int frame) const;
    // Stores the frame as the playhead, without animating or drawing.
    void storePlayhead(int frame) const;

private:
    QMTimeLineController& m_timeLine;
};
