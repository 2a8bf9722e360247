// The timeline controller's part of the project file: its own keys, the tracks and the items,
// and the order in which an opened file is applied.
#include "timeline/QMTimeLineController.h"

#include "foundation/AlertPresenter.h"
#include "foundation/Log.h"
#include "geometry/QMCommonMethods.h"
#include "show/QMSceneView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns the timeline's state into a project dictionary and back, and handles changes of the
// texture size stored with it. Reading is tolerant: numbers are clamped, items that cannot be
// built are dropped, and a missing track count, playhead, mark or camera keeps its present value.
// The new items are complete before the old ones are removed; media loading follows, then the
// camera, and the playhead comes last. A change of texture size while media is in use unloads and
// reloads that media.
const QString kNumberOfTracks = QStringLiteral("NumberOfTracks");
const QString kTextureSize = QStringLiteral("TextureSize");
const QString kPlayhead = QStringLiteral("Playhead");
const QString kPerspectiveAngle = QStringLiteral("PerspectiveAngle");
const QString kCameraPosition = QStringLiteral("CameraPosition");
const QString kCameraAngle = QStringLiteral("CameraAngle");
const QString kMarkIn = QStringLiteral("MarkIn");
const QString kMarkOut = QStringLiteral("MarkOut");
const QString kRepeatLoopStart = QStringLiteral("RepeatLoopStart");
const QString kRepeatLoopEnd = QStringLiteral("RepeatLoopEnd");
const QString kItems = QStringLiteral("Items");
const QString kActive = QStringLiteral("Active");
const QString kFrame = QStringLiteral("Frame");
const QString kBehavior = QStringLiteral("Behavior");
const QString kClass = QStringLiteral("Class");

// A damaged file must not make the timeline unbounded: frame numbers near the integer limit
// overflow the playhead arithmetic and make the engine step for hours. Real projects stay far
// below. (The document refuses files with more tracks or layers than the model holds.)
constexpr double maxFrame = 1000000;

// Reals beyond float range would turn into infinities that no file can hold.
bool fitsFloat(double value)
{
    // NaN and infinity fail the first test; a finite 1e39 fails the second, since a float ends
    // near 3.4e38.
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

QString trackKey(int track)
{
    return QStringLiteral("Track %1").arg(track);
}

// Clamps in 64 bits before narrowing, so 5000000000 becomes 1000000 instead of wrapping. A -1
// passes unchanged, which the repeat loop's default needs.
int frameValue(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, -qint64(maxFrame), qint64(maxFrame)));
}

// NaN has to be caught first, because std::clamp would hand it back. Infinities become 0 too, not
// the limit.
double boundedFrameNumber(double value)
{
    return std::isfinite(value) ? std::clamp(value, -maxFrame, maxFrame) : 0.0;
}

// The item's dictionary with its rectangle kept within the frame range, and without behavior
// reals that a float cannot hold (they read as missing).
Dictionary boundedItemDictionary(const Dictionary& item)
{
    Dictionary copy = item;
    if (const std::optional<QString> text = dict::string(item, kFrame)) {
        const QRectF frame = QMRectFromString(*text);
        const QRectF bounded(boundedFrameNumber(frame.x()), boundedFrameNumber(frame.y()),
            boundedFrameNumber(frame.width()), boundedFrameNumber(frame.height()));
        // The text is rewritten only if a number changed, such as a width of 2000000 cut to
        // 1000000; otherwise the stored string stays as it was.
        if (bounded != frame)
            copy.insert(kFrame, QMStringFromRect(bounded));
    }
    if (std::optional<Dictionary> behavior = dict::dictionary(item, kBehavior)) {
        const auto unusable
            = [](const QVariant& v) { return v.typeId() == QMetaType::Double && !fitsFloat(v.toDouble()); };
        if (std::any_of(behavior->cbegin(), behavior->cend(), unusable)) {
            // erase returns the entry after the removed one, so the loop does not step on from an
            // invalid iterator.
            for (auto it = behavior->begin(); it != behavior->end();)
                it = unusable(it.value()) ? behavior->erase(it) : std::next(it);
            copy.insert(kBehavior, *behavior);
        }
    }
    return copy;
}

} // namespace

bool QMTimeLineController::isTextureSizeTag(int size)
{
    // Powers of two from 64 to 4096. Stored, initial and newly chosen sizes all have to pass this
    // test before they reach m_textureSize.
    return size == 64 || size == 128 || size == 256 || size == 512 || size == 1024 || size == 2048
        || size == 4096;
}

void QMTimeLineController::setPerspectiveAngle(float angle)
{
    m_perspectiveAngle = angle;
    if (m_perspectiveAngleHandler)
        m_perspectiveAngleHandler(angle);
}

Dictionary QMTimeLineController::encodedDictionary() const
{
    Dictionary d;
    const QMLeftTimeLineView& tracks = *m_leftTimeLineView;
    d.insert(kNumberOfTracks, qint64(tracks.numTracks()));
    for (int t = 0; t < tracks.numTracks(); ++t) {
        // Starts from the track's own dictionary and sets only Active on top. That flag reflects
        // bit 0 of the layer mask alone: a mask of 5 gives YES, 6 gives NO.
        Dictionary track = tracks.trackInfoDictionary(t);
        track.insert(
            kActive, (tracks.layerActiveForTrack(t) & 1u) ? QStringLiteral("YES") : QStringLiteral("NO"));
        d.insert(trackKey(t), track);
    }

    d.insert(kTextureSize, qint64(m_textureSize));
    d.insert(kPlayhead, qint64(m_playhead));
    d.insert(kPerspectiveAngle, double(m_perspectiveAngle));
    // Without a scene view both camera keys are left out, and a reader then keeps the camera it
    // has.
    if (const QMSceneView* view = m_services.openGLView) {
        const QMCameraType camera = view->currentCamera();
        d.insert(kCameraPosition, QMStringFrom3Float(camera.x, camera.y, camera.z));
        d.insert(kCameraAngle, QMStringFrom3Float(camera.ax, camera.ay, camera.az));
    }
    d.insert(kMarkIn, qint64(m_scaleView.markIn()));
    d.insert(kMarkOut, qint64(m_scaleView.markOut()));
    d.insert(kRepeatLoopStart, qint64(m_scaleView.repeatLoopStart()));
    d.insert(kRepeatLoopEnd, qint64(m_scaleView.repeatLoopEnd()));

    QVariantList items;
    items.reserve(static_cast<qsizetype>(m_items.size()));
    for (const auto& item : m_items)
        items << item->encodedDictionary();
    d.insert(kItems, items);
    return d;
}

void QMTimeLineController::initWithDictionary(const Dictionary& d)
{
    // 1. Tracks: every entry up to the count is taken over whole, so unknown keys survive.
    qint64 numTracks = m_leftTimeLineView->numTracks();
    // Without a stored count the present number of tracks stays; a negative count gives 0.
    if (const auto n = dict::integer(d, kNumberOfTracks))
        numTracks = std::clamp<qint64>(*n, 0, QMMaxTracks);
    QVariantList tracks;
    tracks.reserve(static_cast<qsizetype>(numTracks));
    // A missing track still adds an empty dictionary, so the position in the list stays equal to
    // the track number.
    for (int t = 0; t < numTracks; ++t)
        tracks << dict::dictionary(d, trackKey(t)).value_or(Dictionary());
    m_leftTimeLineView->setTrackInfo(tracks);

    // 2. The menu keeps its selection when no entry has the stored tag.
    if (const auto size = dict::integer(d, kTextureSize); size && isTextureSizeTag(static_cast<int>(*size)))
        m_textureSize = static_cast<int>(*size);

    // 3.
    int playheadToShow = m_playhead;
    // Only remembered here; the playhead moves at the very end, when the items and their media are
    // in place.
    if (const auto v = dict::integer(d, kPlayhead))
        playheadToShow = frameValue(*v);

    // 4.
    if (const auto v = dict::real(d, kPerspectiveAngle); v && fitsFloat(*v))
        setPerspectiveAngle(static_cast<float>(*v));

    // 5. Applied once the items have made their objects.
    QMSceneView* view = m_services.openGLView;
    // Starting from the camera in use means that a file with only one of the two keys changes only
    // that part.
    QMCameraType camera = view ? view->currentCamera() : QMDefaultCamera;
    if (const auto text = dict::string(d, kCameraPosition))
        QM3FloatFromString(*text, &camera.x, &camera.y, &camera.z);
    if (const auto text = dict::string(d, kCameraAngle))
        QM3FloatFromString(*text, &camera.ax, &camera.ay, &camera.az);

    // 6. and 7.
    if (const auto v = dict::integer(d, kMarkIn))
        m_markIn = frameValue(*v);
    if (const auto v = dict::integer(d, kMarkOut))
        m_markOut = frameValue(*v);
    m_scaleView.setMarkIn(m_markIn);
    m_scaleView.setMarkOut(m_markOut);
    // Unlike the marks, a missing loop end does not keep its old value: it is passed on as -1.
    m_scaleView.clearRepeatLoop();
    m_scaleView.setRepeatLoopStart(frameValue(dict::integer(d, kRepeatLoopStart).value_or(-1)));
    m_scaleView.setRepeatLoopEnd(frameValue(dict::integer(d, kRepeatLoopEnd).value_or(-1)));

    // 8.
    updateTimeLineHeight();
    setNeedsDisplay();

    // 9. and 10.
    QMAnimationGroupList newItems;
    QStringList unknownClasses;
    for (const QVariant& value : dict::array(d, kItems).value_or(QVariantList())) {
        // Only dictionaries describe items; anything else in the list is not one.
        if (value.typeId() != QMetaType::QVariantMap)
            continue;
        const Dictionary itemDictionary = boundedItemDictionary(value.toMap());
        auto item = std::make_shared<QMAnimationGroup>();
        // A failed init falls through to the code below, which collects the class name for the
        // alert. Accepted items and ignored media row animations both leave by the continue.
        if (item->initWithDictionary(itemDictionary, m_services.quartzCompositionsAvailable)) {
            // Layer 0 is the track's media row; an animation there would be stretched with the
            // media on every load.
            if (item->behavior() && item->layer() == 0)
                qmLog("QMTimeLineController: an animation on the media row of track %d is ignored.",
                    item->track() + 1);
            else
                newItems.push_back(std::move(item));
            continue;
        }
        const auto behavior = dict::dictionary(itemDictionary, kBehavior);
        const auto className = behavior ? dict::string(*behavior, kClass) : std::nullopt;
        if (className && !className->isEmpty() && !unknownClasses.contains(*className))
            unknownClasses << *className;
    }
    // One alert covers the whole file, and a class used by ten items is named once. Rejected items
    // without a class name are not mentioned.
    if (!unknownClasses.isEmpty() && m_services.alertPresenter)
        m_services.alertPresenter->showAlert(QStringLiteral("Unknown or not supported Animations"),
            QStringLiteral(
                "The project contains the following unknown or not supported animations, which will be "
                "ignored:\n\n")
                + unknownClasses.join(QStringLiteral(", ")) + QLatin1Char('.'),
            { QStringLiteral("OK") });

    // 11.
    removeItemsIf([](const QMAnimationGroup&) { return true; });
    for (auto& item : newItems)
        appendItem(std::move(item));
    // The selection referred to the items and tracks just replaced, so it must not outlive them.
    m_selectedItem = nullptr;
    m_selectedSeizeKnob = -1;
    m_selectedTrack = -1;
    updateTimeLineWidth();
    // Loading media may set the playhead, so the list is walked over a copy of its handles.
    const QMAnimationGroupList loaded = m_items;
    // Runs only after every new item has been appended, so an item loading its media already finds
    // the full list.
    for (const auto& item : loaded)
        item->itemWasAddedToTimeline(*this);
    m_leftTimeLineView->hideObjectsInHiddenTracks();
    if (view)
        view->setCamera(camera);
    setNeedsDisplay();
    // Going one frame past and back makes the second call ask for a different frame than the
    // first, even if the playhead already stood there: for 120 it asks for 121, then 120.
    setPlayhead(playheadToShow + 1);
    setPlayhead(playheadToShow);
    updateInspector();
}

QString QMTimeLineController::textureSizeWarning(int size) const
{
    // Four bytes per pixel, counted in 64 bits. A size of 64 gives 16384 bytes, shown as 16KB;
    // 4096 gives 67108864 bytes, then 65536KB, shown as 64MB.
    long long amount = static_cast<long long>(size) * size * 4;
    QString unit = QStringLiteral("B");
    if (amount > 1023) {
        amount /= 1024;
        unit = QStringLiteral("KB");
        if (amount > 1023) {
            amount /= 1024;
            unit = QStringLiteral("MB");
        }
    }
    const long long memory = m_services.textureMemory ? m_services.textureMemory() : 0;
    return QStringLiteral(
        "A texture size of %1 pixel requires %2%3 of memory for each image (the video card has "
        "%4MB of free texture memory). Change to new texture size?")
        .arg(size)
        .arg(amount)
        .arg(unit)
        .arg(memory / 1048576);
}

void QMTimeLineController::setInitialTextureSize(int size)
{
    // Accepted only while the timeline has no items, which is why nothing is reloaded here.
    if (isTextureSizeTag(size) && m_items.empty())
        m_textureSize = size;
}

bool QMTimeLineController::getTextureSizeFrom(int size)
{
    if (size == m_textureSize || !isTextureSizeTag(size))
        return false;
    // The threshold is 512 when no callback is set, and also when the callback returns less than
    // 1.
    int warning = m_services.warningTextureSize ? m_services.warningTextureSize() : 512;
    if (warning < 1)
        warning = 512;
    // A size equal to the threshold already asks. Answer 0 is the first button, Change; any other
    // answer leaves everything untouched. Without a presenter the change goes ahead unasked.
    if (size >= warning && m_services.alertPresenter) {
        const int answer = m_services.alertPresenter->showAlert(QStringLiteral("Change Photo Size"),
            textureSizeWarning(size), { QStringLiteral("Change"), QStringLiteral("Cancel") }, {},
            Alert::Style::Informational);
        if (answer != 0)
            return false;
    }
    // The order matters: the new size is stored first, the old media and textures are let go, and
    // only then is the media loaded again.
    m_textureSize = size;
    m_leftTimeLineView->unloadAllMediaItems();
    if (m_services.releaseAllTextures)
        m_services.releaseAllTextures();
    m_leftTimeLineView->loadAllMediaItems();
    setPlayhead(m_playhead, false, true);
    return true;
}
