/*
 * Holds one timeline item's kind, place and payload, and carries it between the track's scene
 * objects and the saved form. The kind setters store a kind code, mostly with what that kind
 * needs; itemWasAddedToTimeline later switches on the code to fetch a texture pool or create a
 * light or camera, so kind, payload and track must be set before it runs.
 * itemWillBeRemovedFromTimeline clears the track by the same track number. The rectangle's
 * horizontal extent gives both the item's frames and its behavior's duration.
 */
#include "show/QMAnimationGroup.h"

#include "animation/QMBehaviorRegistry.h"
#include "foundation/AlertPresenter.h"
#include "show/QMTexturePoolProvider.h"
#include "show/QMTrackModelOwner.h"
#include "show/QMTrackObjects.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// These texts are the keys of the saved form, shared by writing and reading; changing one makes
// values stored under the old key unreadable.
const QString kType = QStringLiteral("Type");
const QString kTrack = QStringLiteral("Track");
const QString kLayer = QStringLiteral("Layer");
const QString kFrame = QStringLiteral("Frame");
const QString kLocked = QStringLiteral("Locked");
const QString kBehavior = QStringLiteral("Behavior");
const QString kMediaAlbumName = QStringLiteral("MediaAlbumName");
const QString kMediaFilenames = QStringLiteral("MediaFilenames");
const QString kMediaLightNumber = QStringLiteral("MediaLightNumber");
const QString kMediaDemoPhotos = QStringLiteral("MediaDemoPhotos");
const QString kBorderTitle = QStringLiteral("BorderTitle");

constexpr double mediaRowHeight = 23;
constexpr double containerHeight = 23;
constexpr double behaviorHeight = 31;

// A value outside int gives nothing, so 3000000000 leaves the caller's field as it was instead of
// being narrowed to another number.
std::optional<int> readInt(const Dictionary& d, const QString& key)
{
    const auto v = dict::integer(d, key);
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(*v);
}

} // namespace

QMAnimationGroup::QMAnimationGroup(const QRectF& frame)
    : m_frame(frame)
{
}

QMAnimationGroup::~QMAnimationGroup() = default;

namespace {

// The first whole frame at or after a position, within about 248 days at 25 frames per second
// (a damaged file's huge or undefined numbers stay harmless).
int firstFrameFrom(double position)
{
    // A limit of 2^29 either way keeps the cast in range, and also the difference of two results:
    // at most 2^30, which still fits the int of length().
    constexpr double limit = 1 << 29;
    // NaN fails every ordering test, so std::clamp would pass it through, and casting it to int is
    // undefined.
    if (std::isnan(position))
        return 0;
    return static_cast<int>(std::ceil(std::clamp(position, -limit, limit)));
}

} // namespace

int QMAnimationGroup::startFrame() const
{
    return firstFrameFrom(m_frame.x());
}

int QMAnimationGroup::endFrame() const
{
    // An item at x 10.2 with width 5 starts at frame 11 and ends before 16, so it covers 11 to 15.
    // A negative width would put the end before the start; the maximum turns that into a length of
    // 0.
    return std::max(startFrame(), firstFrameFrom(m_frame.x() + m_frame.width()));
}

void QMAnimationGroup::setFrame(const QRectF& frame)
{
    m_frame = frame;
    // The height follows the layer and kind held at this moment. setLayer and the kind setters do
    // not recompute it, so they belong before this call.
    if (m_layer == 0) {
        m_frame.setHeight(mediaRowHeight);
        return;
    }
    m_frame.setHeight(m_animationType == QMItemTypeContainer ? containerHeight : behaviorHeight);
    if (m_behavior)
        m_behavior->setDuration(static_cast<int>(m_frame.width()));
}

// The item owns the behavior from here on and the previous one is destroyed; null just removes it.
// The new one gets the stored center at once, but its duration only from setFrame or
// initWithDictionary.
void QMAnimationGroup::setLayerBehavior(std::unique_ptr<QMBehavior> behavior)
{
    m_animationType = QMItemTypeContainer;
    m_behavior = std::move(behavior);
    if (m_behavior)
        m_behavior->setNotificationCenter(m_notificationCenter);
}

void QMAnimationGroup::setNotificationCenter(NotificationCenter* center)
{
    m_notificationCenter = center;
    if (m_behavior)
        m_behavior->setNotificationCenter(center);
}

void QMAnimationGroup::setTypeLayer()
{
    m_animationType = QMItemTypeContainer;
}

void QMAnimationGroup::setBehavior(std::unique_ptr<QMBehavior> behavior)
{
    m_animationType = QMItemTypeBehavior;
    m_behavior = std::move(behavior);
    if (m_behavior)
        m_behavior->setNotificationCenter(m_notificationCenter);
}

void QMAnimationGroup::setIPhotoAlbumName(const QString& name)
{
    m_animationType = QMItemTypeIPhotoAlbum;
    m_iPhotoAlbumName = name;
}

void QMAnimationGroup::setMediaFilenames(const QStringList& filenames)
{
    m_animationType = QMItemTypeFiles;
    m_mediaFilenames = filenames;
}

void QMAnimationGroup::setMediaDemos(int numberOfDemoPhotos)
{
    m_animationType = QMItemTypeDemoPhotos;
    m_numberOfDemoPhotos = numberOfDemoPhotos;
}

void QMAnimationGroup::setTransparentDummy()
{
    m_animationType = QMItemTypeTransparentDummy;
}

bool QMAnimationGroup::setLightNumber(int lightNumber)
{
    if (lightNumber < 1 || lightNumber > 4)
        return false;
    m_animationType = QMItemTypeForLight(lightNumber);
    m_lightNumber = lightNumber;
    return true;
}

void QMAnimationGroup::setCamera()
{
    m_animationType = QMItemTypeCamera;
}

void QMAnimationGroup::clearConflictRanges()
{
    m_conflictRanges.clear();
}

void QMAnimationGroup::addConflictRange(int location, int length)
{
    if (m_conflictRanges.capacity() < 8)
        m_conflictRanges.reserve(8);
    m_conflictRanges << QStringLiteral("{%1, %2}").arg(location).arg(length);
}

QMAnimationGroup* QMAnimationGroup::itemWasAddedToTimeline(QMTrackModelOwner& controller)
{
    // Cleared first, so a retry that succeeds does not keep the error of an earlier attempt.
    m_loadError = false;
    QMTrackObjects* tracks = controller.trackObjects();
    QMTexturePoolProvider* pools = controller.texturePoolProvider();
    const int size = controller.textureSize();
    // Tracks count from 0 in the model and from 1 in the messages.
    const QString trackNumber = QString::number(m_track + 1);

    // The flag is set even when there is no presenter to show the alert; the null result lets a
    // failing case leave in one statement.
    auto refuse = [&](const QString& title, const QString& message,
                      const QString& details = {}) -> QMAnimationGroup* {
        if (AlertPresenter* alerts = controller.alertPresenter())
            alerts->showAlert(title, message, { QStringLiteral("OK") }, details);
        m_loadError = true;
        return nullptr;
    };

    QMTexturePoolRef pool;
    switch (m_animationType) {
    case QMItemTypeIPhotoAlbum:
        // A missing provider counts as a failed load.
        pool = pools ? pools->poolForAlbum(m_iPhotoAlbumName, size) : nullptr;
        if (!pool)
            return refuse(QStringLiteral("Error Importing iPhoto Album"),
                QStringLiteral("The selected iPhoto Album '%1' could not be imported. There won't be any "
                               "media for track %2.")
                    .arg(m_iPhotoAlbumName, trackNumber));
        break;
    case QMItemTypeFiles:
        pool = pools ? pools->sharedTexturePoolForFilenames(m_mediaFilenames, size) : nullptr;
        if (!pool)
            return refuse(QStringLiteral("Error Importing Files"),
                QStringLiteral("The selected files could not be imported. There won't be any media for "
                               "track %1.")
                    .arg(trackNumber),
                // Which files failed and why, below the message.
                pools ? pools->failuresOfLastLoad() : QString());
        break;
    case QMItemTypeDemoPhotos:
        pool = pools ? pools->sharedTexturePoolWithNumberOfDemoPhotos(m_numberOfDemoPhotos, size) : nullptr;
        // Demo photos and the transparent placeholder fail quietly: null is returned without an
        // alert, and loadError stays false.
        if (!pool)
            return nullptr;
        break;
    case QMItemTypeTransparentDummy:
        pool = pools ? pools->sharedTexturePoolWithOneTransparentImageForSize(size) : nullptr;
        if (!pool)
            return nullptr;
        break;
    default:
        break;
    }

    // Without track objects there is nothing to fill, yet the item still counts as added once its
    // media has loaded.
    if (!tracks)
        return this;
    // Failed loads have returned by now, so the pool is set for exactly the four media kinds.
    // Lights and cameras arrive with it null, and behaviors and containers match no branch.
    if (pool)
        tracks->setTexturePool(std::move(pool), m_track);
    else if (isLightItem())
        tracks->createLight(m_lightNumber, m_track);
    else if (isCameraItem())
        tracks->createCameraForTrack(m_track);
    return this;
}

void QMAnimationGroup::itemWillBeRemovedFromTimeline(QMTrackModelOwner& controller)
{
    const bool ownsObjects
        = (isMediaItem() && m_animationType != QMItemTypeTransparentDummy) || isLightItem() || isCameraItem();
    QMTrackObjects* tracks = controller.trackObjects();
    if (!ownsObjects || !tracks)
        return;
    QMTexturePoolProvider* pools = controller.texturePoolProvider();
    // One call clears the track for media, lights and cameras alike. It goes by m_track, so the
    // item must still carry the track it was added to.
    tracks->setTexturePool(pools ? pools->emptyPool() : nullptr, m_track);
}

Dictionary QMAnimationGroup::encodedDictionary() const
{
    Dictionary d;
    d.insert(kType, qint64(m_animationType));
    d.insert(kTrack, qint64(m_track));
    d.insert(kLayer, qint64(m_layer));
    d.insert(kFrame, QMStringFromRect(m_frame));
    d.insert(kLocked, m_locked);
    if (m_behavior)
        d.insert(kBehavior, m_behavior->encodedDictionary());
    // Album name and border title are tested for null, so an empty but non-null text is still
    // written.
    if (!m_iPhotoAlbumName.isNull())
        d.insert(kMediaAlbumName, m_iPhotoAlbumName);
    if (!m_mediaFilenames.isEmpty())
        d.insert(kMediaFilenames, QVariant(m_mediaFilenames).toList());
    if (!m_borderTitle.isNull())
        d.insert(kBorderTitle, m_borderTitle);
    if (m_lightNumber > 0)
        d.insert(kMediaLightNumber, qint64(m_lightNumber));
    if (m_numberOfDemoPhotos > 0)
        d.insert(kMediaDemoPhotos, qint64(m_numberOfDemoPhotos));
    return d;
}

bool QMAnimationGroup::initWithDictionary(const Dictionary& dictionary, bool quartzCompositionsAvailable)
{
    const std::optional<Dictionary> behaviorDictionary = dict::dictionary(dictionary, kBehavior);
    // A new item's behavior is made first, so a refused item is left as it was.
    std::unique_ptr<QMBehavior> newBehavior;
    // An item that already has a behavior skips the class check; that behavior only re-reads its
    // keys below.
    if (behaviorDictionary && !m_behavior) {
        const std::optional<QString> className = dict::string(*behaviorDictionary, QStringLiteral("Class"));
        if (!className || className->isEmpty())
            return false;
        if (*className == QLatin1String("QMBehaviorComposition") && !quartzCompositionsAvailable)
            return false;
        newBehavior = QMBehaviorRegistry().create(*className);
        if (!newBehavior)
            return false;
    }

    // A key that yields no value leaves its field alone, so a partial dictionary changes only what
    // it names; the border title below is the exception.
    if (const auto v = readInt(dictionary, kType))
        m_animationType = *v;
    if (const auto v = readInt(dictionary, kTrack))
        m_track = *v;
    if (const auto v = readInt(dictionary, kLayer))
        m_layer = *v;
    if (const auto v = dict::string(dictionary, kFrame))
        m_frame = QMRectFromString(*v);
    if (const auto v = dict::boolean(dictionary, kLocked))
        m_locked = *v;

    if (behaviorDictionary) {
        if (newBehavior) {
            m_behavior = std::move(newBehavior);
            m_behavior->setNotificationCenter(m_notificationCenter);
        }
        // m_behavior cannot be null here: it existed before or was just moved in. The duration is
        // set after the behavior reads its keys, so the width of the rectangle read above decides
        // it. Media keys are not read for such an item.
        m_behavior->initWithDictionary(*behaviorDictionary);
        m_behavior->setDuration(static_cast<int>(m_frame.width()));
        return true;
    }

    if (const auto v = dict::string(dictionary, kMediaAlbumName))
        m_iPhotoAlbumName = *v;
    if (const auto v = dict::array(dictionary, kMediaFilenames)) {
        QStringList names;
        for (const QVariant& name : *v)
            if (name.typeId() == QMetaType::QString)
                names << name.toString();
        m_mediaFilenames = names;
    }
    if (const auto v = readInt(dictionary, kMediaLightNumber))
        m_lightNumber = *v;
    if (const auto v = readInt(dictionary, kMediaDemoPhotos))
        m_numberOfDemoPhotos = *v;
    // Encoding leaves the key out for a null title, so a missing key has to clear the title;
    // otherwise going back to a form without one would keep the newer text.
    const auto border = dict::string(dictionary, kBorderTitle);
    m_borderTitle = border ? *border : QString();
    return true;
}

QString QMStringFromRect(const QRectF& rect)
{
    return QString::asprintf("{{%g, %g}, {%g, %g}}", rect.x(), rect.y(), rect.width(), rect.height());
}

QRectF QMRectFromString(const QString& text)
{
    // Braces and commas are skipped, so "{{10, 0}, {50, 31}}" gives 10, 0, 50, 31. The exponent
    // part is needed because %g writes 1000000 as 1e+06.
    static const QRegularExpression number(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    double values[4] = { 0, 0, 0, 0 };
    int found = 0;
    for (auto it = number.globalMatch(text); it.hasNext() && found < 4;)
        values[found++] = it.next().captured(0).toDouble();
    return QRectF(values[0], values[1], values[2], values[3]);
}
