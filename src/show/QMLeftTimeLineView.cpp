/*
 * Keeps the layer structure of every track and answers the queries, row geometry and dictionary
 * conversions built on it. In a track's two bit sets, bit k speaks for layer k: one marks shape
 * layers, the other active layers. Whether a track is a media, light or camera track is not stored
 * but worked out from the controller's items on each call, so the answer changes as items do.
 * Loading replaces all tracks at once, and the snapshot cache and the view's object lists must
 * follow in the order used there.
 */
#include "show/QMLeftTimeLineView.h"

#include "animation/QMAnimationEngine.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "show/QMAnimationGroup.h"
#include "show/QMTrackModelOwner.h"

#include <algorithm>

// These strings are the stored form of a track. If one is changed, dictionaries written with the
// old spelling fall back to the defaults for that value.
const QString QMLeftTimeLineView::keyNumberOfLayers = QStringLiteral("NumberOfLayers");
const QString QMLeftTimeLineView::keyLayerTypes = QStringLiteral("LayerTypes");
const QString QMLeftTimeLineView::keyLayerActive = QStringLiteral("LayerActive");
const QString QMLeftTimeLineView::keyLayerTitles = QStringLiteral("LayerTitles");
const QString QMLeftTimeLineView::keyOpenGLObjects = QStringLiteral("OpenGLObjects");
const QString QMLeftTimeLineView::keyTexturePool = QStringLiteral("TexturePool");
const QString QMLeftTimeLineView::keyLastSourceIndex = QStringLiteral("LastSourceIndex");
const QString QMLeftTimeLineView::keyTrack = QStringLiteral("Track");
const QString QMLeftTimeLineView::keyLayer = QStringLiteral("Layer");
const QString QMLeftTimeLineView::keyLayerTitle = QStringLiteral("LayerTitle");
const QString QMLeftTimeLineView::keyIsShapeLayer = QStringLiteral("IsShapeLayer");

const char* const QMLeftTimeLineView::unloadMediaNotification = "QMUnloadMediaNotification";
const char* const QMLeftTimeLineView::loadMediaNotification = "QMLoadMediaNotification";

namespace {

constexpr char objectStateCacheMegabytesKey[] = "ObjectStateCacheMegabytes";

// Bit k of a layer set, for any k (bits beyond the word are clear).
bool bitAt(uint32_t bits, int k)
{
    // The range test has to come first, because shifting a 32-bit value by a negative count or by
    // 32 or more is undefined.
    return k >= 0 && k < QMMaxLayers && (bits >> k) & 1u;
}

} // namespace

QMLeftTimeLineView::QMLeftTimeLineView()
    : QMLeftTimeLineView(NotificationCenter::defaultCenter())
{
}

QMLeftTimeLineView::QMLeftTimeLineView(NotificationCenter& center)
    : m_center(&center)
{
    auto track = std::make_unique<Track>();
    // One title for each of the two layers a new Track has by default: the media row and one
    // parameter layer, both active.
    track->layerTitles = { QStringLiteral("Media Track %1").arg(1), QStringLiteral("Animation Layer") };
    m_trackInfo.push_back(std::move(track));
    // Every slot is initialised, including those of tracks that do not exist yet.
    for (QMTrackTimedData& data : m_trackTimedData)
        QMAnimationEngine::resetTrackTimedData(data);
    // The snapshots' memory budget in megabytes; absent or not positive: the cache's default.
    const qint64 megabytes
        = Settings::standardSettings().integerForKey(QString::fromLatin1(objectStateCacheMegabytesKey));
    // Shifting by 20 turns megabytes into bytes, so 64 becomes 67108864.
    if (megabytes > 0)
        m_openGLObjectsCache.setMemoryBudget(static_cast<size_t>(megabytes) << 20);

    // Both handlers capture this, so they must not outlive the model; the destructor unregisters
    // them.
    m_center->addObserver(this, QString::fromLatin1(unloadMediaNotification), nullptr,
        [this](const Notification&) { unloadAllMediaItems(); });
    m_center->addObserver(this, QString::fromLatin1(loadMediaNotification), nullptr,
        [this](const Notification&) { loadAllMediaItems(); });
}

QMLeftTimeLineView::~QMLeftTimeLineView()
{
    m_center->removeObserver(this);
}

void QMLeftTimeLineView::needsDisplay() const
{
    if (m_needsDisplay)
        m_needsDisplay();
}

QMAnimationGroup* QMLeftTimeLineView::layer0Item(int track) const
{
    return m_timeLineController ? QMItemQueries::itemForTrackMedia(m_timeLineController->items(), track)
                                : nullptr;
}

// --- Queries ---

int QMLeftTimeLineView::numLayersOfTrack(int track) const
{
    const Track* t = trackAt(track);
    return t ? t->numberOfLayers : 1;
}

uint32_t QMLeftTimeLineView::layerTypesForTrack(int track) const
{
    const Track* t = trackAt(track);
    return t ? t->layerTypes : 0;
}

uint32_t QMLeftTimeLineView::layerActiveForTrack(int track) const
{
    const Track* t = trackAt(track);
    return t ? t->layerActive : 0;
}

QStringList QMLeftTimeLineView::layerTitlesForTrack(int track) const
{
    const Track* t = trackAt(track);
    return t ? t->layerTitles : QStringList();
}

bool QMLeftTimeLineView::isShapeLayer(int layer, int inTrack) const
{
    return bitAt(layerTypesForTrack(inTrack), layer);
}

int QMLeftTimeLineView::numberOfShapeLayersInTrack(int track) const
{
    const Track* t = trackAt(track);
    if (!t)
        return 0;
    // Layer 0 is the media row and is left out of the count.
    int count = 0;
    for (int k = 1; k < t->numberOfLayers; ++k)
        count += bitAt(t->layerTypes, k) ? 1 : 0;
    return count;
}

int QMLeftTimeLineView::numberOfParameterLayersInTrack(int track) const
{
    const Track* t = trackAt(track);
    // With fewer than two layers there is nothing beyond the media row, and the subtraction below
    // could go negative. Five layers with one shape layer give 5 - 1 - 1 = 3.
    if (!t || t->numberOfLayers < 2)
        return 0;
    return t->numberOfLayers - 1 - numberOfShapeLayersInTrack(track);
}

// Walks back from the layer to the nearest shape layer, which may be the layer itself. With only
// bit 2 set, layer 4 gives 2 and layer 1 gives 0, meaning that it belongs to no group. The start
// is capped at 31, the highest bit.
int QMLeftTimeLineView::shapeLayerForLayer(int layer, int inTrack) const
{
    const uint32_t types = layerTypesForTrack(inTrack);
    for (int j = std::min(layer, 31); j >= 1; --j)
        if (bitAt(types, j))
            return j;
    return 0;
}

// A group is the shape layer plus the layers after it, up to the next shape layer or the end of
// the track. With six layers and shape layers 1 and 4, layer 1 gives 3 and layer 4 gives 2.
int QMLeftTimeLineView::numLayersBelongingToShapeLayer(int layer, int inTrack) const
{
    if (!isShapeLayer(layer, inTrack))
        return 0;
    const int n = numLayersOfTrack(inTrack);
    int count = 1;
    for (int k = layer + 1; k < n && !isShapeLayer(k, inTrack); ++k)
        ++count;
    return count;
}

int QMLeftTimeLineView::layerAtIndex(int index, int forTrack) const
{
    const Track* t = trackAt(forTrack);
    if (!t || index < 0)
        return -1;
    int seen = 0;
    for (int k = 0; k < t->numberOfLayers; ++k) {
        // The counter advances only on shape layers, since the bit is tested first. With shape
        // layers 1 and 3, index 1 passes over layer 1 and returns 3.
        if (bitAt(t->layerTypes, k) && seen++ == index)
            return k;
    }
    return -1;
}

QString QMLeftTimeLineView::titleForTrack(int track, int layer) const
{
    const Track* t = trackAt(track);
    // Checked against the title list and not the layer count, because a loaded track may have
    // fewer titles than layers.
    if (!t || layer < 0 || layer >= t->layerTitles.size())
        return QString();
    return t->layerTitles[layer];
}

// Replaces an existing title only and never extends the list. It neither registers an undo nor
// asks for a repaint; that is left to the caller.
bool QMLeftTimeLineView::setTitle(const QString& title, int forTrack, int layer)
{
    Track* t = trackAt(forTrack);
    if (!t || layer < 0 || layer >= t->layerTitles.size())
        return false;
    t->layerTitles[layer] = title;
    return true;
}

QMTexturePoolRef QMLeftTimeLineView::texturePoolForTrack(int track) const
{
    const Track* t = trackAt(track);
    return t ? t->texturePool : nullptr;
}

const QMOpenGLObjectList& QMLeftTimeLineView::openGLObjectsOfTrack(int track) const
{
    const Track* t = trackAt(track);
    // The empty member list gives the returned reference something lasting to refer to when the
    // track is out of range.
    return t ? t->objects : m_noObjects;
}

// The pointers lead into the Track objects, so they survive insertion of other tracks but dangle
// once their own track is removed or setTrackInfo replaces it.
std::vector<const QMOpenGLObjectList*> QMLeftTimeLineView::openGLObjectsOfAllTracks() const
{
    std::vector<const QMOpenGLObjectList*> all;
    all.reserve(m_trackInfo.size());
    for (const auto& t : m_trackInfo)
        all.push_back(&t->objects);
    return all;
}

int QMLeftTimeLineView::maxNumberOfOpenGLObjectsPerTrack() const
{
    size_t most = 0;
    for (const auto& t : m_trackInfo)
        most = std::max(most, t->objects.size());
    return static_cast<int>(most);
}

double QMLeftTimeLineView::heightOfLayer(int layer, int ofTrack) const
{
    const Track* t = trackAt(ofTrack);
    if (!t || layer < 0 || layer >= t->numberOfLayers)
        return 0;
    if (layer == 0)
        return trackRowHeight;
    return bitAt(t->layerTypes, layer) ? shapeLayerHeight : parameterLayerHeight;
}

double QMLeftTimeLineView::heightOfTrack(int track) const
{
    const Track* t = trackAt(track);
    if (!t)
        return 0;
    // A default track is 24 for the media row plus 32 for its parameter layer, 56 in all.
    double height = trackRowHeight;
    for (int k = 1; k < t->numberOfLayers; ++k)
        height += heightOfLayer(k, track);
    return height;
}

double QMLeftTimeLineView::heightOfAllTrack() const
{
    double height = 0;
    for (int t = 0; t < numTracks(); ++t)
        height += heightOfTrack(t);
    return height;
}

// --- Track kinds ---

bool QMLeftTimeLineView::trackIsMediaTrack(int track) const
{
    if (!validTrack(track))
        return false;
    const QMAnimationGroup* item = layer0Item(track);
    // A track with no item on layer 0 counts as a media track.
    if (!item)
        return true;
    const int type = item->animationType();
    return type == QMItemTypeIPhotoAlbum || type == QMItemTypeFiles || type == QMItemTypeDemoPhotos;
}

bool QMLeftTimeLineView::trackIsLightTrack(int track) const
{
    return lightIndexForTrack(track) > 0;
}

int QMLeftTimeLineView::lightIndexForTrack(int track) const
{
    const QMAnimationGroup* item = validTrack(track) ? layer0Item(track) : nullptr;
    if (!item || !item->isLightItem())
        return -1;
    // Relies on the light item types being consecutive, so that the first one maps to 1.
    return item->animationType() - QMItemTypeLight1 + 1;
}

bool QMLeftTimeLineView::trackIsCameraTrack(int track) const
{
    const QMAnimationGroup* item = validTrack(track) ? layer0Item(track) : nullptr;
    return item && item->isCameraItem();
}

bool QMLeftTimeLineView::hasLightTrack(int lightNumber) const
{
    return m_timeLineController && QMItemQueries::itemForLight(m_timeLineController->items(), lightNumber);
}

bool QMLeftTimeLineView::hasCameraTrack() const
{
    return m_timeLineController && QMItemQueries::itemForCamera(m_timeLineController->items());
}

// Works by subtraction, which assumes that each light and the camera occupy one track of their
// own. Five tracks with lights 1 and 2 and a camera leave 2.
int QMLeftTimeLineView::numberOfMediaTracks() const
{
    int count = numTracks();
    for (int n = 1; n <= 4; ++n)
        count -= hasLightTrack(n) ? 1 : 0;
    return count - (hasCameraTrack() ? 1 : 0);
}

// Empty refers to scene objects; the track may still have items on the timeline.
bool QMLeftTimeLineView::trackIsEmptyTrack(int track) const
{
    const Track* t = trackAt(track);
    return t && t->objects.empty();
}

bool QMLeftTimeLineView::trackIsVisible(int track) const
{
    return bitAt(layerActiveForTrack(track), 0);
}

// --- Row geometry ---

bool QMLeftTimeLineView::convertTrack(int track, int layer, double& toY, double& toHeight) const
{
    if (track >= numTracks()) {
        qmLog("convertTrack:layer:toY:toHeight: illegal track.");
        return false;
    }
    // A failed call gives no usable position: here only toY is cleared and toHeight keeps its old
    // value, while the branch above leaves both untouched. Callers must test the result.
    if (track < 0 || layer < 0 || layer >= numLayersOfTrack(track)) {
        toY = 0;
        return false;
    }
    // Adds up whole tracks above, then the layers above within the track. With two default tracks,
    // track 1 layer 1 starts at 56 + 24 = 80.
    double y = 0;
    for (int t = 0; t < track; ++t)
        y += heightOfTrack(t);
    for (int k = 0; k < layer; ++k)
        y += heightOfLayer(k, track);
    toY = y;
    toHeight = heightOfLayer(layer, track);
    return true;
}

bool QMLeftTimeLineView::convertTrack(int track, int layer, double& toY) const
{
    double height = 0;
    return convertTrack(track, layer, toY, height);
}

bool QMLeftTimeLineView::convertY(double y, int& toTrack, int& toLayer) const
{
    for (int t = 0; t < numTracks(); ++t) {
        for (int k = 0; k < numLayersOfTrack(t); ++k) {
            // Row heights are taken off until y is used up. A y on a boundary belongs to the upper
            // row: in a first default track 24 gives layer 0 and 25 gives layer 1. A negative y
            // gives the very first row.
            y -= heightOfLayer(k, t);
            if (y <= 0) {
                toTrack = t;
                toLayer = k;
                return true;
            }
        }
    }
    toTrack = -1;
    toLayer = -1;
    return false;
}

bool QMLeftTimeLineView::convertFrameYAndHeight(QRectF& frame, int toCoverTrack) const
{
    if (!validTrack(toCoverTrack) || numLayersOfTrack(toCoverTrack) < 1)
        return false;
    double y = 0;
    if (!convertTrack(toCoverTrack, 0, y))
        return false;
    // QRectF::setY moves the top edge and keeps the bottom, which alters the height, so the height
    // must be set afterwards. Two layers give 64, against 56 for the actual rows of a default
    // track.
    frame.setY(y);
    frame.setHeight(parameterLayerHeight * numLayersOfTrack(toCoverTrack));
    return true;
}

// --- Dictionary form ---

Dictionary QMLeftTimeLineView::trackInfoDictionary(int track) const
{
    const Track* t = trackAt(track);
    if (!t)
        return {};
    // Starts from the preserved unknown keys, so the current values written next win over anything
    // with the same name.
    Dictionary d = t->otherKeys;
    d.insert(keyNumberOfLayers, qint64(t->numberOfLayers));
    d.insert(keyLayerTypes, qint64(t->layerTypes));
    d.insert(keyLayerActive, qint64(t->layerActive));
    // Stored as a list of variants, the form setTrackInfo walks through when reading titles.
    d.insert(keyLayerTitles, QVariant(t->layerTitles).toList());
    return d;
}

void QMLeftTimeLineView::setTrackInfo(const QVariantList& trackDictionaries)
{
    // The new tracks are built completely before the current ones are touched. A value that cannot
    // be read leaves the Track default in place: two layers, no shape layers, bits 0 and 1 active.
    std::vector<std::unique_ptr<Track>> tracks;
    for (const QVariant& value : trackDictionaries) {
        const Dictionary d = value.toMap();
        auto t = std::make_unique<Track>();
        // Clamped while still 64 bits wide; narrowing first would turn 4294967298 into a plausible
        // 2.
        if (const auto n = dict::integer(d, keyNumberOfLayers))
            t->numberOfLayers = static_cast<int>(std::clamp<qint64>(*n, 0, QMMaxLayers));
        if (const auto bits = dict::integer(d, keyLayerTypes))
            t->layerTypes = static_cast<uint32_t>(*bits);
        if (const auto bits = dict::integer(d, keyLayerActive))
            t->layerActive = static_cast<uint32_t>(*bits);
        if (const auto titles = dict::array(d, keyLayerTitles)) {
            // A title of another type becomes an empty string instead of being skipped, so later
            // titles stay at their own layer index.
            for (const QVariant& title : *titles)
                t->layerTitles << (title.typeId() == QMetaType::QString ? title.toString() : QString());
        }
        t->otherKeys = d;
        // Keys held in fields are removed so that no second copy exists, and the run-time entries
        // so that they are not written back on saving.
        for (const QString* key : { &keyNumberOfLayers, &keyLayerTypes, &keyLayerActive, &keyLayerTitles,
                 &keyOpenGLObjects, &keyTexturePool, &keyLastSourceIndex })
            t->otherKeys.remove(*key);
        // Written from bit 0 of "LayerActive" on every save; a stale copy is not kept.
        t->otherKeys.remove(QStringLiteral("Active"));
        tracks.push_back(std::move(t));
    }
    // Keeps the model from ending up without a track, as the constructor does.
    if (tracks.empty()) {
        auto t = std::make_unique<Track>();
        t->layerTitles = { QStringLiteral("Media Track %1").arg(1), QStringLiteral("Animation Layer") };
        tracks.push_back(std::move(t));
    }
    // The snapshots were taken from the old tracks, so they are dropped before the new tracks take
    // over the same indices.
    m_openGLObjectsCache.resetOpenGLObjectsCache();
    m_trackInfo = std::move(tracks);
    // The assignment above destroyed the old tracks together with their object lists, so the view
    // must receive the new lists before a repaint is requested.
    handOpenGLObjectsToView();
    needsDisplay();
}
