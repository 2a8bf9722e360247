#pragma once
// Plays a document's soundtrack through the default audio output in step with its timeline's
// playhead, which stays the master clock (see QMAudioSync). It looks at the timeline every 10 ms
// on whatever event loop runs (the window's, full screen's), so start, stop, jumps and the repeat
// loop need no hook. Without an output device it stays silent and playback goes on as before.
#include "media/QMAudioStream.h"
#include "media/QMAudioSync.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;
class QMSoundtrackTimeLine;

class QMSoundtrackPlayer : public QObject {
    Q_OBJECT
public:
    explicit QMSoundtrackPlayer(QMSoundtrackTimeLine& timeLine, QObject* parent = nullptr);
    ~QMSoundtrackPlayer() override;

    // The soundtrack with full paths; an empty one is silence.
    void setSoundtrack(const QMSoundtrack& soundtrack);
    const QMSoundtrack& soundtrack() const { return m_soundtrack; }
    // Told once per soundtrack, when playback first finds files it cannot read.
    void setMissingHandler(std::function<void(const QStringList&)> handler)
    {
        m_missing = std::move(handler);
    }

    bool hasOutput() const { return m_hasOutput; }
    bool isSounding() const { return m_sounding; }
    // The show's second the listener hears now, by the device's count of what it has played
    // (which it updates in steps, so the time since its last step is added); negative when silent.
    double heardSecond() const;
    // The show's second the playhead is at now.
    double playheadSecond() const;
    int resyncCount() const { return m_resyncs; }
    // The step the 10 ms timer runs.
    void poll();

private:
    void begin(double showSecond);
    void end();
    void feed();
    QMPlayheadClock playheadClock() const;

    QMSoundtrackTimeLine& m_timeLine;
    QMSoundtrack m_soundtrack;
    std::unique_ptr<QMAudioStream> m_stream;
    int m_streamFramesPerSecond = 0; // what the stream was made for
    int m_streamFrames = 0;
    QMAudioSync m_sync;
    QTimer m_poll;
    bool m_hasOutput = false;
    bool m_warned = false;
    bool m_readable = false;
    bool m_sounding = false;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_device = nullptr; // the sink's
    double m_sinkStartSecond = 0; // the show's second of the sink's first sample
    mutable qint64 m_processed = 0; // the device's last count, microseconds
    mutable double m_processedAt = 0; // when it changed, on the playback clock
    std::vector<std::int16_t> m_buffer; // reused for every write
    int m_resyncs = 0;
    std::function<void(const QStringList&)> m_missing;
};
