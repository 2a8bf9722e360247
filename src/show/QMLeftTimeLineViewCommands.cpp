// Structural operations and the undoable header commands of the track model.
#include "show/QMLeftTimeLineView.h"

#include "foundation/UndoManager.h"
#include "geometry/QMCommonMethods.h"
#include "show/QMAnimationGroup.h"
#include "show/QMTrackModelOwner.h"

namespace {

// A number outside the int range counts as missing instead of being cut down: 4294967296 would
// otherwise become 0 and address the first track.
int intValue(const Dictionary& d, const QString& key, int fallback)
{
    const auto v = dict::integer(d, key);
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int>(*v) : fallback;
}

// Takes the low 32 bits without a range check, because any pattern is a possible bit set: -1 and
// 4294967295 both give all bits set.
uint32_t bitsValue(const Dictionary& d, const QString& key, uint32_t fallback)
{
    const auto v = dict::integer(d, key);
    return v ? static_cast<uint32_t>(*v) : fallback;
}

// An entry that isn't a string becomes an empty title rather than being skipped, so the titles
// behind it keep their layer index.
QStringList titlesValue(const Dictionary& d, const QString& key)
{
    QStringList titles;
    if (const auto list = dict::array(d, key))
        for (const QVariant& title : *list)
            titles << (title.typeId() == QMetaType::QString ? title.toString() : QString());
    return titles;
}

} // namespace

bool QMLeftTimeLineView::addTrackAboveTrack(int track, int withNumberOfLayers, uint32_t layerTypes,
    uint32_t layerActive, const QStringList& layerTitles)
{
    // track may equal numTracks(), which appends. With 3 tracks, 0 to 3 are accepted while -1 and
    // 4 are refused.
    if (track < 0 || track > numTracks() || numTracks() >= QMMaxTracks)
        return false;
    auto t = std::make_unique<Track>();
    t->numberOfLayers = std::clamp(withNumberOfLayers, 0, QMMaxLayers);
    t->layerTypes = layerTypes;
    t->layerActive = layerActive;
    t->layerTitles = layerTitles;
    // The row must exist before the owner is told, since the owner renumbers its items to match
    // the model's new order.
    m_trackInfo.insert(m_trackInfo.begin() + track, std::move(t));
    if (m_timeLineController)
        m_timeLineController->addTrackAboveTrack(track);
    // Snapshots are looked up by track number, and the insertion has shifted the numbers from here
    // on, so the whole cache goes, not just one track's part.
    resetOpenGLObjectsCache();
    handOpenGLObjectsToView();
    needsDisplay();
    return true;
}

bool QMLeftTimeLineView::deleteTrackAtIndex(int track)
{
    if (!validTrack(track))
        return false;
    // Read now because the slot is empty after the move below, and the owner still needs the
    // count.
    const int layers = m_trackInfo[size_t(track)]->numberOfLayers;
    // The view lets go of the track's objects before they are freed.
    std::unique_ptr<Track> removed = std::move(m_trackInfo[size_t(track)]);
    m_trackInfo.erase(m_trackInfo.begin() + track);
    handOpenGLObjectsToView();
    resetOpenGLObjectsCache();
    // At this point the model already uses the new numbering: with tracks 0 to 3, deleting 1 makes
    // the old track 2 answer to index 1.
    if (m_timeLineController)
        m_timeLineController->deleteTrack(track, layers);
    removed.reset();
    needsDisplay();
    return true;
}

// The new layer takes the index layer and the layers from there on move up by one; layer ==
// numberOfLayers appends. Index 0 is refused, so the track's media layer keeps its place.
bool QMLeftTimeLineView::addLayerAbove(int layer, bool isShapeLayer, int forTrack)
{
    Track* t = trackAt(forTrack);
    // The bit sets hold layers 0 to 29 and the timed data 8 container groups; a layer beyond
    // either would silently lose its bits or write past the group table.
    if (!t || t->numberOfLayers >= QMMaxLayers || layer < 1 || layer > t->numberOfLayers)
        return false;
    if (isShapeLayer && numberOfShapeLayersInTrack(forTrack) >= maxShapeLayers)
        return false;
    const uint32_t bit = 1u << layer;
    t->numberOfLayers += 1;
    // Both bit sets are opened at the new index so that later layers keep their own bits. With a
    // container at layer 2 (types 4), inserting a container at layer 1 moves the old bit to 3 and
    // sets bit 1, giving 10. A new layer starts active.
    t->layerTypes = QMInsertBitInIntAtIndex(t->layerTypes, layer) | (isShapeLayer ? bit : 0u);
    t->layerActive = QMInsertBitInIntAtIndex(t->layerActive, layer) | bit;
    // The title list may be shorter than the layer count. Padding it makes layer a valid insert
    // position and keeps titles aligned with layers.
    while (t->layerTitles.size() < layer)
        t->layerTitles << QString();
    // The count is taken after layerTypes was updated, so it includes the new layer: the first
    // container of a track is numbered 1.
    const QString title = isShapeLayer
        ? QStringLiteral("%1 %2").arg(QStringLiteral("Container")).arg(numberOfShapeLayersInTrack(forTrack))
        : QStringLiteral("Animation Layer");
    t->layerTitles.insert(layer, title);
    if (m_timeLineController)
        m_timeLineController->addLayerAbove(layer, forTrack);
    // Time 0 also sends the track's objects back to their starting state.
    removeAllOpenGLObjectsFromCacheForTrack(forTrack, 0);
    needsDisplay();
    return true;
}

// Layer 0 can't be deleted on its own; it goes with its track. Unlike in addLayerAbove, layer must
// already exist, so numberOfLayers itself is refused.
bool QMLeftTimeLineView::deleteLayer(int layer, int forTrack)
{
    Track* t = trackAt(forTrack);
    if (!t || layer < 1 || layer >= t->numberOfLayers)
        return false;
    t->numberOfLayers -= 1;
    t->layerTypes = QMRemoveBitInIntAtIndex(t->layerTypes, layer);
    t->layerActive = QMRemoveBitInIntAtIndex(t->layerActive, layer);
    // A layer without a stored title is legal, and removeAt needs an existing index.
    if (layer < t->layerTitles.size())
        t->layerTitles.removeAt(layer);
    if (m_timeLineController)
        m_timeLineController->deleteLayer(layer, forTrack);
    removeAllOpenGLObjectsFromCacheForTrack(forTrack, 0);
    needsDisplay();
    return true;
}

// Replaces the whole set, including bit 0, which setTrackVisible uses for the track. Hidden flags
// of the objects are not set here, and no undo step is registered.
bool QMLeftTimeLineView::setLayerActive(uint32_t layerActive, int forTrack)
{
    Track* t = trackAt(forTrack);
    if (!t)
        return false;
    t->layerActive = layerActive;
    removeAllOpenGLObjectsFromCacheForTrack(forTrack, 0);
    return true;
}

bool QMLeftTimeLineView::setTrackVisible(bool visible, int track)
{
    Track* t = trackAt(track);
    if (!t)
        return false;
    // Touches bit 0 alone, so the layers' own switches survive hiding: 7 becomes 6 and returns to
    // 7.
    t->layerActive = visible ? (t->layerActive | 1u) : (t->layerActive & ~1u);
    hideObjects(*t, !visible);
    removeAllOpenGLObjectsFromCacheForTrack(track, 0);
    resetAllOpenGLObjectsForTrack(track);
    return true;
}

// --- Undoable commands ---

void QMLeftTimeLineView::registerUndo(std::function<void()> inverse, const QString& actionName)
{
    // Without an undo manager the command has still taken effect; it just can't be undone.
    UndoManager* undo = m_timeLineController ? m_timeLineController->undoManager() : nullptr;
    if (!undo)
        return;
    undo->registerUndo(this, std::move(inverse));
    // Undoing Add Track runs deleteTrack, which passes its own name. Skipping it here keeps the
    // menu name of the action being undone.
    if (!undo->isUndoing())
        undo->setActionName(actionName);
}

// Describes a media layer plus one animation layer: types 0 means no containers, active 3 sets
// bits 0 and 1. addTrack falls back to the same numbers.
Dictionary QMLeftTimeLineView::newTrackDictionary(int track, const QString& trackTitle)
{
    Dictionary d;
    d.insert(keyTrack, qint64(track));
    d.insert(keyNumberOfLayers, qint64(2));
    d.insert(keyLayerTypes, qint64(0));
    d.insert(keyLayerActive, qint64(3));
    d.insert(keyLayerTitles, QVariantList { trackTitle, QStringLiteral("Animation Layer") });
    return d;
}

// Holds the same keys that addTrack reads, so the result is enough to recreate the row. An invalid
// track gives an empty dictionary.
Dictionary QMLeftTimeLineView::trackCommandDictionary(int track) const
{
    const Track* t = trackAt(track);
    if (!t)
        return {};
    Dictionary d;
    d.insert(keyTrack, qint64(track));
    d.insert(keyNumberOfLayers, qint64(t->numberOfLayers));
    d.insert(keyLayerTypes, qint64(t->layerTypes));
    d.insert(keyLayerActive, qint64(t->layerActive));
    d.insert(keyLayerTitles, QVariant(t->layerTitles).toList());
    return d;
}

void QMLeftTimeLineView::addTrack(const Dictionary& dictionary)
{
    const int track = intValue(dictionary, keyTrack, -1);
    // A missing track key becomes -1, which addTrackAboveTrack refuses. Leaving then without an
    // undo step matters, as its inverse would delete a track that this call didn't add.
    if (!addTrackAboveTrack(track, intValue(dictionary, keyNumberOfLayers, 2),
            bitsValue(dictionary, keyLayerTypes, 0), bitsValue(dictionary, keyLayerActive, 3),
            titlesValue(dictionary, keyLayerTitles)))
        return;
    registerUndo([this, dictionary] { deleteTrack(dictionary); }, QStringLiteral("Add Track"));
}

void QMLeftTimeLineView::deleteTrack(const Dictionary& dictionary)
{
    const int track = intValue(dictionary, keyTrack, -1);
    if (!validTrack(track))
        return;
    // Keys the caller left out are taken from the track, so the undo brings back what was there.
    Dictionary inverse = trackCommandDictionary(track);
    // Values the caller did pass win over the track's current ones, and keys that don't describe a
    // track are dropped.
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        if (inverse.contains(it.key()))
            inverse.insert(it.key(), it.value());
    deleteTrackAtIndex(track);
    registerUndo([this, inverse] { addTrack(inverse); }, QStringLiteral("Delete Track"));
}

void QMLeftTimeLineView::addLayer(const Dictionary& dictionary)
{
    const int track = intValue(dictionary, keyTrack, -1);
    const int layer = intValue(dictionary, keyLayer, -1);
    const bool shape = dict::boolean(dictionary, keyIsShapeLayer).value_or(false);
    if (!addLayerAbove(layer, shape, track))
        return;
    // Overrides the default title that addLayerAbove has just given; without the key that default
    // stays.
    if (const auto title = dict::string(dictionary, keyLayerTitle))
        setTitle(*title, track, layer);
    registerUndo([this, dictionary] { deleteLayer(dictionary); }, QStringLiteral("Add Layer"));
}

void QMLeftTimeLineView::deleteLayer(const Dictionary& dictionary)
{
    const int track = intValue(dictionary, keyTrack, -1);
    const int layer = intValue(dictionary, keyLayer, -1);
    // Title and kind are read before the deletion, because afterwards this index belongs to the
    // next layer or to none. Mind the argument order: titleForTrack takes the track first,
    // isShapeLayer and deleteLayer the layer.
    const QString title = titleForTrack(track, layer);
    // The layer's own bit decides what an undo restores.
    const bool shape = isShapeLayer(layer, track);
    if (!deleteLayer(layer, track))
        return;
    Dictionary inverse;
    inverse.insert(keyTrack, qint64(track));
    inverse.insert(keyLayer, qint64(layer));
    inverse.insert(keyIsShapeLayer, shape);
    inverse.insert(keyLayerTitle, title);
    registerUndo([this, inverse] { addLayer(inverse); }, QStringLiteral("Delete Layer"));
}

void QMLeftTimeLineView::renameLayer(const Dictionary& dictionary)
{
    const int track = intValue(dictionary, keyTrack, -1);
    const int layer = intValue(dictionary, keyLayer, -1);
    const QString oldTitle = titleForTrack(track, layer);
    // A missing title counts as empty and clears the old one, which was read above for the
    // inverse.
    if (!setTitle(dict::string(dictionary, keyLayerTitle).value_or(QString()), track, layer))
        return;
    needsDisplay();
    if (m_timeLineController)
        m_timeLineController->updateInspector();
    Dictionary inverse;
    inverse.insert(keyTrack, qint64(track));
    inverse.insert(keyLayer, qint64(layer));
    inverse.insert(keyLayerTitle, oldTitle);
    // The inverse is another rename with the old title, so undo and redo both pass through this
    // method. Layer 0 carries the track's name, hence the two action names.
    registerUndo([this, inverse] { renameLayer(inverse); },
        layer == 0 ? QStringLiteral("Rename Track") : QStringLiteral("Rename Layer"));
}

// --- Media of all tracks ---

void QMLeftTimeLineView::unloadAllMediaItems()
{
    if (!m_timeLineController)
        return;
    // Asks just the item in layer 0 of each track, where media sits; tracks without one are passed
    // over.
    for (int t = 0; t < numTracks(); ++t)
        if (QMAnimationGroup* item = layer0Item(t))
            item->itemWillBeRemovedFromTimeline(*m_timeLineController);
}

// Counterpart of unloadAllMediaItems, visiting the same layer 0 items in the same track order.
void QMLeftTimeLineView::loadAllMediaItems()
{
    if (!m_timeLineController)
        return;
    for (int t = 0; t < numTracks(); ++t)
        if (QMAnimationGroup* item = layer0Item(t))
            item->itemWasAddedToTimeline(*m_timeLineController);
}
