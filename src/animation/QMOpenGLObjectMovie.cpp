// Movie playback on an object: its time, one step a frame, and what happens at either end.
#include "animation/QMOpenGLObject.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Movie times are 32-bit in the record; durations beyond that are treated as the largest time.
long long clampedDuration(const QMObjectTexture* texture)
{
    // No texture means duration 0, so a seek with a positive result is cut back to 0.
    if (!texture)
        return 0;
    const long long duration = texture->movieDuration();
    if (duration > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    // A negative duration counts as 0, so the result always fits an int32_t and the callers can
    // narrow it.
    if (duration < 0)
        return 0;
    return duration;
}

int32_t clampedStep(long long step)
{
    if (step > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    // The lower limit is -max rather than min, which keeps the range symmetric: a clamped step can
    // change sign again without leaving 32 bits.
    if (step < -std::numeric_limits<int32_t>::max())
        return -std::numeric_limits<int32_t>::max();
    return int32_t(step);
}

} // namespace

// Only whole seconds count, since the division is done in integers: 2500 ms with a step of 40
// gives 2 * 40 * 25 = 2000, then capped at the duration.
void QMOpenGLObject::setMovieTimeToMilliseconds(int milliseconds)
{
    const QMObjectTexture* texture = m_data.texture;
    const long long step = texture ? texture->movieTimeStep() : 0;
    const long long duration = clampedDuration(texture);
    // 64-bit, so a long seek cannot overflow before the cap.
    long long time = (milliseconds / 1000) * step * 25;
    if (time >= duration)
        time = duration;
    if (time < std::numeric_limits<int32_t>::min())
        time = std::numeric_limits<int32_t>::min();
    m_data.textureData.movieTime = int32_t(time);
}

// Needs a texture to be set. The step comes from the object's own record, not from the texture,
// because its sign holds the playing direction.
void QMOpenGLObject::advanceMovie(int frame)
{
    QMOpenGLObjectDataType& d = m_data;
    QMTextureDateType& t = d.textureData;
    if (d.texture->mediaType() != QMObjectTextureMediaTypeMovie)
        return;

    const long long step = t.movieTimeStep;
    const long long time = static_cast<long long>(t.movieTime) + step;
    const long long duration = clampedDuration(d.texture);
    const int action = d.movieEndAction;

    // Next or random movie; when the pool has none to offer the current movie starts over.
    auto switchMovie = [&]() {
        QMObjectTexturePool* pool = d.texturePool;
        QMObjectTexture* next = nullptr;
        if (pool)
            next = action == QMMovieEndActionNextMovie ? pool->nextMovieTexture(d.texture)
                                                       : pool->randomMovieTexture(d.texture);
        if (next)
            setTexture(next, pool);
    };

    // A step of 0 takes the backward path below, where a time of 0 or more is simply stored again,
    // so the movie stands still.
    if (step >= 1) {
        // Landing exactly on the duration is not yet the end. With duration 1000 and step 40, 980
        // leads to 1020, and a bounce then stores time 1000 and step -40.
        if (time <= duration) {
            t.movieTime = int32_t(time);
            return;
        }
        t.movieFirstFrame = frame;
        switch (action) {
        case QMMovieEndActionLoop:
            t.movieTime = 0;
            break;
        case QMMovieEndActionBounce:
            t.movieTime = int32_t(duration);
            t.movieTimeStep = clampedStep(-step);
            break;
        case QMMovieEndActionNextMovie:
        case QMMovieEndActionRandomMovie:
            switchMovie();
            // Time and step are written after the switch, so they hold whatever setTexture leaves
            // in the record.
            t.movieTime = 0;
            t.movieTimeStep = clampedStep(std::llabs(step));
            break;
        default:
            t.movieTime = int32_t(duration);
            // With the step at 0, later calls keep this time and leave movieFirstFrame alone.
            t.movieTimeStep = 0;
            break;
        }
        return;
    }

    if (time >= 0) {
        t.movieTime = int32_t(time);
        return;
    }
    t.movieFirstFrame = frame;
    switch (action) {
    case QMMovieEndActionLoop:
        t.movieTime = int32_t(duration);
        break;
    case QMMovieEndActionBounce:
        t.movieTime = 0;
        t.movieTimeStep = clampedStep(-step);
        break;
    case QMMovieEndActionNextMovie:
    case QMMovieEndActionRandomMovie:
        switchMovie();
        t.movieTime = int32_t(duration); // the duration of the movie that ended
        // Stays negative, so the next movie also plays backward.
        t.movieTimeStep = clampedStep(-std::llabs(step));
        break;
    default:
        t.movieTime = 0;
        t.movieTimeStep = 0;
        break;
    }
}
