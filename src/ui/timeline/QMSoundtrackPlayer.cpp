#include "ui/timeline/QMSoundtrackPlayer.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "timeline/QMSoundtrackTimeLine.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace {
constexpr int kPollMilliseconds = 10;
constexpr int kBytesPerSample = 2 * QMAudioDecoder::channels;
// Enough queued sound to ride over a slow frame, little enough to follow a jump at once.
constexpr int kBufferMilliseconds = 120;

QAudioFormat soundFormat()
{
    QAudioFormat format;
    format.setSampleRate(QMSoundtrackSampleRate);
    format.setChannelCount(QMAudioDecoder::channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}
} // namespace

QMSoundtrackPlayer::QMSoundtrackPlayer(QMSoundtrackTimeLine& timeLine, QObject* parent)
    : QObject(parent)
    , m_timeLine(timeLine)
    , m_buffer(std::size_t(QMSoundtrackSampleRate) * QMAudioDecoder::channels)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    m_hasOutput = !device.isNull() && device.isFormatSupported(soundFormat());
    m_poll.setInterval(kPollMilliseconds);
    m_poll.setTimerType(Qt::PreciseTimer);
    connect(&m_poll, &QTimer::timeout, this, &QMSoundtrackPlayer::poll);
}

QMSoundtrackPlayer::~QMSoundtrackPlayer()
{
    if (m_sink)
        m_sink->stop();
}

void QMSoundtrackPlayer::setSoundtrack(const QMSoundtrack& soundtrack)
{
    if (soundtrack == m_soundtrack)
        return;
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_device = nullptr;
    m_sounding = false;
    m_soundtrack = soundtrack;
    m_stream.reset();
    m_warned = false;
    m_sync = QMAudioSync();
    if (m_soundtrack.isEmpty())
        m_poll.stop();
    else
        m_poll.start();
}

QMPlayheadClock QMSoundtrackPlayer::playheadClock() const
{
    return { m_timeLine.isPlaying(), m_timeLine.playheadAtPlayStart(), m_timeLine.timeAtPlayStart(),
        m_timeLine.framesPerSecond() };
}

double QMSoundtrackPlayer::playheadSecond() const
{
    const Clock* clock = m_timeLine.playbackClock();
    return clock ? playheadClock().showSecondAt(clock->now()) : 0.0;
}

double QMSoundtrackPlayer::heardSecond() const
{
    const Clock* clock = m_timeLine.playbackClock();
    if (!m_sink || !m_sounding || !clock)
        return -1;
    const qint64 processed = m_sink->processedUSecs();
    const double now = clock->now();
    if (processed != m_processed) {
        m_processed = processed;
        m_processedAt = now;
    }
    // Between steps the device goes on playing; a count that stops moving means it stalled.
    const double since = std::clamp(now - m_processedAt, 0.0, 0.5);
    return m_sinkStartSecond + double(processed) / 1e6 + since;
}

void QMSoundtrackPlayer::poll()
{
    const Clock* clock = m_timeLine.playbackClock();
    if (!clock)
        return;
    const QMAudioSync::Decision decision = m_sync.update(playheadClock(), clock->now(), heardSecond());
    switch (decision.step) {
    case QMAudioSync::Step::Nothing:
        break;
    case QMAudioSync::Step::Start:
        begin(decision.showSecond);
        break;
    case QMAudioSync::Step::Resync:
        // Shift what is still to be written rather than restart the device, whose own start-up
        // delay would only make it drift again.
        if (m_stream && m_sink) {
            const double drift = m_sync.lastDrift();
            m_stream->seek(m_stream->position() - QMAudioStream::sampleAtSecond(drift));
            m_sinkStartSecond -= drift;
            ++m_resyncs;
        }
        break;
    case QMAudioSync::Step::Stop:
        end();
        break;
    }
    feed();
}

void QMSoundtrackPlayer::begin(double showSecond)
{
    // The start frame and the show's end are in frames: a new frame rate or length makes a new stream.
    if (m_stream
        && (m_streamFramesPerSecond != m_timeLine.framesPerSecond()
            || m_streamFrames != m_timeLine.showFrames()))
        m_stream.reset();
    if (!m_stream) {
        m_streamFramesPerSecond = m_timeLine.framesPerSecond();
        m_streamFrames = m_timeLine.showFrames();
        m_stream = std::make_unique<QMAudioStream>(m_soundtrack, m_streamFramesPerSecond, m_streamFrames);
        const bool readable = m_stream->start();
        if (!m_stream->missing().isEmpty() && !m_warned) {
            m_warned = true;
            if (m_missing)
                m_missing(m_stream->missing());
        }
        m_readable = readable;
    }
    if (!m_readable || !m_hasOutput)
        return; // a silent show
    // One output stream for as long as the soundtrack stays: a new one can take the sound server
    // a while to start, so jumps and stops keep it and only move where the sound is read from.
    if (!m_sink) {
        m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), soundFormat());
        m_sink->setBufferSize(QMSoundtrackSampleRate * kBytesPerSample * kBufferMilliseconds / 1000);
        m_device = m_sink->start();
        if (!m_device || m_sink->error() != QAudio::NoError) {
            qmLog("No sound: the audio output could not be opened");
            m_sink.reset();
            m_device = nullptr;
            m_hasOutput = false;
            return;
        }
    } else if (m_sink->state() == QAudio::SuspendedState) {
        m_sink->resume();
    }
    m_sounding = true;
    m_stream->seek(QMAudioStream::sampleAtSecond(showSecond));
    m_processed = m_sink->processedUSecs();
    m_processedAt = m_timeLine.playbackClock() ? m_timeLine.playbackClock()->now() : 0;
    m_sinkStartSecond = showSecond - double(m_processed) / 1e6;
}

void QMSoundtrackPlayer::end()
{
    m_sounding = false;
    if (m_sink && m_sink->state() != QAudio::SuspendedState)
        m_sink->suspend();
}

void QMSoundtrackPlayer::feed()
{
    if (!m_sink || !m_device || !m_stream || !m_sounding)
        return;
    const int samples = std::min(
        int(m_sink->bytesFree() / kBytesPerSample), int(m_buffer.size() / QMAudioDecoder::channels));
    if (samples <= 0)
        return;
    m_stream->read(m_buffer.data(), samples);
    m_device->write(reinterpret_cast<const char*>(m_buffer.data()), qint64(samples) * kBytesPerSample);
}
