/*
 * Works out where each picture of a group stands when the group is arranged in rings round the x,
 * y or z axis, and which way it faces. targetForObject splits an index into a ring number and a
 * turn round that ring, and takes the turn's cosine and sine from ringTurn's table. didPlaceObject
 * then derives the facing from the place it is handed, so it does not repeat the ring arithmetic.
 */
#include "animation/behaviors/QMBehaviorCylinder.h"

#include "animation/behaviors/QMArrangementMotionSupport.h"

#include <cmath>
#include <numbers>

using namespace QMArrangementMotion;

void QMBehaviorCylinder::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readInt(d, QStringLiteral("Axis"), m_axis);
    readInt(d, QStringLiteral("ObjectsPerRing"), m_objectsPerRing);
    readFloat(d, QStringLiteral("Radius"), m_radius);
    readFloat(d, QStringLiteral("Distance"), m_distance);
}

Dictionary QMBehaviorCylinder::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Axis"), static_cast<qint64>(m_axis));
    d.insert(QStringLiteral("ObjectsPerRing"), static_cast<qint64>(m_objectsPerRing));
    d.insert(QStringLiteral("Radius"), static_cast<double>(m_radius));
    d.insert(QStringLiteral("Distance"), static_cast<double>(m_distance));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorCylinder::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    return { menu(QStringLiteral("Axis"), QStringLiteral("Axis"),
                 { { QStringLiteral("X"), 0 }, { QStringLiteral("Y"), 1 }, { QStringLiteral("Z"), 2 } }),
        integer(QStringLiteral("ObjectsPerRing"), QStringLiteral("Objects per ring"), 1, 100),
        number(QStringLiteral("Radius"), QStringLiteral("Radius"), 0, 50),
        number(QStringLiteral("Distance"), QStringLiteral("Distance"), 0, 20) };
}

// The table fills in index order up to the index asked for and starts again when perRing changes.
// The reference lasts only until the next call, which may grow the table or overwrite
// m_uncachedTurn. Although const, this writes members, so calls on one behavior must not overlap.
const QMBehaviorCylinder::RingTurn& QMBehaviorCylinder::ringTurn(int index, int perRing) const
{
    auto turnOf = [perRing](int k) {
        const double theta = std::numbers::pi / 2 + k * 2 * std::numbers::pi / perRing;
        return RingTurn { std::cos(theta), std::sin(theta) };
    };
    // Indices of objects are kept; anything else is computed as it comes.
    constexpr int kMaxKept = 1 << 16;
    if (index < 0 || index >= kMaxKept) {
        m_uncachedTurn = turnOf(index);
        return m_uncachedTurn;
    }
    if (perRing != m_ringTurnsPerRing) {
        m_ringTurns.clear();
        m_ringTurnsPerRing = perRing;
    }
    while (static_cast<int>(m_ringTurns.size()) <= index)
        m_ringTurns.push_back(turnOf(static_cast<int>(m_ringTurns.size())));
    return m_ringTurns[static_cast<size_t>(index)];
}

QMVector QMBehaviorCylinder::targetForObject(int index, int count) const
{
    const int perRing = divisorCount(m_objectsPerRing);
    const float r = m_radius;
    const float e = m_distance;
    const int ring = index / perRing;
    // Rounds up so that a part-filled ring counts, in long long so the sum cannot overflow. With
    // 20 pictures, 8 per ring and a distance of 3 there are 3 rings, h is 3, and along the axis
    // they stand at -3, 0 and 3.
    const long long rings = (static_cast<long long>(count) + perRing - 1) / perRing;
    // Half the height of all rings, so they sit around the centre.
    const float h = static_cast<float>(static_cast<double>(rings - 1) * 0.5 * e);
    const RingTurn& turn = ringTurn(index, perRing);
    // Index 0 has cosine 0 and sine 1, which puts it at (0, r) in the ring plane; with 8 per ring,
    // index 2 follows at (r, 0).
    const float a = static_cast<float>(-r * turn.cosine);
    const float b = static_cast<float>(r * turn.sine);
    const float along = static_cast<float>(ring) * e;
    switch (m_axis) {
    case 0:
        return { along - h, a, b };
    case 1:
        return { a, along - h, b };
    default:
        // Along z the order is reversed: the first ring has the largest z.
        return { a, b, h - along };
    }
}

void QMBehaviorCylinder::didPlaceObject(
    int index, const QMOpenGLObjectList& objects, const QMVector& position, QMObjectChange& change)
{
    if (m_faceType == 0)
        return;
    // Face along the ring plane: the way from the axis to the picture's place so far.
    QMVector face = position;
    switch (m_axis) {
    case 0:
        face.x = 0;
        break;
    case 1:
        face.y = 0;
        break;
    default:
        face.z = 0;
        break;
    }
    if (m_faceType != 2)
        face = { -face.x, -face.y, -face.z };
    QMVector faceChange {};
    convertFace(face, faceChange, 1, objects, index);
    change.facetoChange = faceChange;
    change.facetoChangeCount = 1;
}
