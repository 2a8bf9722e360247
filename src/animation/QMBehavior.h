#pragma once
// Base class of every animation an item carries: shared options (timing, smoothing, seize points),
// the per-object working buffer, and the helpers that turn a frame into per-object progress and a
// target into per-frame changes. Subclasses override the virtual operations.
#include "animation/QMBehaviorOptionDescription.h"
#include "animation/QMObjectChange.h"
#include "animation/QMOpenGLObject.h"
#include "animation/QMOpenGLObjectData.h"
#include "animation/QMOpenGLObjectList.h"
#include "animation/QMTypeCodes.h"
#include "foundation/Dictionary.h"
#include "geometry/QMCommonMethods.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

class NotificationCenter;
class QObject;

struct QMSeizePoint {
    float time; // frame relative to the item
    float level; // fraction of the track's objects held, 0 to 1
};

// One object's working values: 20 slots of three floats. The first 32-bit word doubles as the
// set of "written" bits (bit t for slot t), so slot 0 never holds values.
struct QMBehaviorObjectRecord {
    float values[20][3];
};
static_assert(std::is_trivially_copyable_v<QMBehaviorObjectRecord>);
static_assert(sizeof(QMBehaviorObjectRecord) == 20 * 3 * sizeof(float));

class QMBehavior {
public:
    // The two notes of an option edit, posted with the behavior as object to its document's
    // center: a change while the edit goes on, and the change that completes it.
    static constexpr const char* optionsDidChangeNotification = "QMBehaviorOptionsDidChange";
    static constexpr const char* optionsDidFinalChangeNotification = "QMBehaviorOptionsDidFinalChange";

    static constexpr int maxSeizePoints = 32;
    static constexpr int numBufferSlots = 20;

    QMBehavior();
    virtual ~QMBehavior() = default;
    QMBehavior(const QMBehavior&) = delete;
    QMBehavior& operator=(const QMBehavior&) = delete;

    // Dictionary form. Absent or wrong-typed keys leave their fields as they are.
    virtual void initWithDictionary(const Dictionary& dictionary);
    virtual Dictionary encodedDictionary() const;
    // The controls of the option panel over the class's own keys; none for a class whose panel
    // is empty or is built elsewhere (plug-ins, compositions).
    virtual QMBehaviorOptionDescriptions optionDescriptions() const { return {}; }
    // The name stored under "Class" and used to find the class when loading.
    virtual QString className() const { return QStringLiteral("QMBehavior"); }

    virtual int behaviorType() const { return QMBehaviorTypeBasic; }
    virtual bool supportsSeizePoints() const { return false; }
    virtual bool supportsTimingOptions() const { return true; }
    virtual bool behaviorSupportsFadeinAndFadeOut() const { return false; }
    virtual bool moveObjectsRelativeToCentreAtTimeNull() const { return true; }
    virtual QStringList faceTypeOptions() const { return {}; } // empty: none

    virtual QString title() const { return QStringLiteral("QMBehavior"); }
    virtual void setTitle(const QString& title) { }

    // The option panel lives in the user interface; the base only stores what it is given.
    virtual QObject* optionsView() { return m_optionsView; }
    void setOptionsView(QObject* view) { m_optionsView = view; }
    virtual void showBehaviorOptions() { }
    virtual void updateBehaviorOptions(QObject* sender) { }

    // The per-frame hook: writes this behavior's changes for objects fromObject..toObject at
    // frame time (relative to the item). The base prepares the buffer at frame 0.
    virtual void buildArrayOfChanges(std::span<QMObjectChange> changes, const QMOpenGLObjectList& objects,
        int fromObject, int toObject, QMTrackChange& trackChanges, int time);

    virtual bool selectedItemIndicator(QMSelectedItemIdicatorType& indicator) { return false; }

    // Option changes go to the center of the document the behavior belongs to (set when its
    // item joins a timeline); a behavior of no document posts to the process's center.
    void setNotificationCenter(NotificationCenter* center) { m_notificationCenter = center; }
    NotificationCenter& notificationCenter() const;
    // optionsDidChangeNotification with this behavior as object.
    void postBehaviorOptionsDidChange() const;

    virtual void setDuration(int duration);
    int duration() const { return m_duration; }
    virtual QObject* plugin() const { return m_plugin; }
    virtual void setPlugin(QObject* plugin) { }
    virtual void animateObjects(const QMOpenGLObjectList& objects, int time);
    int lastAnimatedFrame() const { return m_lastAnimatedFrame; }

    int smoothType() const { return m_smooth; }
    void setSmoothType(int type) { m_smooth = type; }
    float shapeSpeed() const { return m_shapeSpeed; }
    void setShapeSpeed(float speed) { m_shapeSpeed = speed; }
    bool individualDurations() const { return m_individualDurations; }
    void setIndividualDurations(bool on) { m_individualDurations = on; }
    int fadein() const { return static_cast<int>(m_fadein); }
    void setFadein(float frames) { m_fadein = frames; }
    int fadeout() const { return static_cast<int>(m_fadeout); }
    void setFadeout(float frames) { m_fadeout = frames; }
    int faceType() const { return m_faceType; }
    void setFaceType(int type) { m_faceType = type; }
    float faceFadein() const { return m_faceFadein; }
    void setFaceFadein(float value) { m_faceFadein = value; }
    QMVector startRotation() const { return m_startRotation; }
    void setStartRotation(const QMVector& rotation) { m_startRotation = rotation; }
    QMVector endRotation() const { return m_endRotation; }
    void setEndRotation(const QMVector& rotation) { m_endRotation = rotation; }
    QMVector shapeCentre() const { return m_shapeCentre; }

    // Seize points. Edits out of range answer false and change nothing. The table has 32 entries:
    // a store at index 32 and an insert into a full table are refused.
    int numSeizePoints() const { return m_numSeizePoints; }
    bool setSeizePoint(QMSeizePoint point, int index);
    bool insertSeizePoint(QMSeizePoint point, int index);
    bool removeSeizePointAtIndex(int index);
    QMSeizePoint seizePointAtIndex(int index) const; // (0, 0) out of range
    int indexOfSeizePointBeforeTime(int time) const;
    int indexOfSeizePointAfterTime(int time) const;
    int indexOfSeizePointAroundTime(float time) const;
    int indexOfSeizePointAtTime(float time, float level) const;
    int indexForNewSeizePointAtTime(float time) const;
    float adjustedTime(float time, int index) const;
    float seizeLevelForTime(int time) const;

    // Per-object timing.
    bool isSeizedObjectAtIndex(
        int index, const QMOpenGLObjectList& objects, int fromObject, int toObject, int time) const;
    float relativeTimeOfObject(int index, int time) const;
    void setNewInitForObjectAtIndex(int index, const QMOpenGLObjectList& objects, int time);
    static float squaredSmoothedTime(float x, int smoothType);
    virtual float timeForObjectAtIndex(int index, int numberOfObjects, int time) const;
    virtual float strengthOfObjectAtIndex(int index, int numObjects, int time) const { return 1; }
    virtual int seizingFrameForObjectAtIndex(int index, int numberOfObjects) const { return 0; }
    virtual int releasingFrameForObjectAtIndex(int index, int numberOfObjects) const
    {
        return m_duration - 1;
    }
    static int numAccelerationsForDuration(int n);
    static int numDecelerationsForDuration(int n); // 0 for n <= 0

    // Geometry helpers.
    void convertObjectAtIndex(int index, const QMOpenGLObjectList& objects, QMVector& destination,
        QMVector& position, QMVector& change, float progress, bool absolute);
    void convertFace(const QMVector& faceto, QMVector& change, float progress,
        const QMOpenGLObjectList& objects, int index) const;
    static void rotateVector(QMVector& v, const QMVector& rotation);
    static QMVector centreOfOpenGLObjects(const QMOpenGLObjectList& objects, int fromObject, int toObject);
    static bool calcObjectsCentre(const QMOpenGLObjectList& objects, QMVector& centre);

    // Internal buffer; failures log and answer false, leaving out values untouched.
    bool allocInternalBufferForSize(int size);
    int internalBufferSize() const { return m_internalBufferSize; }
    bool hasBuffer(int slot, int index) const;
    bool setBuffer(int slot, int index, const QMVector& value);
    bool getBuffer(int slot, int index, QMVector& value) const;
    bool setIntBuffer(int which, int index, int value);
    bool getIntBuffer(int which, int index, int& value) const;
    // Snapshots: the first internalBufferSize records, byte for byte. Reading refuses a buffer
    // shorter than that.
    bool writeBehaviorStatusTo(std::vector<uint8_t>& buffer) const;
    bool writeBehaviorStatusTo(QByteArray& buffer) const;
    bool readBehaviorStatusFrom(const std::vector<uint8_t>& buffer);
    bool readBehaviorStatusFrom(const QByteArray& buffer);
    bool readBehaviorStatusFrom(const void* bytes, size_t size);
    size_t behaviorStatusSize() const;

    // Hooks of the legacy framework: they do nothing.
    QMBehavior& initAnimationFrameworkForObject(
        QMOpenGLObject* object, int index, int startTime, int stopTime);
    QMBehavior& animateNextStep(QMOpenGLObject* object, int time);
    QMBehavior& animateNextStep(QMOpenGLObject* object, int time, bool delayedStart);
    QMBehavior& setWay(const QMVector& way, int index);
    void setFaceto(const QMVector& faceto, int index);
    void setUp(const QMVector& up, int index);

protected:
    int m_duration = 0;
    QObject* m_plugin = nullptr;
    QObject* m_optionsView = nullptr;
    NotificationCenter* m_notificationCenter = nullptr;
    int m_lastAnimatedFrame = 0;
    int m_smooth = 3;
    float m_shapeSpeed = 1;
    float m_fadein = 0;
    float m_fadeout = 0;
    bool m_individualDurations = true;
    int m_faceType = 0;
    float m_faceFadein = 0;
    QMVector m_startRotation { 0, 0, 0 };
    QMVector m_endRotation { 0, 0, 0 };
    int m_numSeizePoints = 0;
    std::array<QMSeizePoint, maxSeizePoints> m_seizePoints {};
    QMVector m_shapeCentre { 0, 0, 0 };

private:
    // Slots of the per-object record that the inline helpers below use; the others are named
    // where they are used.
    static constexpr int startPositionSlot = 1;
    static constexpr int appliedDisplacementSlot = 2;

    enum class BufferFailure { SetIndex, GetIndex, HasIndex, SetType, GetType, HasType };
    [[gnu::cold]] static void logBufferFailure(BufferFailure failure, int index);
    // One unsigned comparison: the size is never negative.
    bool inBuffer(int index) const
    {
        return static_cast<unsigned>(index) < static_cast<unsigned>(m_internalBufferSize);
    }
    uint32_t writtenBits(int index) const
    {
        return std::bit_cast<uint32_t>(m_internalBuffer[static_cast<size_t>(index)].values[0][0]);
    }
    void setWrittenBits(int index, uint32_t bits)
    {
        m_internalBuffer[static_cast<size_t>(index)].values[0][0] = std::bit_cast<float>(bits);
    }

    // Grows only, so a run of frames reuses it; internalBufferSize records are in use.
    std::vector<QMBehaviorObjectRecord> m_internalBuffer;
    int m_internalBufferSize = 0;
};

// The buffer accessors and the timing and conversion helpers run for every held object of every
// frame, so they are inline.

inline bool QMBehavior::hasBuffer(int slot, int index) const
{
    if (!inBuffer(index)) {
        logBufferFailure(BufferFailure::HasIndex, index);
        return false;
    }
    if (slot < 0 || slot >= numBufferSlots) {
        logBufferFailure(BufferFailure::HasType, index);
        return false;
    }
    return (writtenBits(index) >> slot) & 1u;
}

inline bool QMBehavior::setBuffer(int slot, int index, const QMVector& value)
{
    if (!inBuffer(index)) {
        logBufferFailure(BufferFailure::SetIndex, index);
        return false;
    }
    // Slot 0 holds the written bits, so it takes no values.
    if (slot < 1 || slot >= numBufferSlots) {
        logBufferFailure(BufferFailure::SetType, index);
        return false;
    }
    setWrittenBits(index, writtenBits(index) | (1u << slot));
    float* s = m_internalBuffer[static_cast<size_t>(index)].values[slot];
    s[0] = value.x;
    s[1] = value.y;
    s[2] = value.z;
    return true;
}

inline bool QMBehavior::getBuffer(int slot, int index, QMVector& value) const
{
    if (!inBuffer(index)) {
        logBufferFailure(BufferFailure::GetIndex, index);
        return false;
    }
    if (slot < 0 || slot >= numBufferSlots) {
        logBufferFailure(BufferFailure::GetType, index);
        return false;
    }
    const float* s = m_internalBuffer[static_cast<size_t>(index)].values[slot];
    value = { s[0], s[1], s[2] };
    return true;
}

inline bool QMBehavior::setIntBuffer(int which, int index, int value)
{
    if (which != 0 && which != 1)
        return false;
    // Slot 9 read, one value changed and written back, in place.
    if (!inBuffer(index)) {
        logBufferFailure(BufferFailure::GetIndex, index);
        return false;
    }
    setWrittenBits(index, writtenBits(index) | (1u << 9));
    m_internalBuffer[static_cast<size_t>(index)].values[9][which] = static_cast<float>(value);
    return true;
}

inline bool QMBehavior::getIntBuffer(int which, int index, int& value) const
{
    if (which != 0 && which != 1)
        return false;
    if (!inBuffer(index)) {
        logBufferFailure(BufferFailure::GetIndex, index);
        return false;
    }
    value = static_cast<int>(m_internalBuffer[static_cast<size_t>(index)].values[9][which]);
    return true;
}

inline float QMBehavior::relativeTimeOfObject(int index, int time) const
{
    int start = 0;
    getIntBuffer(0, index, start);
    const float elapsed = static_cast<float>(time - start + 1);
    const float p = m_individualDurations ? elapsed / static_cast<float>(m_duration - start)
                                          : elapsed / static_cast<float>(m_duration);
    return p * m_shapeSpeed < 1.0f ? p * m_shapeSpeed : 1.0f;
}

inline float QMBehavior::seizeLevelForTime(int time) const
{
    if (m_numSeizePoints <= 0)
        return 1;
    const float t = static_cast<float>(time);
    for (int k = 0; k < m_numSeizePoints; ++k) {
        const QMSeizePoint& p = m_seizePoints[static_cast<size_t>(k)];
        if (t > p.time)
            continue;
        if (k == 0)
            return p.time == 0 ? p.level : t / p.time * p.level;
        const QMSeizePoint& q = m_seizePoints[static_cast<size_t>(k - 1)];
        return q.level + (t - q.time) / (p.time - q.time) * (p.level - q.level);
    }
    return m_seizePoints[static_cast<size_t>(m_numSeizePoints - 1)].level;
}

inline bool QMBehavior::isSeizedObjectAtIndex(
    int index, const QMOpenGLObjectList& objects, int fromObject, int toObject, int time) const
{
    // Through a signed integer, which converts in one instruction to the same float.
    const float held = static_cast<float>(static_cast<long long>(objects.size())) * seizeLevelForTime(time);
    return held >= static_cast<float>(index) + 0.5f;
}

inline float QMBehavior::squaredSmoothedTime(float x, int smoothType)
{
    switch (smoothType) {
    case 1:
        return x < 0.2f ? 2.5f * x * x : (x - 0.2f) * 1.125f + 0.1f;
    case 2:
        return x < 0.8f ? 1.125f * x : 1 - 2.5f * (1 - x) * (1 - x);
    case 3:
        return x < 0.5f ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
    default:
        return x;
    }
}

inline void QMBehavior::convertObjectAtIndex(int index, const QMOpenGLObjectList& objects,
    QMVector& destination, QMVector& position, QMVector& change, float progress, bool absolute)
{
    const QMVector target = destination;
    if (!absolute) {
        // Targets are relative to the centre of the objects held at frame 0.
        destination.x += m_shapeCentre.x;
        destination.y += m_shapeCentre.y;
        destination.z += m_shapeCentre.z;
    }
    QMVector start { 0, 0, 0 };
    getBuffer(startPositionSlot, index, start);
    destination.x -= start.x;
    destination.y -= start.y;
    destination.z -= start.z;
    position = { progress * destination.x, progress * destination.y, progress * destination.z };
    QMVector applied { 0, 0, 0 };
    getBuffer(appliedDisplacementSlot, index, applied);
    setBuffer(appliedDisplacementSlot, index, position);
    change = { position.x - applied.x, position.y - applied.y, position.z - applied.z };
    position = { target.x * progress, target.y * progress, target.z * progress };
}

inline void QMBehavior::convertFace(const QMVector& faceto, QMVector& change, float progress,
    const QMOpenGLObjectList& objects, int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= objects.size())
        return;
    const QMVector current = objects[static_cast<size_t>(index)]->objectData().faceto;
    const float f = progress / 10;
    change = { (faceto.x - current.x) * f, (faceto.y - current.y) * f, (faceto.z - current.z) * f };
}
