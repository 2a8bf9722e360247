/*
 * Common ground for timeline behaviors: settings that go to and from a dictionary, an editable
 * curve of time and level points, and a buffer with one record per object. Frame 0 sizes that
 * buffer and clears its written marks, so it has to come before setNewInitForObjectAtIndex, which
 * stores an object's starting pose in its record. The records can then be copied out and back as
 * raw bytes, provided the buffer is already sized when they return. The remaining functions are
 * geometry and timing helpers, plus hooks that do nothing of their own here.
 */
#include "animation/QMBehavior.h"

#include "animation/QMOpenGLObject.h"
#include "animation/behaviors/QMBehaviorOptionReading.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Slots of an object's record that keep the pose it had when its own animation began. Faceto and
// up each fill two slots, which hold equal values at that moment.
constexpr int kStartFacetoSlot = 3;
constexpr int kStartFacetoCopySlot = 4;
constexpr int kStartUpSlot = 5;
constexpr int kStartUpCopySlot = 6;
// Used in record 0 only: one position for the whole behavior, taken from the first object to
// start.
constexpr int kFirstStartPositionSlot = 7;
constexpr int kStartShapeCentreSlot = 8;
// Start frame of an object that has not begun yet; negative, so it cannot be mistaken for a real
// frame counted from 0.
constexpr int kNotAnimated = -100;

QString seizePointKey(int index)
{
    return QStringLiteral("SeizePoint %1").arg(index);
}

} // namespace

using namespace QMBehaviorOptions;

QMBehavior::QMBehavior()
{
    // Present but unused until a count is loaded.
    m_seizePoints[0] = { 0, 1 };
    m_seizePoints[1] = { 20, 0.5f };
    m_seizePoints[2] = { 50, 1 };
}

// ---- dictionary form -------------------------------------------------------------------------

void QMBehavior::initWithDictionary(const Dictionary& d)
{
    int count = m_numSeizePoints;
    readInt(d, QStringLiteral("NumberOfSeizePoints"), count);
    // The table holds 32 points: a larger count reads the first 32, a negative one means none.
    m_numSeizePoints = std::clamp(count, 0, maxSeizePoints);
    for (int k = 0; k < m_numSeizePoints; ++k) {
        const std::optional<QString> text = dict::string(d, seizePointKey(k));
        // Parsing works on a copy that is stored only on success, so a missing or malformed entry
        // leaves the point as it was, without a half-read time or level.
        QMSeizePoint p = m_seizePoints[static_cast<size_t>(k)];
        if (text && QM2FloatFromString(*text, &p.time, &p.level) == QMStatusOK)
            m_seizePoints[static_cast<size_t>(k)] = p;
    }
    readInt(d, QStringLiteral("SmoothType"), m_smooth);
    readFloat(d, QStringLiteral("FadeIn"), m_fadein);
    readFloat(d, QStringLiteral("FadeOut"), m_fadeout);
    readFloat(d, QStringLiteral("ShapeSpeed"), m_shapeSpeed);
    // Going through an optional keeps the current setting when the key is absent, instead of
    // turning it into false.
    if (const std::optional<bool> v = dict::boolean(d, QStringLiteral("IndividualDurations")))
        m_individualDurations = *v;
    readInt(d, QStringLiteral("FaceType"), m_faceType);
    readFloat(d, QStringLiteral("FaceFadein"), m_faceFadein);
    readVector(d, QStringLiteral("StartRotation"), m_startRotation);
    readVector(d, QStringLiteral("EndRotation"), m_endRotation);
}

Dictionary QMBehavior::encodedDictionary() const
{
    Dictionary d;
    d.insert(QStringLiteral("Class"), className());
    d.insert(QStringLiteral("NumberOfSeizePoints"), static_cast<qint64>(m_numSeizePoints));
    // Only the points in use are written, under the keys initWithDictionary reads back; leftovers
    // beyond the count are not saved.
    for (int k = 0; k < m_numSeizePoints; ++k) {
        const QMSeizePoint& p = m_seizePoints[static_cast<size_t>(k)];
        d.insert(seizePointKey(k), QMStringFrom2Float(p.time, p.level));
    }
    d.insert(QStringLiteral("SmoothType"), static_cast<qint64>(m_smooth));
    d.insert(QStringLiteral("FadeIn"), static_cast<double>(m_fadein));
    d.insert(QStringLiteral("FadeOut"), static_cast<double>(m_fadeout));
    d.insert(QStringLiteral("ShapeSpeed"), static_cast<double>(m_shapeSpeed));
    d.insert(QStringLiteral("IndividualDurations"), m_individualDurations);
    d.insert(QStringLiteral("FaceType"), static_cast<qint64>(m_faceType));
    d.insert(QStringLiteral("FaceFadein"), static_cast<double>(m_faceFadein));
    d.insert(QStringLiteral("StartRotation"),
        QMStringFrom3Float(m_startRotation.x, m_startRotation.y, m_startRotation.z));
    d.insert(
        QStringLiteral("EndRotation"), QMStringFrom3Float(m_endRotation.x, m_endRotation.y, m_endRotation.z));
    return d;
}

// ---- per-frame hook and duration -------------------------------------------------------------

void QMBehavior::buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
    int fromObject, int toObject, QMTrackChange& trackChanges, int time)
{
    // The base class acts on frame 0 alone and adds nothing to the changes arrays.
    if (time != 0)
        return;
    // An empty track still gets one record, because allocInternalBufferForSize refuses sizes below
    // 1 and would leave the old buffer in place.
    const int n = std::max(static_cast<int>(objects.size()), 1);
    allocInternalBufferForSize(n);
    // Has to follow the allocation, which may have changed the record count. After a failed
    // allocation the count is 0 and the loop does nothing.
    for (int i = 0; i < m_internalBufferSize; ++i) {
        setIntBuffer(0, i, kNotAnimated);
        setIntBuffer(1, i, kNotAnimated);
    }
    // Taken once from the layout at frame 0, so it does not follow the objects as they move later.
    m_shapeCentre = centreOfOpenGLObjects(objects, fromObject, toObject);
}

void QMBehavior::setDuration(int duration)
{
    // Point times are in frames, so they stretch with the item: going from 100 to 50 frames moves
    // a point at 20 to 10. The whole table is scaled, unused points included. Without an earlier
    // positive duration there is nothing to scale from and the times stay put.
    if (m_duration > 0) {
        const float scale = static_cast<float>(duration) / static_cast<float>(m_duration);
        for (QMSeizePoint& p : m_seizePoints)
            p.time *= scale;
    }
    m_duration = duration;
    m_lastAnimatedFrame = -100;
}

void QMBehavior::animateObjects(const QMOpenGLObjectList& objects, int time)
{
    // Only these two behavior types need this preparation; for the others the call has no effect.
    const int type = behaviorType();
    if (type != QMBehaviorTypeLegacyStepped && type != QMBehaviorTypeFaceCamera)
        return;
    // An even length loses one frame, 40 becoming 39; the odd result is then left alone by later
    // calls. Unlike setDuration, this does not rescale the point times.
    if (m_duration % 2 == 0)
        m_duration -= 1;
    if (time == 0) {
        m_lastAnimatedFrame = -1;
        allocInternalBufferForSize(static_cast<int>(objects.size()));
    }
}

// ---- seize points ----------------------------------------------------------------------------

bool QMBehavior::setSeizePoint(QMSeizePoint point, int index)
{
    // Writes in place and leaves the count alone; insertSeizePoint is the one that raises it.
    if (index < 0 || index > m_numSeizePoints || index >= maxSeizePoints)
        return false;
    m_seizePoints[static_cast<size_t>(index)] = point;
    return true;
}

bool QMBehavior::insertSeizePoint(QMSeizePoint point, int index)
{
    // An index equal to the count appends. A full table is refused, since the shift below would
    // write past its last place. Nothing is sorted here, so the caller picks an index that keeps
    // the times ascending, as indexForNewSeizePointAtTime does.
    if (index < 0 || index > m_numSeizePoints || m_numSeizePoints >= maxSeizePoints)
        return false;
    // Runs from the end down so that no point is overwritten before it has been moved: with 3
    // points and index 1, 2 goes to 3, then 1 to 2, and place 1 is free.
    for (int k = m_numSeizePoints; k > index; --k)
        m_seizePoints[static_cast<size_t>(k)] = m_seizePoints[static_cast<size_t>(k - 1)];
    m_seizePoints[static_cast<size_t>(index)] = point;
    ++m_numSeizePoints;
    return true;
}

bool QMBehavior::removeSeizePointAtIndex(int index)
{
    if (index < 0 || index >= m_numSeizePoints)
        return false;
    // Closes the gap from the front. Removing the last point moves nothing; lowering the count is
    // enough to drop it.
    for (int k = index; k + 1 < m_numSeizePoints; ++k)
        m_seizePoints[static_cast<size_t>(k)] = m_seizePoints[static_cast<size_t>(k + 1)];
    --m_numSeizePoints;
    return true;
}

QMSeizePoint QMBehavior::seizePointAtIndex(int index) const
{
    // An invalid index gives the same answer as a real point at time 0 with level 0, so callers
    // that must tell them apart have to check the index first.
    if (index < 0 || index >= m_numSeizePoints)
        return { 0, 0 };
    return m_seizePoints[static_cast<size_t>(index)];
}

int QMBehavior::indexOfSeizePointBeforeTime(int time) const
{
    // Searching backwards finds the nearest earlier point, given ascending times. The comparison
    // is strict: with points at 0, 20 and 50, time 20 gives index 0.
    for (int k = m_numSeizePoints - 1; k >= 0; --k)
        if (m_seizePoints[static_cast<size_t>(k)].time < static_cast<float>(time))
            return k;
    return -1;
}

int QMBehavior::indexOfSeizePointAfterTime(int time) const
{
    // Strict as well: with points at 0, 20 and 50, time 20 gives index 2, so a point exactly at
    // the given time is found by neither search.
    for (int k = 0; k < m_numSeizePoints; ++k)
        if (m_seizePoints[static_cast<size_t>(k)].time > static_cast<float>(time))
            return k;
    return -1;
}

int QMBehavior::indexOfSeizePointAroundTime(float time) const
{
    // A point can be picked within 4 frames either side of its clamped time. In a 100-frame item a
    // point at 0 counts as 3 and answers from -1 to 7, one at 100 counts as 96 and answers from
    // 92. Where two ranges overlap, the lower index wins. In items shorter than 7 frames the lower
    // limit of 3 takes precedence.
    for (int k = 0; k < m_numSeizePoints; ++k) {
        // Points at the item's very ends stay pickable.
        const float c = std::max(
            3.0f, std::min(m_seizePoints[static_cast<size_t>(k)].time, static_cast<float>(m_duration - 4)));
        if (c - 4 <= time && time <= c + 4)
            return k;
    }
    return -1;
}

int QMBehavior::indexOfSeizePointAtTime(float time, float level) const
{
    const int k = indexOfSeizePointAroundTime(time);
    if (k < 0)
        return -1;
    // Only the point found by time is tested, within 0.2 of its level; a neighbour whose range
    // overlaps is not tried.
    const float l = m_seizePoints[static_cast<size_t>(k)].level;
    return (l - 0.2f <= level && level <= l + 0.2f) ? k : -1;
}

int QMBehavior::indexForNewSeizePointAtTime(float time) const
{
    if (m_numSeizePoints <= 0)
        return 0;
    // Too close to an existing point means no new one; insertSeizePoint refuses the resulting -1.
    if (indexOfSeizePointAroundTime(time) >= 0)
        return -1;
    // The first later point gives up its place, and a time after them all appends. With points at
    // 0, 20 and 50 in a 100-frame item, time 30 gives index 2.
    for (int k = 0; k < m_numSeizePoints; ++k)
        if (m_seizePoints[static_cast<size_t>(k)].time > time)
            return k;
    return m_numSeizePoints;
}

float QMBehavior::adjustedTime(float time, int index) const
{
    if (index < 0 || index >= maxSeizePoints)
        return time;
    // Keeps a moved point at least 7 frames from its neighbours, so it cannot pass them: between
    // points at 0 and 50 the range is 7 to 43, and a time of 60 becomes 43. The first point may go
    // down to 0 and the last up to the duration.
    const float lower = index == 0 ? 0.0f : m_seizePoints[static_cast<size_t>(index - 1)].time + 7;
    const float upper = index < m_numSeizePoints - 1 ? m_seizePoints[static_cast<size_t>(index + 1)].time - 7
                                                     : static_cast<float>(m_duration);
    // The lower limit is applied last, so it wins when the neighbours are less than 14 frames
    // apart.
    return std::max(std::min(time, upper), lower);
}

// ---- per-object timing -----------------------------------------------------------------------

void QMBehavior::setNewInitForObjectAtIndex(int index, const QMOpenGLObjectList& objects, int time)
{
    if (index < 0 || static_cast<size_t>(index) >= objects.size())
        return;
    const QMOpenGLObject* object = objects[static_cast<size_t>(index)];
    const QMOpenGLObjectDataType& data = object->objectData();
    // Replaces the not-animated mark with the frame at which this object starts.
    setIntBuffer(0, index, time);
    setBuffer(appliedDisplacementSlot, index, { 0, 0, 0 });
    setBuffer(kStartShapeCentreSlot, index, data.shapeCentre);
    // Only the first object to start gets through; after that the slot counts as written until
    // allocInternalBufferForSize clears the marks.
    if (m_internalBufferSize > 0 && !hasBuffer(kFirstStartPositionSlot, 0))
        setBuffer(kFirstStartPositionSlot, 0, data.localPosition);
    setBuffer(startPositionSlot, index, data.localPosition);
    setBuffer(kStartFacetoSlot, index, data.faceto);
    setBuffer(kStartFacetoCopySlot, index, data.faceto);
    setBuffer(kStartUpSlot, index, data.up);
    setBuffer(kStartUpCopySlot, index, data.up);
}

float QMBehavior::timeForObjectAtIndex(int index, int numberOfObjects, int time) const
{
    // Index and object count play no part: all objects run on the item's own time.
    return static_cast<float>(time);
}

int QMBehavior::numAccelerationsForDuration(int n)
{
    if (n <= 1)
        return 0;
    // Sum of steps that grow and then shrink by one: n = 6 gives 1+2+3+3+2+1 = 12. The half is
    // rounded down, so n = 7 also gives 12.
    const int m = n / 2;
    return m * (m + 1);
}

int QMBehavior::numDecelerationsForDuration(int n)
{
    // Sum of the steps from n down to 1: n = 4 gives 4+3+2+1 = 10.
    return n >= 1 ? n * (n + 1) / 2 : 0;
}

// ---- geometry helpers ------------------------------------------------------------------------

void QMBehavior::rotateVector(QMVector& v, const QMVector& rotation)
{
    static constexpr float axes[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    const float angles[3] = { rotation.x, rotation.y, rotation.z };
    float m[16];
    // Turns about x, then y, then z, each acting on the vector the previous turn left behind.
    // Angles are in degrees, and changing the order changes the result.
    for (int a = 0; a < 3; ++a) {
        qmCreateRotationMatrix(m, axes[a], angles[a] * QMDegreesToRadians);
        qmRotateAndOverwritePoint(m, v.data());
    }
}

QMVector QMBehavior::centreOfOpenGLObjects(const QMOpenGLObjectList& objects, int fromObject, int toObject)
{
    // Indices outside the list are not read.
    const int a = std::max(fromObject, 0);
    const int b = std::min(toObject, static_cast<int>(objects.size()) - 1);
    if (a > b)
        return { 0, 0, 0 };
    // Inverted starting bounds, so that the first object sets both for coordinates within 65535 of
    // the origin.
    QMVector lo { 65535, 65535, 65535 };
    QMVector hi { -65535, -65535, -65535 };
    for (int i = a; i <= b; ++i) {
        const QMVector& p = objects[static_cast<size_t>(i)]->objectData().localPosition;
        lo = { std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z) };
        hi = { std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z) };
    }
    // Middle of the bounding box, not the average: x values 0, 0 and 10 give 5, however many
    // objects crowd one side.
    return { lo.x + (hi.x - lo.x) * 0.5f, lo.y + (hi.y - lo.y) * 0.5f, lo.z + (hi.z - lo.z) * 0.5f };
}

bool QMBehavior::calcObjectsCentre(const QMOpenGLObjectList& objects, QMVector& centre)
{
    // Cleared before the check, so the caller's vector is overwritten even when the answer is
    // false.
    centre = { 0, 0, 0 };
    if (objects.empty())
        return false;
    for (const QMOpenGLObject* object : objects) {
        const QMVector& p = object->objectData().localPosition;
        centre.x += p.x;
        centre.y += p.y;
        centre.z += p.z;
    }
    // Average position, weighted by where the objects are: x values 0, 0 and 10 give about 3.33,
    // unlike the box middle of centreOfOpenGLObjects.
    const float n = static_cast<float>(objects.size());
    centre = { centre.x / n, centre.y / n, centre.z / n };
    return true;
}

// ---- internal buffer -------------------------------------------------------------------------

bool QMBehavior::allocInternalBufferForSize(int size)
{
    if (size < 1)
        return false;
    // The storage only grows; m_internalBufferSize tells how many of its records are in use, which
    // may be fewer than it holds.
    if (static_cast<size_t>(size) > m_internalBuffer.size()) {
        try {
            m_internalBuffer.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            // A size of 0 makes the status functions refuse to copy until a later allocation
            // succeeds.
            m_internalBufferSize = 0;
            return false;
        }
    }
    // Old values stay in the reused records, but with their marks cleared hasBuffer no longer
    // reports them as written.
    for (int i = 0; i < size; ++i)
        setWrittenBits(i, 0);
    m_internalBufferSize = size;
    return true;
}

void QMBehavior::logBufferFailure(BufferFailure failure, int index)
{
    switch (failure) {
    case BufferFailure::SetIndex:
        qmLog("QMBehavior setBuffer:atIndex:value: internal buffer too small for given index %d.", index);
        break;
    case BufferFailure::GetIndex:
        qmLog("QMBehavior getBuffer:atIndex:value: internal buffer too small for given index %d.", index);
        break;
    case BufferFailure::HasIndex:
        qmLog("QMBehavior hasBuffer:atIndex: internal buffer too small for given index.");
        break;
    case BufferFailure::SetType:
        qmLog("QMBehavior setBuffer:atIndex:value: unknown buffer type.");
        break;
    case BufferFailure::GetType:
        qmLog("QMBehavior getBuffer:atIndex:value: unknown buffer type.");
        break;
    case BufferFailure::HasType:
        qmLog("QMBehavior hasBuffer:atIndex: unknown buffer type.");
        break;
    }
}

size_t QMBehavior::behaviorStatusSize() const
{
    // Counts the records in use, not the whole storage, which may be larger after an earlier,
    // bigger track.
    return static_cast<size_t>(std::max(m_internalBufferSize, 0)) * sizeof(QMBehaviorObjectRecord);
}

bool QMBehavior::writeBehaviorStatusTo(std::vector<uint8_t>& buffer) const
{
    if (m_internalBufferSize < 1)
        return false;
    // Appended after whatever the buffer already holds. The bytes are the records' plain memory,
    // so they fit only a build with the same record layout.
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_internalBuffer.data());
    buffer.insert(buffer.end(), bytes, bytes + behaviorStatusSize());
    return true;
}

bool QMBehavior::writeBehaviorStatusTo(QByteArray& buffer) const
{
    if (m_internalBufferSize < 1)
        return false;
    buffer.append(
        reinterpret_cast<const char*>(m_internalBuffer.data()), static_cast<qsizetype>(behaviorStatusSize()));
    return true;
}

bool QMBehavior::readBehaviorStatusFrom(const std::vector<uint8_t>& buffer)
{
    return readBehaviorStatusFrom(buffer.data(), buffer.size());
}

bool QMBehavior::readBehaviorStatusFrom(const QByteArray& buffer)
{
    return readBehaviorStatusFrom(buffer.constData(), static_cast<size_t>(buffer.size()));
}

bool QMBehavior::readBehaviorStatusFrom(const void* bytes, size_t size)
{
    // A shorter buffer would be read past its end; it is refused instead.
    if (m_internalBufferSize < 1 || size < behaviorStatusSize())
        return false;
    // The current record count decides how much is read, so the buffer must first be sized as it
    // was when written. Extra bytes at the end are ignored.
    std::memcpy(m_internalBuffer.data(), bytes, behaviorStatusSize());
    return true;
}

// ---- legacy hooks ----------------------------------------------------------------------------

QMBehavior& QMBehavior::initAnimationFrameworkForObject(
    QMOpenGLObject* object, int index, int startTime, int stopTime)
{
    // Does nothing here and returns the behavior itself, so calls can be chained.
    return *this;
}

QMBehavior& QMBehavior::animateNextStep(QMOpenGLObject* object, int time)
{
    return animateNextStep(object, time, false);
}

QMBehavior& QMBehavior::animateNextStep(QMOpenGLObject* object, int time, bool delayedStart)
{
    return *this;
}

QMBehavior& QMBehavior::setWay(const QMVector& way, int index)
{
    return *this;
}

void QMBehavior::setFaceto(const QMVector& faceto, int index)
{
    // Only prints a notice; the vector is not stored.
    qmPrint("OLD METHOD setFaceto:forObjectAtIndex:\n");
}

void QMBehavior::setUp(const QMVector& up, int index)
{
    qmPrint("OLD METHOD setUp:forObjectAtIndex:\n");
}

NotificationCenter& QMBehavior::notificationCenter() const
{
    // A center set on this behavior takes precedence over the shared default.
    return m_notificationCenter ? *m_notificationCenter : NotificationCenter::defaultCenter();
}

void QMBehavior::postBehaviorOptionsDidChange() const
{
    // The behavior passes itself along, which lets a listener tell whose options changed.
    notificationCenter().post(QString::fromLatin1(optionsDidChangeNotification), this);
}
