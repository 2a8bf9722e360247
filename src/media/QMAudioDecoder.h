#pragma once
// A soundtrack's files decoded one after the other into 48 kHz stereo float samples, looping when
// asked, from any sample on: the movie's sound, the live sound while playing and the waveform
// all read their samples through it. One thread at a time.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QMAudioDecoder {
public:
    QMAudioDecoder(const QStringList& files, bool loop);
    ~QMAudioDecoder();
    QMAudioDecoder(const QMAudioDecoder&) = delete;
    QMAudioDecoder& operator=(const QMAudioDecoder&) = delete;

    static constexpr int channels = 2;

    // Looks at every file and opens the first readable one; false when none is.
    bool start();
    // The files that could not be read, in their order; they are left out.
    const QStringList& missing() const { return m_missing; }
    // Samples per channel of the readable files together (their stated durations; a coder's
    // padding after a stated end is left out).
    std::int64_t length() const { return m_length; }

    // Up to count samples per channel into the planes; what is past the end stays silent. Returns
    // the samples that came from the files.
    int read(float* const* planes, int count);
    // Goes to a sample counted from the first file's start; past the end it wraps when looping
    // and is silent otherwise.
    void seek(std::int64_t sample);

private:
    struct State;
    bool openFile(qsizetype index);
    void close();
    bool decodeMore();

    QStringList m_files;
    bool m_loop;
    QStringList m_missing;
    std::vector<std::int64_t> m_lengths; // per file; -1 when unreadable
    std::vector<bool> m_exact; // the length is the file's word, and sound after it is padding
    std::int64_t m_length = 0;
    qsizetype m_next = 0;
    bool m_played = false;
    std::unique_ptr<State> m_state;
};
