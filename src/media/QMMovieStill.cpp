/*
 * Tries two moments of the movie in turn and hands back the first picture that decodes; failures,
 * the reader's exceptions included, end as an empty result with a reason.
 */
#include "media/QMMovieStill.h"

#include "media/QMQTMovie.h"

#include <exception>

std::optional<QMImage> QMMovieStill::stillOfMovie(const QString& path, QString* reason)
{
    const auto failed = [reason](const QString& why) -> std::optional<QMImage> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    try {
        QMQTMovie movie(path);
        if (!movie.hasVideo())
            return failed(QStringLiteral("it has no pictures"));
        // A duration of 6000 tries 600, then 0; under 10 the integer division gives 0 both times.
        for (const std::int32_t time : { movie.movieDuration() / 10, 0 }) {
            const QMImage& image = movie.movieImageForTime(time);
            if (movie.hasDecodedFrame() && image.isValid())
                return image;
        }
        return failed(QStringLiteral("none of its frames decodes"));
    } catch (const std::exception& error) {
        // A damaged file: the reader's own texts ("nil theNSMovie", …) say where it stopped.
        return failed(QStringLiteral("it is not a readable movie (%1)").arg(QString::fromUtf8(error.what())));
    }
}
