/*
 * Wraps two movie readers behind one source interface, so that a texture need not know which of
 * them plays. The user default picks the reader at each opening: the classic one hands out
 * bitmaps, the other sets the frame as a texture and returns its name. Errors thrown by the
 * classic reader are caught here, logged and turned into an empty result, so callers test for null
 * or nullopt instead of catching.
 */
#include "rendering/QMMovieTexture.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "media/QMQTMovie.h"
#include "rendering/QMOpenGLFeatures.h"
#include "rendering/QMQTMovie4.h"
#include "rendering/QMTexture.h"

namespace {

class ClassicMovieSource final : public QMTextureMovieSource {
public:
    explicit ClassicMovieSource(std::unique_ptr<QMQTMovie> movie)
        : m_movie(std::move(movie))
    {
    }
    int movieDuration() const override { return m_movie->movieDuration(); }
    int movieScaleForOneMillisecondUsingFps(int fps) const override
    {
        return m_movie->movieScaleForOneMillisecondUsingFps(fps);
    }
    // An invalid frame and a reader error look the same to the caller: nullopt. Only
    // QMQTMovieError is caught; other exceptions pass through.
    std::optional<QMImage> movieImageForTime(int movieTime) override
    {
        try {
            const QMImage& frame = m_movie->movieImageForTime(movieTime);
            if (frame.isValid())
                return frame;
        } catch (const QMQTMovieError& error) {
            QMMovieTexture::reportInternalError(error);
        }
        return std::nullopt;
    }

private:
    std::unique_ptr<QMQTMovie> m_movie;
};

class VideoTextureMovieSource final : public QMTextureMovieSource {
public:
    explicit VideoTextureMovieSource(std::unique_ptr<QMQTMovie4> movie)
        : m_movie(std::move(movie))
    {
    }
    int movieDuration() const override { return m_movie->movieDuration(); }
    int movieScaleForOneMillisecondUsingFps(int fps) const override
    {
        return m_movie->movieScaleForOneMillisecondUsingFps(fps);
    }
    // Frames never pass through main memory as bitmaps on this path.
    std::optional<QMImage> movieImageForTime(int) override { return std::nullopt; }
    // Tells the caller to use setMovieImageForTime, since movieImageForTime gives nothing for this
    // source.
    bool deliversTextures() const override { return true; }
    QSize movieSize() const override { return m_movie->movieSize().toSize(); }
    unsigned setMovieImageForTime(int movieTime, bool& flipped) override
    {
        return m_movie->setMovieImageForTime(movieTime, flipped);
    }

private:
    std::unique_ptr<QMQTMovie4> m_movie;
};

} // namespace

const QString QMMovieTexture::noCoreVideoKey = QStringLiteral("NoCoreVideo");

std::unique_ptr<QMTextureMovieSource> QMMovieTexture::openMovie(const QString& path, QMOpenGLGlobals& globals)
{
    if (Settings::standardSettings().boolForKey(noCoreVideoKey))
        return openClassicMovie(path);
    return openVideoTextureMovie(path, globals);
}

std::unique_ptr<QMTextureMovieSource> QMMovieTexture::openClassicMovie(const QString& path)
{
    // The reader reports failure by throwing from its constructor, so the try must enclose the
    // construction itself.
    try {
        return std::make_unique<ClassicMovieSource>(std::make_unique<QMQTMovie>(path));
    } catch (const QMQTMovieError& error) {
        reportInternalError(error);
        return nullptr;
    }
}

std::unique_ptr<QMTextureMovieSource> QMMovieTexture::openVideoTextureMovie(
    const QString& path, QMOpenGLGlobals& globals)
{
    // This reader signals failure with a null pointer, which must not be wrapped: the source's
    // methods use m_movie unchecked.
    auto movie = QMQTMovie4::initWithMovieFile(path, globals);
    if (!movie)
        return nullptr;
    return std::make_unique<VideoTextureMovieSource>(std::move(movie));
}

QMTextureMovieOpener QMMovieTexture::movieOpener(QMOpenGLGlobals& globals)
{
    // The opener keeps a reference, so the globals must outlive it. The user default is read when
    // a movie is opened, not here, so a changed setting applies from the next movie on.
    return [&globals](const QString& path) { return openMovie(path, globals); };
}

void QMMovieTexture::installMovieOpener(QMOpenGLGlobals& globals)
{
    QMTexture::setMovieOpener(movieOpener(globals));
}

void QMMovieTexture::reportInternalError(const QMQTMovieError& error)
{
    qmLog("%s: %s", QMQTMovieError::sourceFile(), error.what());
}
