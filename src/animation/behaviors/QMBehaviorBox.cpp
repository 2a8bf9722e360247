/*
 * Works out, per frame, the cube's walls now and one frame earlier, then moves the held pictures
 * one axis at a time against them. The velocity of a picture starts from its index and afterwards
 * lives in a buffer slot, where bounces change it. The motion therefore builds up over consecutive
 * frames, while the cube's size follows from the time alone.
 */
#include "animation/behaviors/QMBehaviorBox.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"

#include <cmath>
#include <numbers>

using namespace QMArrangementMotion;

void QMBehaviorBox::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readFloat(d, QStringLiteral("StartSize"), m_startSize);
    readFloat(d, QStringLiteral("FinalSize"), m_finalSize);
    // The centre is stored as three separate numbers; these keys must match those in
    // encodedDictionary and optionDescriptions.
    readFloat(d, QStringLiteral("CentreX"), m_centre.x);
    readFloat(d, QStringLiteral("CentreY"), m_centre.y);
    readFloat(d, QStringLiteral("CentreZ"), m_centre.z);
}

Dictionary QMBehaviorBox::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("StartSize"), static_cast<double>(m_startSize));
    d.insert(QStringLiteral("FinalSize"), static_cast<double>(m_finalSize));
    d.insert(QStringLiteral("CentreX"), static_cast<double>(m_centre.x));
    d.insert(QStringLiteral("CentreY"), static_cast<double>(m_centre.y));
    d.insert(QStringLiteral("CentreZ"), static_cast<double>(m_centre.z));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorBox::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    return { number(QStringLiteral("StartSize"), QStringLiteral("Start size"), 0, 100, QStringLiteral("0.0")),
        number(QStringLiteral("FinalSize"), QStringLiteral("Final size"), 0, 100, QStringLiteral("0.0")),
        number(QStringLiteral("CentreX"), QStringLiteral("Centre X"), -100, 100),
        number(QStringLiteral("CentreY"), QStringLiteral("Centre Y"), -100, 100),
        number(QStringLiteral("CentreZ"), QStringLiteral("Centre Z"), -100, 100) };
}

float QMBehaviorBox::sizeAtTime(int time) const
{
    // An item of one frame has no span to divide by, so it takes the final size at once.
    if (m_duration <= 1)
        return m_finalSize;
    // Dividing by duration - 1 makes the last frame reach the final size: with duration 101 and
    // sizes 25 and 5, frame 50 gives 15. The clamp also lets buildArrayOfChanges ask for frame -1
    // and get the start size.
    const float progress
        = std::clamp(static_cast<float>(time) / static_cast<float>(m_duration - 1), 0.0f, 1.0f);
    return m_startSize + (m_finalSize - m_startSize) * progress;
}

QMVector QMBehaviorBox::startVelocityForObject(int index) const
{
    // Golden-angle spiral: neighbouring indices get well separated directions, and the same
    // index always the same one, so every run of frames repeats exactly.
    const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
    // Spreads z evenly over -1 to 1, and equal steps in z cover equal areas of a sphere. Index 0
    // gives 1 - 2 * 0.309 = 0.382.
    const double z = 1 - 2 * std::fmod((index + 0.5) * (std::numbers::phi - 1), 1.0);
    // Radius of the unit sphere's circle at height z, so the direction has length 1 before speed
    // scales it. The max keeps rounding from putting a negative number under the root.
    const double ring = std::sqrt(std::max(0.0, 1 - z * z));
    const double theta = golden * index;
    const double speed = std::fabs(m_startSize) / 100.0; // units per frame
    return { static_cast<float>(ring * std::cos(theta) * speed),
        static_cast<float>(ring * std::sin(theta) * speed), static_cast<float>(z * speed) };
}

namespace {

struct Box {
    QMVector low;
    QMVector high;
};

Box boxAround(const QMVector& centre, float size)
{
    // Without fabs a negative size would put low above high, which std::clamp in bounceAxis does
    // not allow.
    const float half = std::fabs(size) * 0.5f;
    return { { centre.x - half, centre.y - half, centre.z - half },
        { centre.x + half, centre.y + half, centre.z + half } };
}

// Moves one coordinate by its velocity. Inside the walls (as they stood last frame) it is
// mirrored at a wall it crosses, the velocity turned back into the box, and a wall that moved in
// pushes it along. Outside them (it joined from afar) it heads back in, closing a tenth of the
// gap per frame but never slower than the pictures' speed.
void bounceAxis(float& position, float& velocity, float speed, float previousLow, float previousHigh,
    float low, float high)
{
    // Last frame's walls decide, so a picture just overtaken by a shrinking wall is pushed along
    // rather than treated as coming from afar.
    if (position > previousHigh || position < previousLow) {
        const float gap = position > previousHigh ? position - previousHigh : previousLow - position;
        // A gap of 20 closes by 2 units; a gap of 1 at speed 0.25 closes by 0.25, as a tenth would
        // be less. The picture carries this velocity on once it is inside.
        const float inwards = std::max(gap * 0.1f, speed);
        velocity = position > previousHigh ? -inwards : inwards;
        position += velocity;
        return;
    }
    float next = position + velocity;
    if (next > high) {
        // With the wall at 10, position 9.9 and velocity 0.25, the overshoot to 10.15 becomes
        // 9.85.
        next = 2 * high - next;
        // The sign is set, not flipped: a wall moving in can overtake a picture already flying
        // inwards, and flipping would turn that one outwards.
        velocity = -std::fabs(velocity);
    } else if (next < low) {
        next = 2 * low - next;
        velocity = std::fabs(velocity);
    }
    // In a box smaller than the overshoot, the mirrored place can lie beyond the opposite wall.
    position = std::clamp(next, low, high);
}

} // namespace

void QMBehaviorBox::buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
    int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    const Box box = boxAround(m_centre, sizeAtTime(time));
    const Box previous = boxAround(m_centre, sizeAtTime(time - 1));
    const float speed = std::fabs(m_startSize) / 100.0f;
    forEachHeldPhysicalObject(*this, changes, objects, fromObject, toObject, time,
        [&](int i, QMObjectChange& change, bool continued) {
            const QMVector pos = objects[static_cast<size_t>(i)]->objectData().localPosition;
            // Stands only for a picture that has just joined; afterwards the stored velocity, with
            // its bounces, replaces it.
            QMVector v = startVelocityForObject(i);
            if (continued)
                getBuffer(velocitySlot, i, v);
            QMVector next = pos;
            bounceAxis(next.x, v.x, speed, previous.low.x, previous.high.x, box.low.x, box.high.x);
            bounceAxis(next.y, v.y, speed, previous.low.y, previous.high.y, box.low.y, box.high.y);
            bounceAxis(next.z, v.z, speed, previous.low.z, previous.high.z, box.low.z, box.high.z);
            setPositionChange(change, { next.x - pos.x, next.y - pos.y, next.z - pos.z });
            setBuffer(velocitySlot, i, v);
        });
}
