#pragma once
// The lower pane of the document window until the timeline's own drawing takes its place: it
// shows the playhead and the playback state, and is the timeline's display so playback, beeps and
// the play state reach the window. Same entry points as the timeline pane.
#include "timeline/QMTimeLineDisplay.h"

#include <QWidget>

class QLabel;
class QMTimeLineController;

class QMTimeLinePanePlaceholder : public QWidget, public QMTimeLineDisplay {
    Q_OBJECT
public:
    QMTimeLinePanePlaceholder(QMTimeLineController& controller, QWidget* parent = nullptr);
    ~QMTimeLinePanePlaceholder() override;

    void startPlayback();
    void stopPlayback();
    bool isPlaying() const;

    // QMTimeLineDisplay
    void setNeedsDisplay() override;
    void setNeedsDisplayInRect(const QRectF& rect) override;
    void frameSizeDidChange(const QSizeF& size) override;
    void scrollToPoint(const QPointF& origin) override;
    void rulerNeedsDisplay() override;
    void beep() override;
    void cursorRectsNeedReset() override { }
    void inspectorNeedsUpdate() override { }
    void playStateDidChange(bool playing) override;
    void selectedItemIndicatorDidChange(const QMSelectedItemIdicatorType& indicator) override;

signals:
    void playbackStateChanged(bool playing);

private:
    void showPlayhead();

    QMTimeLineController& m_controller;
    QLabel* m_label;
};
