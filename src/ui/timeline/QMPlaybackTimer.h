#pragma once
// Starts and stops a timeline's playback. The controller's play toggle schedules its tick at
// 1 / frames per second on the timeline's clock; a timeline built without a clock gets the
// system clock here, whose timers are precise QTimers on this thread's event loop.
#include <QObject>

#include <memory>

class Clock;
class QMTimeLineView;

class QMPlaybackTimer : public QObject {
    Q_OBJECT
public:
    explicit QMPlaybackTimer(QMTimeLineView& controller, QObject* parent = nullptr);
    ~QMPlaybackTimer() override;

    void start(); // nothing when already playing
    void stop(); // nothing when stopped
    bool isPlaying() const;
    // The clock the ticks come from.
    Clock* clock() const;

    // The timeline reports every change of its play state here, whoever caused it.
    void playStateDidChange(bool playing);

signals:
    void playbackStateChanged(bool playing);

private:
    QMTimeLineView& m_controller;
    std::unique_ptr<Clock> m_ownClock;
};
