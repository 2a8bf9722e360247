#include "animation/behaviors/QMBehaviorMovie.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

void QMBehaviorMovie::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readInt(d, QStringLiteral("MovieTime"), m_movieTime);
    readInt(d, QStringLiteral("MovieEndAction"), m_movieEndAction);
}

Dictionary QMBehaviorMovie::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("MovieTime"), static_cast<qint64>(m_movieTime));
    d.insert(QStringLiteral("MovieEndAction"), static_cast<qint64>(m_movieEndAction));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorMovie::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    return { integer(QStringLiteral("MovieTime"), QStringLiteral("Movie time"), 0, 36000),
        menu(QStringLiteral("MovieEndAction"), QStringLiteral("At the end"),
            { { QStringLiteral("Stop"), QMMovieEndActionStop },
                { QStringLiteral("Loop"), QMMovieEndActionLoop },
                { QStringLiteral("Bounce"), QMMovieEndActionBounce },
                { QStringLiteral("Next Movie"), QMMovieEndActionNextMovie },
                { QStringLiteral("Random Movie"), QMMovieEndActionRandomMovie } }) };
}

void QMBehaviorMovie::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    // No base step: this behavior keeps nothing per object.
    if (time != 0)
        return;
    // A time before the start seeks to the start; one too large for the milliseconds the object
    // takes seeks as far as they go (the object then caps it at the movie's end).
    const long long ms = std::clamp(static_cast<long long>(m_movieTime) * 1000, 0LL,
        static_cast<long long>(std::numeric_limits<int>::max()));
    const int last = std::min(toObject, static_cast<int>(objects.size()) - 1);
    for (int i = std::max(fromObject, 0); i <= last; ++i) {
        QMOpenGLObject& object = objectAt(objects, i);
        object.setMovieTimeToMilliseconds(static_cast<int>(ms));
        object.setMovieEndAction(m_movieEndAction);
    }
}
