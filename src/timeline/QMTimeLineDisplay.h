#pragma once
// What the timeline logic asks of the widget that shows it: repaints (whole or in part), a new
// size, scrolling, the ruler, the beep, cursor rectangles, the inspector, the play button and the
// scene view's selected-item mark. The widget implements it; tests record the calls.
#include "animation/QMOpenGLObjectData.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QMTimeLineDisplay {
public:
    virtual ~QMTimeLineDisplay() = default;

    virtual void setNeedsDisplay() = 0;
    virtual void setNeedsDisplayInRect(const QRectF& rect) = 0;
    // The timeline's own size (width in frames, height of all tracks) changed.
    virtual void frameSizeDidChange(const QSizeF& size) = 0;
    // The visible part now starts at this point; the rulers follow.
    virtual void scrollToPoint(const QPointF& origin) = 0;
    virtual void rulerNeedsDisplay() = 0;
    virtual void beep() = 0;
    virtual void cursorRectsNeedReset() = 0;
    virtual void inspectorNeedsUpdate() = 0;
    virtual void playStateDidChange(bool playing) = 0;
    // A record with enabled false clears the mark.
    virtual void selectedItemIndicatorDidChange(const QMSelectedItemIdicatorType& indicator) = 0;
};
