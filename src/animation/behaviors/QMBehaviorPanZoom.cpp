/*
 * Pans and zooms over pictures by setting, in each frame, the part of the texture that an object
 * shows. buildArrayOfChanges turns the time into a progress, over the whole item or over the
 * picture's own turn, asks framingsOfPicture for a start and an end framing, converts both to
 * windows and mixes them. No window is carried from one frame to the next.
 */
#include "animation/behaviors/QMBehaviorPanZoom.h"

#include "animation/behaviors/QMLookCameraSupport.h"
#include "animation/behaviors/QMPictureTurns.h"

#include <algorithm>
#include <cmath>

using namespace QMLookCamera;

namespace {

// Reading, writing and the panel's descriptions share these keys. Changing a text would make
// options stored under the old one fall back to their defaults.
const QString startCentreKey = QStringLiteral("StartCentre");
const QString startZoomKey = QStringLiteral("StartZoom");
const QString endCentreKey = QStringLiteral("EndCentre");
const QString endZoomKey = QStringLiteral("EndZoom");
const QString inTurnKey = QStringLiteral("InTurn");
const QString randomKey = QStringLiteral("RandomFraming");
const QString seedKey = QStringLiteral("RandomSeed");

void readFraming(const Dictionary& d, const QString& centreKey, const QString& zoomKey,
    QMBehaviorPanZoom::Framing& framing)
{
    readPair(d, centreKey, framing.centreX, framing.centreY);
    readFloat(d, zoomKey, framing.zoom);
    // Clamped after reading, so a stored value outside the range is pulled to its nearest limit
    // instead of being dropped.
    framing.centreX = std::clamp(framing.centreX, 0.0f, 1.0f);
    framing.centreY = std::clamp(framing.centreY, 0.0f, 1.0f);
    framing.zoom = std::clamp(framing.zoom, QMBehaviorPanZoom::minimumZoom, QMBehaviorPanZoom::maximumZoom);
}

float mix(float a, float b, float p)
{
    return a + (b - a) * p;
}

} // namespace

void QMBehaviorPanZoom::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readFraming(d, startCentreKey, startZoomKey, m_start);
    readFraming(d, endCentreKey, endZoomKey, m_end);
    readBool(d, inTurnKey, m_inTurn);
    readBool(d, randomKey, m_randomFraming);
    readInt(d, seedKey, m_randomSeed);
    QMPictureTurns::readTurnStarts(d, m_turnStarts);
}

void QMBehaviorPanZoom::setDuration(int duration)
{
    // Must come before the base call: the scaling needs the old length, which is still in
    // m_duration here.
    QMPictureTurns::scaleTurnStarts(m_turnStarts, m_duration, duration);
    QMBehavior::setDuration(duration);
}

Dictionary QMBehaviorPanZoom::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(startCentreKey, QMStringFrom2Float(m_start.centreX, m_start.centreY));
    d.insert(startZoomKey, static_cast<double>(m_start.zoom));
    d.insert(endCentreKey, QMStringFrom2Float(m_end.centreX, m_end.centreY));
    d.insert(endZoomKey, static_cast<double>(m_end.zoom));
    d.insert(inTurnKey, m_inTurn);
    d.insert(randomKey, m_randomFraming);
    d.insert(seedKey, static_cast<qint64>(m_randomSeed));
    QMPictureTurns::writeTurnStarts(d, m_turnStarts);
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorPanZoom::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    return {
        check(randomKey, QStringLiteral("Random framing")),
        integer(seedKey, QStringLiteral("Variation"), 0, 999),
        check(inTurnKey, QStringLiteral("In turn")),
        part(startCentreKey, 0, 2, QStringLiteral("Start across"), 0, 1),
        part(startCentreKey, 1, 2, QStringLiteral("Start down"), 0, 1),
        number(startZoomKey, QStringLiteral("Start zoom"), minimumZoom, maximumZoom),
        part(endCentreKey, 0, 2, QStringLiteral("End across"), 0, 1),
        part(endCentreKey, 1, 2, QStringLiteral("End down"), 0, 1),
        number(endZoomKey, QStringLiteral("End zoom"), minimumZoom, maximumZoom),
    };
}

// Runs anew for each picture in each frame, so the random draws take nothing but the seed, the
// index and a draw number; a draw that varied between frames would make the picture jump.
void QMBehaviorPanZoom::framingsOfPicture(int index, Framing& start, Framing& end) const
{
    if (!m_randomFraming) {
        start = m_start;
        end = m_end;
        return;
    }
    using QMPictureTurns::stableRandom;
    const auto seed = static_cast<uint32_t>(m_randomSeed);
    const auto i = static_cast<uint32_t>(index);
    start = Framing {};
    // Towards a point of the picture away from its very edges: the point keeps its place in the
    // frame while everything else grows away from it.
    const float size = 1.0f / tastefulZoom;
    const float px = 0.1f + 0.8f * stableRandom(seed, i, 1);
    const float py = 0.1f + 0.8f * stableRandom(seed, i, 2);
    // Puts the window's left edge at px * (1 - size), which leaves the point at the fraction px of
    // the window. With a size of 0.8 and px 0.9 the centre is 0.58 and the edge 0.18, and (0.9 -
    // 0.18) / 0.8 is 0.9 again.
    end = Framing { px * (1 - size) + size / 2, py * (1 - size) + size / 2, tastefulZoom };
    // Half of the pictures zoom out instead, so a show does not only ever push in.
    if (stableRandom(seed, i, 3) < 0.5f)
        std::swap(start, end);
}

void QMBehaviorPanZoom::windowOfFraming(
    const Framing& framing, float& x, float& y, float& width, float& height)
{
    // The zoom may not go below 1, or 1 - size would turn negative and the clamps below would get
    // their bounds in the wrong order.
    const float size = 1.0f / std::clamp(framing.zoom, minimumZoom, maximumZoom);
    width = size;
    height = size;
    // A centre too near an edge gives way so that the window stays inside the picture: zoom 2 with
    // centre 0.1 would start at -0.15 and starts at 0 instead.
    x = std::clamp(framing.centreX - size / 2, 0.0f, 1.0f - size);
    y = std::clamp(framing.centreY - size / 2, 0.0f, 1.0f - size);
}

void QMBehaviorPanZoom::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    const int first = std::max(fromObject, 0);
    const int last = std::min(toObject, static_cast<int>(objects.size()) - 1);
    const int count = last - first + 1;
    for (int i = first; i <= last; ++i) {
        if (!isSeizedObjectAtIndex(i, objects, fromObject, toObject, time))
            continue;
        float p = 0;
        if (m_inTurn) {
            const int k = i - first;
            const int from = QMPictureTurns::firstFrameOfTurn(k, count, m_duration, m_turnStarts);
            // A turn ends on the frame before the next one begins: starts at 30 and 60 give 30 to
            // 59.
            const int to = QMPictureTurns::firstFrameOfTurn(k + 1, count, m_duration, m_turnStarts) - 1;
            p = QMPictureTurns::progressThrough(time, from, to);
        } else {
            p = QMPictureTurns::progressThrough(time, 0, m_duration - 1);
        }
        p = squaredSmoothedTime(p, m_smooth);
        Framing start;
        Framing end;
        // Counted from the group's first picture, so the random framings do not depend on where
        // the group sits in the object list.
        framingsOfPicture(i - first, start, end);
        float x0, y0, w0, h0, x1, y1, w1, h1;
        windowOfFraming(start, x0, y0, w0, h0);
        windowOfFraming(end, x1, y1, w1, h1);
        QMTextureWindowType& window = objectAt(objects, i).objectData().textureWindow;
        // Mixing two windows inside the picture stays inside it.
        window.x = mix(x0, x1, p);
        window.y = mix(y0, y1, p);
        // The width is mixed, not the zoom: halfway from zoom 1 to zoom 2 it is 0.75, a zoom of
        // about 1.33.
        window.width = mix(w0, w1, p);
        window.height = mix(h0, h1, p);
    }
}
