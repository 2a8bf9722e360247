#pragma once
// Plays a movie file into a texture of the shared group: each request sets the movie time, steps
// one frame forward and uploads that frame into the reader's own texture, which the reader owns
// and replaces at the next request. The movie itself is opened at the first request.
#include "media/QMQTMovie.h"

#include <QSizeF>
#include <QString>
#include <cstdint>
#include <memory>

class GLServices;
struct QMOpenGLGlobals;

class QMQTMovie4 {
public:
    static constexpr unsigned kNoTexture = ~0u;

    // Reads size, duration and time scale; none when the file is no movie with a video track.
    static std::unique_ptr<QMQTMovie4> initWithMovieFile(const QString& path, QMOpenGLGlobals& globals);
    ~QMQTMovie4();
    QMQTMovie4(const QMQTMovie4&) = delete;
    QMQTMovie4& operator=(const QMQTMovie4&) = delete;

    // The texture name of the frame after time t, bound to the globals' texture target; kNoTexture
    // when no context of the share group is current or the movie cannot be read any more.
    unsigned setMovieImageForTime(std::int32_t time, bool& flipped);

    std::int32_t movieDuration() const
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_movieDuration));
    }
    std::int64_t fullMovieDuration() const { return m_movieDuration; }
    std::int32_t movieTimeScale() const { return m_movieTimeScale; }
    std::int32_t movieScaleForOneMillisecondUsingFps(std::int32_t fps) const;
    QSizeF movieSize() const { return m_movieSize; }
    const QString& file() const { return m_file; }
    unsigned currentFrame() const { return m_currentFrame; }

private:
    QMQTMovie4(QString file, QMOpenGLGlobals& globals)
        : m_file(std::move(file))
        , m_globals(globals)
    {
    }
    bool createTextureContext();
    void upload(const QMImage& image);

    QString m_file;
    QMOpenGLGlobals& m_globals;
    QSizeF m_movieSize;
    std::int64_t m_movieDuration = 0;
    std::int32_t m_movieTimeScale = 600;

    std::unique_ptr<QMQTMovie> m_movie; // opened at the first frame request
    std::int32_t m_frameStep = 0; // one frame forward, in movie time units
    unsigned m_currentFrame = 0;
    unsigned m_target = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    bool m_contextFailed = false;
};
