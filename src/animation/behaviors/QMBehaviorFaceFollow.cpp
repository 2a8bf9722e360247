/*
 * Derives a direction from motion: the difference between a picture's local position now and in
 * the previous frame becomes the target for its facing. The previous position lives in a buffer
 * slot that is seeded on joining, read to form the difference, and then overwritten for the next
 * frame.
 */
#include "animation/behaviors/QMBehaviorFaceFollow.h"

#include "animation/behaviors/QMLookCameraSupport.h"

using namespace QMLookCamera;

namespace {
constexpr int previousPositionSlot = 2;
constexpr int previousFacetoSlot = 4;
} // namespace

void QMBehaviorFaceFollow::initWithDictionary(const Dictionary& d)
{
    QMBehavior::initWithDictionary(d);
    readFloat(d, QStringLiteral("Speed"), m_follow);
}

Dictionary QMBehaviorFaceFollow::encodedDictionary() const
{
    Dictionary d = QMBehavior::encodedDictionary();
    d.insert(QStringLiteral("Speed"), static_cast<double>(m_follow));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorFaceFollow::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto follow = number(QStringLiteral("Speed"), QStringLiteral("Follow"), 0, 100, QStringLiteral("0"));
    // The follow value is kept as a fraction, so 0.25 appears as 25 in the panel.
    follow.conversion = QMBehaviorOptionDescription::Conversion::Percent;
    return { follow };
}

void QMBehaviorFaceFollow::buildArrayOfChanges(std::span<QMObjectChange> changes,
    const QMOpenGLObjectList& objects, int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    QMBehavior::buildArrayOfChanges(changes, objects, fromObject, toObject, trackChanges, time);
    const int limit = static_cast<int>(changes.size());
    forEachHeldObject(*this, objects, fromObject, toObject, time, limit, [&](int i, bool joined) {
        const QMOpenGLObjectDataType& data = objectAt(objects, i).objectData();
        const QMVector pos = data.localPosition;
        const QMVector f = data.faceto;
        if (joined) {
            // Seeding with the present position makes the movement zero in the first frame,
            // instead of a jump measured from whatever the slot held before.
            setBuffer(previousPositionSlot, i, pos);
            setBuffer(previousFacetoSlot, i, f);
        }
        QMVector prev {};
        getBuffer(previousPositionSlot, i, prev);
        QMObjectChange& change = changes[static_cast<size_t>(i)];
        // The movement is used at its own length, not normalised. A facing of (0, 0, 1), a move of
        // (1, 0, 0) and a follow of 0.25 give a change of (0.25, 0, -0.25).
        change.facetoChange = { ((pos.x - prev.x) - f.x) * m_follow, ((pos.y - prev.y) - f.y) * m_follow,
            ((pos.z - prev.z) - f.z) * m_follow };
        change.facetoChangeCount = 1;
        // Must follow the read above; stored earlier, it would make every difference zero.
        setBuffer(previousPositionSlot, i, pos);
        setBuffer(previousFacetoSlot, i, f);
    });
}
