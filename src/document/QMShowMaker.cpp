/*
 * Works out when each photo of a show appears and builds the project dictionary that describes the
 * show, then loads it into a document as one undoable step. timing() turns photos, seconds and
 * beats into start frames, and project() hands these to a Builder. Builder evaluates the style's
 * expressions against shared variables, collects behaviors as pending entries, and writes them
 * into the item list once overlaps on a row are settled. The Builder's calls have an order:
 * layout() before items are made, behaviors() next, finish() last. Errors gather in one string
 * shared by project() and the Builder, where the first message stays.
 */
#include "document/QMShowMaker.h"

#include "animation/QMBehaviorRegistry.h"
#include "animation/QMTypeCodes.h"
#include "document/QMDocument.h"
#include "foundation/PropertyList.h"
#include "geometry/QMCommonMethods.h"
#include "media/QMPhotoDate.h"
#include "rendering/QMTexture.h"
#include "show/QMAnimationGroup.h"
#include "timeline/QMTimeLineView.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Row heights of the timeline: a track's own row, a container layer, a parameter layer; an item
// is one point lower than its row.
constexpr double kTrackRow = 24;
constexpr double kShapeRow = 24;
constexpr double kParameterRow = 32;

// These are indices into the list given to layout(), and they must also agree with the "Track 0"
// to "Track 2" keys written by project().
constexpr int kPhotoTrack = 0;
constexpr int kCameraTrack = 1;
constexpr int kLightTrack = 2;

// The three lists run in parallel, indexed by layer. Index 0 is the track's own row, so a style's
// first layer is index 1. The shape entry at index 0 is a filler that neither rowHeight() nor
// trackDictionary() reads.
struct TrackLayout {
    QStringList titles;
    std::vector<bool> shape;
    std::vector<bool> active;
};

double rowHeight(const TrackLayout& track, int layer)
{
    if (layer == 0)
        return kTrackRow;
    return track.shape[std::size_t(layer)] ? kShapeRow : kParameterRow;
}

// Packs the per-layer flags into integers, bit n standing for layer n. The camera track, with one
// parameter layer, gives LayerTypes 0 and LayerActive 3 (bits 0 and 1). A shape layer at index 1
// would set LayerTypes to 2.
Dictionary trackDictionary(const TrackLayout& track)
{
    qint64 types = 0;
    qint64 active = 1; // the track is shown
    for (int layer = 1; layer < track.titles.size(); ++layer) {
        if (track.shape[std::size_t(layer)])
            types |= qint64(1) << layer;
        if (track.active[std::size_t(layer)])
            active |= qint64(1) << layer;
    }
    return Dictionary { { QStringLiteral("NumberOfLayers"), qint64(track.titles.size()) },
        { QStringLiteral("LayerTypes"), types }, { QStringLiteral("LayerActive"), active },
        { QStringLiteral("LayerTitles"), QVariant(track.titles).toList() },
        { QStringLiteral("Active"), QStringLiteral("YES") } };
}

class Builder {
public:
    // Keeps references to style, timing and error, so all three must outlive the builder. The
    // error may already hold a message on entry; ok() is then false from the start and fail()
    // leaves that message in place.
    Builder(const QMShowStyle& style, const QMShowTiming& timing, int photos, int fps, QString title,
        QString& error)
        : m_style(style)
        , m_title(std::move(title))
        , m_timing(timing)
        , m_error(error)
    {
        // The grid variables describe a near-square arrangement that holds all the photos: 10
        // photos give cols = ceil(3.16) = 4 and rows = ceil(2.5) = 3. Without a tempo, "beat"
        // stands for one second of frames, so styles that use it still work without music.
        const double n = photos;
        const double cols = std::ceil(std::sqrt(n));
        m_variables = { { QStringLiteral("n"), n }, { QStringLiteral("fps"), double(fps) },
            { QStringLiteral("total"), double(timing.totalFrames) },
            { QStringLiteral("beat"), timing.framesPerBeat > 0 ? timing.framesPerBeat : double(fps) },
            { QStringLiteral("cols"), cols }, { QStringLiteral("rows"), std::ceil(n / cols) } };
        for (const auto& [name, expression] : style.let) {
            QString why;
            const std::optional<double> value
                = QMStyleExpression::evaluate(expression, m_variables, style.define, &why);
            if (!value) {
                fail(QStringLiteral("\"Let\" %1: %2").arg(name, why));
                return;
            }
            // Storing the value straight away lets the next entry of "Let" refer to it. An entry
            // that refers to a later one has nothing to find.
            m_variables[name] = *value;
        }
    }

    bool ok() const { return m_error.isEmpty(); }

    // Stacks the rows of all tracks in one running y. With one shape layer on the photo track, its
    // rows start at 0 and 24, the camera rows at 48 and 72, and the light rows at 104, 128 and
    // 160. item() reads these positions, so this has to run first, and once, because m_rowY is
    // appended to.
    void layout(std::vector<TrackLayout> tracks)
    {
        m_tracks = std::move(tracks);
        double y = 0;
        for (const TrackLayout& track : m_tracks) {
            std::vector<double> rows;
            for (int layer = 0; layer < track.titles.size(); ++layer) {
                rows.push_back(y);
                y += rowHeight(track, layer);
            }
            m_rowY.push_back(std::move(rows));
        }
    }

    // The frame string carries both time and place: x and width are timeline frames, while y and
    // height come from the row of the track and layer.
    QVariantMap item(int type, int track, int layer, int x, int width) const
    {
        const double height = rowHeight(m_tracks[std::size_t(track)], layer) - 1;
        return QVariantMap { { QStringLiteral("Type"), qint64(type) },
            { QStringLiteral("Track"), qint64(track) }, { QStringLiteral("Layer"), qint64(layer) },
            { QStringLiteral("Frame"),
                QMStringFromRect(QRectF(x, m_rowY[std::size_t(track)][std::size_t(layer)], width, height)) },
            { QStringLiteral("Locked"), false } };
    }

    // Every item the style describes for one track, in the style's order, span by span.
    void behaviors(const std::vector<QMShowStyleItem>& list, int track, QVariantList& items)
    {
        // One entry can yield several items: one for the whole show, one per photo, or one per
        // change. The ok() tests stop the work at the first error, since project() then throws the
        // whole result away.
        const int photos = int(m_timing.starts.size());
        for (const QMShowStyleItem& entry : list) {
            if (!ok())
                return;
            switch (entry.span) {
            case QMShowSpan::Show:
                behavior(entry, track, 0, 0, m_timing.totalFrames, items);
                break;
            case QMShowSpan::Photo:
                for (int i = 0; i < photos && ok(); ++i)
                    behavior(entry, track, i, m_timing.startOf(std::size_t(i)),
                        m_timing.endOf(std::size_t(i)) - m_timing.startOf(std::size_t(i)), items);
                break;
            case QMShowSpan::Change:
                // Around the change to photo i: the span runs from the middle of the photo before
                // to the middle of photo i, with "change" the frame of the change within it.
                for (int i = 1; i < photos && ok(); ++i) {
                    // With photos starting at 100 and 200 and the second ending at 300, the span
                    // runs from 150 to 250 and "change" is 50. Photo 0 has no change before it, so
                    // the loop starts at 1 and a show of one photo gets no such items.
                    const int before = m_timing.startOf(std::size_t(i - 1));
                    const int at = m_timing.startOf(std::size_t(i));
                    const int after = m_timing.endOf(std::size_t(i));
                    const int from = (before + at) / 2;
                    m_variables[QStringLiteral("change")] = at - from;
                    behavior(entry, track, i, from, (at + after) / 2 - from, items);
                }
                break;
            }
        }
    }

private:
    // Later failures usually follow from the first one, so the first message is kept as the one to
    // report.
    void fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

    // Evaluates with the variables as they stand now, so behavior() has to set the span's values
    // before calling this. An empty result means the error is already recorded and the caller just
    // returns.
    std::optional<double> value(const QString& expression)
    {
        QString why;
        const std::optional<double> v
            = QMStyleExpression::evaluate(expression, m_variables, m_style.define, &why);
        if (!v)
            fail(why);
        return v;
    }

    // Makes one item for one span, or none when "When" gives 0. The evaluated start is an offset
    // from spanStart, not a frame of the show. For a span over the whole show the index is 0, so
    // "first" is true and "last" is true only if there is a single photo.
    void behavior(const QMShowStyleItem& entry, int track, int index, int spanStart, int spanLength,
        QVariantList& items)
    {
        m_variables[QStringLiteral("i")] = index;
        m_variables[QStringLiteral("start")] = spanStart;
        m_variables[QStringLiteral("length")] = spanLength;
        m_variables[QStringLiteral("first")] = index == 0;
        m_variables[QStringLiteral("last")] = index + 1 == int(m_timing.starts.size());
        if (!entry.when.isEmpty()) {
            const std::optional<double> when = value(entry.when);
            if (!when || *when == 0)
                return;
        }
        const std::optional<double> offset = value(entry.start);
        const std::optional<double> length = value(entry.length);
        if (!offset || !length)
            return;
        // Keeps the item inside the show and at least one frame long. In a show of 100 frames, a
        // span starting at 90 with offset 5 and length 20 gives x = 95 and a width cut from 20 to
        // 5.
        const int x
            = std::clamp(spanStart + int(std::lround(*offset)), 0, std::max(0, m_timing.totalFrames - 1));
        const int width = std::clamp(int(std::lround(*length)), 1, std::max(1, m_timing.totalFrames - x));

        std::unique_ptr<QMBehavior> behavior = QMBehaviorRegistry().create(entry.className);
        if (!behavior) {
            fail(QStringLiteral("the style needs the animation \"%1\", which this program does not have")
                     .arg(entry.className));
            return;
        }
        Dictionary options;
        for (auto it = entry.options.begin(); it != entry.options.end(); ++it) {
            // Numbers, booleans, lists and nested objects go to the behavior as the style wrote
            // them; expressions are expanded in top-level strings only.
            if (it.value().typeId() != QMetaType::QString) {
                options.insert(it.key(), it.value());
                continue;
            }
            // ${title} is the show's title as text, put in after the numbers so that nothing in
            // a title is ever read as an expression.
            static const QString titleToken = QStringLiteral("\x01title\x01");
            QString text = it.value().toString();
            text.replace(QStringLiteral("${title}"), titleToken);
            QString why;
            const std::optional<QMStyleExpression::Value> expanded
                = QMStyleExpression::expand(text, m_variables, m_style.define, &why);
            if (!expanded) {
                fail(QStringLiteral("%1 option \"%2\": %3").arg(entry.className, it.key(), why));
                return;
            }
            // A string that comes out as a number is stored as a number, not as text. In the text
            // case the marker is exchanged for the real title here, after expansion is over.
            options.insert(it.key(),
                expanded->isNumber ? QVariant(expanded->number)
                                   : QVariant(QString(expanded->text).replace(titleToken, m_title)));
        }
        // Lists the photo starts strictly inside the item, counted from its first frame. An item
        // at x = 100 with width 200 over photos starting at 0, 100, 200 and 300 gets the single
        // entry 100, because the starts on its two edges are left out.
        if (entry.turns) {
            QVariantList starts;
            for (std::size_t j = 1; j < m_timing.starts.size(); ++j)
                if (m_timing.starts[j] > x && m_timing.starts[j] < x + width)
                    starts.append(qint64(m_timing.starts[j] - x));
            options.insert(QStringLiteral("TurnStarts"), starts);
        }
        behavior->initWithDictionary(options);
        // Seize times are relative to the duration; it is set first so adding keeps them.
        behavior->setDuration(width);
        int point = 0;
        // A point's time is a share of the item's width, held to 0 to 1, and becomes frames here:
        // 0.5 in an item of 50 frames is frame 25. The level is held to the same range.
        for (const auto& [time, level] : entry.seize) {
            const std::optional<double> t = value(time);
            const std::optional<double> l = value(level);
            if (!t || !l)
                return;
            behavior->insertSeizePoint(
                QMSeizePoint { float(std::clamp(*t, 0.0, 1.0) * width), float(std::clamp(*l, 0.0, 1.0)) },
                point++);
        }
        // The slot is the list's size before the placeholder is added, hence the placeholder's own
        // index. Reserving it now keeps the items in the style's order, although finish() visits
        // them row by row when it resolves overlaps.
        m_pending.push_back({ std::move(behavior), track, entry.layer, x, width, int(items.size()) });
        items.append(QVariant()); // filled in by finish()
    }

public:
    // Items on one row must not overlap: an earlier one ends where the next begins (its behavior
    // does all it did over the shorter time), and one that would be left empty is moved on a frame.
    void finish(QVariantList& items)
    {
        // The map holds plain pointers into m_pending, which stay valid because nothing is added
        // to or removed from that vector until the clear() at the end.
        std::map<std::pair<int, int>, std::vector<Pending*>> rows;
        for (Pending& p : m_pending)
            rows[{ p.track, p.layer }].push_back(&p);
        for (auto& [row, list] : rows) {
            // The sort is stable so that items with the same start keep the style's order, which
            // decides which of them is moved on.
            std::stable_sort(
                list.begin(), list.end(), [](const Pending* a, const Pending* b) { return a->x < b->x; });
            for (std::size_t k = 1; k < list.size(); ++k) {
                Pending& before = *list[k - 1];
                Pending& next = *list[k];
                // Three items that all start at frame 10 end up at 10, 11 and 12, because each
                // comparison uses the position the previous step has just set. The starts on a row
                // therefore strictly increase afterwards.
                if (next.x <= before.x)
                    next.x = before.x + 1;
                // An item at 10 with width 30, followed by one at 25, is cut to a width of 15.
                // Gaps between items are left as they are.
                if (before.x + before.width > next.x)
                    before.width = next.x - before.x;
            }
        }
        for (Pending& p : m_pending) {
            // An item moved on above keeps its old width, which can now reach past the end of the
            // show, so the width is limited again. The behavior's duration must then be set to
            // match before it is encoded.
            p.width = std::max(1, std::min(p.width, m_timing.totalFrames - p.x));
            p.behavior->setDuration(p.width);
            const int type = p.behavior->behaviorType() == QMBehaviorTypeContainer ? QMItemTypeContainer
                                                                                   : QMItemTypeBehavior;
            QVariantMap d = item(type, p.track, p.layer, p.x, p.width);
            d.insert(QStringLiteral("Behavior"), p.behavior->encodedDictionary());
            items[p.slot] = d;
        }
        m_pending.clear();
    }

private:
    // An item whose behavior is built but whose x and width may still change. It owns the behavior
    // until finish() has encoded it; slot is the index of its placeholder in the item list.
    struct Pending {
        std::unique_ptr<QMBehavior> behavior;
        int track;
        int layer;
        int x;
        int width;
        qsizetype slot;
    };
    std::vector<Pending> m_pending;

    const QMShowStyle& m_style;
    QString m_title;
    const QMShowTiming& m_timing;
    // Belongs to the caller. An empty string means that all has gone well so far, which is what
    // ok() tests.
    QString& m_error;
    // Holds the show-wide values and the "Let" results, and also the values of the current span,
    // which behavior() overwrites for every item it makes.
    QMStyleExpression::Variables m_variables;
    std::vector<TrackLayout> m_tracks;
    std::vector<std::vector<double>> m_rowY;
};

// The beat grid: detected beats as frames, carried on past the music's end at its tempo.
double beatAt(const std::vector<int>& beats, double framesPerBeat, std::size_t index)
{
    // The list must not be empty, because back() is read for an index past the end; timing()
    // checks this before calling. With 4 beats, the last at frame 100, and 12.5 frames per beat,
    // index 5 gives 100 + 2 * 12.5 = 125.
    if (index < beats.size())
        return beats[index];
    return beats.back() + double(index - beats.size() + 1) * framesPerBeat;
}

} // namespace

QMShowTiming QMShowMaker::timing(int photos, double secondsPerPhoto, int framesPerSecond,
    const QMBeats* beats, double styleSecondsPerPhoto)
{
    // Tries three ways in turn: photos spread over the music's beats, a fixed number of beats per
    // photo, and even shares of time. For no photos or a frame rate below 1 the result is left
    // empty, with no starts and 0 frames.
    QMShowTiming timing;
    if (photos < 1 || framesPerSecond < 1)
        return timing;
    const double fps = framesPerSecond;
    const bool fit = secondsPerPhoto <= 0;
    if (beats) {
        for (double b : beats->beats) {
            const int frame = int(std::lround(b * fps));
            // Keeps the grid strictly increasing and above 0. Two beats that round to the same
            // frame would otherwise let two photos start together, and a beat at frame 0 would
            // collide with the first photo.
            if (frame > 0 && (timing.beatFrames.empty() || frame > timing.beatFrames.back()))
                timing.beatFrames.push_back(frame);
        }
        timing.framesPerBeat = beats->period() * fps;
    }
    const auto& grid = timing.beatFrames;
    timing.starts.assign(std::size_t(photos), 0);
    const std::size_t changes = std::size_t(photos - 1);
    if (fit && beats && beats->duration > 0) {
        // The show lasts as long as the music, but has at least one frame for every photo. If
        // there are too few beats for the changes, this total is kept and the even shares further
        // down set the starts.
        timing.totalFrames = std::max(photos, int(std::lround(beats->duration * fps)));
        if (grid.size() >= changes && !grid.empty()) {
            // Spread evenly over the beats: photo j comes on beat floor(j * M / n).
            const std::size_t m = grid.size();
            // With 8 beats and 4 photos, photos 1 to 3 come on grid entries 2, 4 and 6, and
            // beatsPerPhoto becomes 2. As j stays below the number of photos, the index stays
            // below m; as there are at least as many beats as changes, no two photos get the same
            // beat.
            for (std::size_t j = 1; j <= changes; ++j)
                timing.starts[j] = grid[j * m / std::size_t(photos)];
            const double per = double(m) / photos;
            for (int k : { 1, 2, 4 })
                if (std::abs(per - k) < 1e-9)
                    timing.beatsPerPhoto = k;
            return timing;
        }
    } else if (!fit && timing.framesPerBeat > 0 && !grid.empty()) {
        // Every k beats, k of 1, 2 or 4 nearest (by ratio) to the asked time.
        const double wanted = secondsPerPhoto * fps;
        // Comparing logarithms measures how many times too long or too short a choice is. At 25
        // frames per second and 12.5 frames per beat, 0.72 s asks for 18 frames: one beat is off
        // by a factor of 1.44, two beats by 1.39, so k becomes 2. On a tie the smaller k stays.
        int k = 1;
        for (int candidate : { 2, 4 })
            if (std::abs(std::log(candidate * timing.framesPerBeat / wanted))
                < std::abs(std::log(k * timing.framesPerBeat / wanted)))
                k = candidate;
        timing.beatsPerPhoto = k;
        // Photo 0 starts at frame 0 and not on a beat, so photo j comes on the j*k-th beat, whose
        // index is one less. With k = 2 and 3 photos, the changes fall on indices 1 and 3 and the
        // show ends on index 5. beatAt() supplies beats beyond the detected ones, so the show may
        // outlast the music.
        for (std::size_t j = 1; j <= changes; ++j)
            timing.starts[j] = int(std::lround(beatAt(grid, timing.framesPerBeat, j * std::size_t(k) - 1)));
        timing.totalFrames
            = int(std::lround(beatAt(grid, timing.framesPerBeat, std::size_t(photos * k) - 1)));
        return timing;
    }
    // Even shares: of the music when fitting it, else of the seconds asked or the style's own.
    const double seconds = fit && beats && beats->duration > 0 ? beats->duration / photos
        : fit                                                  ? styleSecondsPerPhoto
                                                               : secondsPerPhoto;
    // The start is rounded from j times the exact share, so rounding errors do not add up: 10 s of
    // music for 3 photos at 25 frames per second gives starts 0, 83 and 167 and a total of 250.
    // The lower limit of one frame keeps the starts apart.
    const double perPhoto = std::max(1.0, seconds * fps);
    for (std::size_t j = 1; j <= changes; ++j)
        timing.starts[j] = int(std::lround(double(j) * perPhoto));
    // The maximum preserves a total already taken from the music's length when there were too few
    // beats to use.
    timing.totalFrames = std::max(timing.totalFrames, int(std::lround(photos * perPhoto)));
    return timing;
}

std::optional<Dictionary> QMShowMaker::project(
    const QMShowRequest& request, const QMShowStyle& style, const QMBeats* beats, QString* error)
{
    // The builder writes into this same string, so testing it later covers the missing photos, a
    // failed "Let" and any failed item alike.
    QString why;
    if (request.photos.isEmpty())
        why = QStringLiteral("there are no photos to make a show of");
    const QMShowTiming timing = QMShowMaker::timing(int(request.photos.size()), request.secondsPerPhoto,
        request.framesPerSecond, beats, style.secondsPerPhoto);
    Builder builder(style, timing, int(request.photos.size()), request.framesPerSecond,
        request.title.isEmpty() ? QStringLiteral("Photos") : request.title, why);

    TrackLayout photos;
    photos.titles << (request.title.isEmpty() ? QStringLiteral("Photos") : request.title);
    photos.shape.push_back(false);
    photos.active.push_back(true);
    for (const QMShowStyleLayer& layer : style.layers) {
        photos.titles << layer.title;
        photos.shape.push_back(layer.shape);
        // A style can switch off shape layers only; a parameter layer counts as active whatever
        // the style says.
        photos.active.push_back(layer.active || !layer.shape);
    }
    // The layers of camera and light are fixed here. QMShowStyle::fromJson() accepts layer 1 for
    // camera items and layers 1 and 2 for light items to match, so a change here needs one there.
    const TrackLayout camera { { QStringLiteral("Camera"), QStringLiteral("Camera Move") }, { false, false },
        { true, true } };
    const TrackLayout light { { QStringLiteral("Light 1"), QStringLiteral("Colour"),
                                  QStringLiteral("Position") },
        { false, false, false }, { true, true, true } };
    builder.layout({ photos, camera, light });

    QVariantList items;
    if (why.isEmpty()) {
        // Rows of media, camera and light span the timeline, which runs a margin past the mark out.
        const int width = timing.totalFrames + int(QMTimeLineView::widthMargin);
        // These three items take the first places in the list, ahead of the placeholders that
        // behaviors() appends.
        QVariantMap media = builder.item(QMItemTypeFiles, kPhotoTrack, 0, 0, width);
        media.insert(QStringLiteral("MediaFilenames"), QVariant(request.photos).toList());
        items.append(media);
        items.append(builder.item(QMItemTypeCamera, kCameraTrack, 0, 0, width));
        QVariantMap lamp = builder.item(QMItemTypeLight1, kLightTrack, 0, 0, width);
        lamp.insert(QStringLiteral("MediaLightNumber"), qint64(1));
        items.append(lamp);
        builder.behaviors(style.items, kPhotoTrack, items);
        builder.behaviors(style.camera, kCameraTrack, items);
        builder.behaviors(style.light, kLightTrack, items);
        // After an error the list may still contain empty placeholders. It is not finished then,
        // and the check below returns without using it.
        if (builder.ok())
            builder.finish(items);
    }
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }

    // MarkOut is the exact length of the show, without the margin added to the media, camera and
    // light rows. The track keys follow the order given to layout().
    Dictionary d { { QStringLiteral("FileFormatVersion"), qint64(300) },
        { QStringLiteral("NumberOfTracks"), qint64(3) },
        { QStringLiteral("Track 0"), trackDictionary(photos) },
        { QStringLiteral("Track 1"), trackDictionary(camera) },
        { QStringLiteral("Track 2"), trackDictionary(light) },
        { QStringLiteral("TextureSize"), qint64(style.textureSize) },
        { QStringLiteral("Playhead"), qint64(0) }, { QStringLiteral("PerspectiveAngle"), 45.0 },
        { QStringLiteral("CameraPosition"), QMStringFrom3Float(0, 0, 20) },
        { QStringLiteral("CameraAngle"), QMStringFrom3Float(0, 0, 0) },
        { QStringLiteral("MarkIn"), qint64(0) }, { QStringLiteral("MarkOut"), qint64(timing.totalFrames) },
        { QStringLiteral("RepeatLoopStart"), qint64(-1) }, { QStringLiteral("RepeatLoopEnd"), qint64(-1) },
        { QStringLiteral("MovieExportSize"),
            QStringLiteral("{%1, %2}").arg(request.exportSize.width()).arg(request.exportSize.height()) },
        { QStringLiteral("Items"), items } };
    // Without music the soundtrack keys are left out altogether. The path is made absolute so that
    // it does not depend on the current folder when the project is used later.
    if (!request.music.isEmpty()) {
        d.insert(
            QStringLiteral("SoundtrackFiles"), QVariantList { QFileInfo(request.music).absoluteFilePath() });
        d.insert(QStringLiteral("SoundtrackStartFrame"), qint64(0));
        d.insert(QStringLiteral("SoundtrackVolume"), 1.0);
        d.insert(QStringLiteral("SoundtrackFadeOut"), 2.0);
        d.insert(QStringLiteral("SoundtrackLoop"), false);
    }
    return d;
}

QStringList QMShowMaker::collectMedia(const QStringList& filesOrFolders, QStringList* skipped)
{
    QStringList media;
    // A path that does not exist is no file either, so it ends up in skipped along with files of
    // other kinds.
    const auto take = [&](const QFileInfo& info) {
        if (info.isFile() && QMTexture::fileKindForPath(info.fileName()) != QMTextureFileKind::None)
            media.append(info.absoluteFilePath());
        else if (skipped)
            skipped->append(info.filePath());
    };
    for (const QString& path : filesOrFolders) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            take(info);
            continue;
        }
        // Numeric mode puts "img2" before "img10". The sort applies within one folder, so the
        // order in which files and folders were given is kept, and subfolders are not entered.
        QCollator collator;
        collator.setNumericMode(true);
        QFileInfoList entries = QDir(path).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
        std::sort(entries.begin(), entries.end(), [&](const QFileInfo& a, const QFileInfo& b) {
            return collator.compare(a.fileName(), b.fileName()) < 0;
        });
        for (const QFileInfo& entry : entries)
            take(entry);
    }
    return media;
}

QStringList QMShowMaker::ordered(QStringList files, Order order)
{
    if (order == Order::Name) {
        // Compares file names without their folders, so files from several folders are mixed
        // together. The stable sort leaves equal names in the given order.
        QCollator collator;
        collator.setNumericMode(true);
        std::stable_sort(files.begin(), files.end(), [&](const QString& a, const QString& b) {
            return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
        });
    } else if (order == Order::DateTaken) {
        // Looks up each date once beforehand, since the sort calls its comparison many times.
        // Photos with equal dates keep the given order.
        std::map<QString, QDateTime> taken;
        for (const QString& file : files)
            taken.emplace(file, qmPhotoDateTaken(file));
        std::stable_sort(files.begin(), files.end(),
            [&](const QString& a, const QString& b) { return taken[a] < taken[b]; });
    }
    return files;
}

std::optional<QMBeats> QMShowMaker::beatsOf(const QString& music)
{
    if (music.isEmpty())
        return std::nullopt;
    return QMBeatCache().load(music);
}

namespace {

// One direction of the step; registers the other as its undo.
bool applyShowStep(QMDocument& document, const Dictionary& to, const Dictionary& from)
{
    // The step goes through the document's data loader, so the dictionary is turned into bytes
    // first. If that fails, nothing in the document has been touched.
    const std::optional<QByteArray> bytes = PropertyList::toXml(to);
    if (!bytes)
        return false;
    UndoManager& undo = document.undoManager();
    // What loading does is this one step, not steps of its own.
    undo.disableUndoRegistration();
    const bool applied = document.loadDataFrom(*bytes);
    // Switched on again before the result is looked at, so a refused show does not leave the
    // document without undo.
    undo.enableUndoRegistration();
    if (!applied)
        return false;
    // The dictionaries are captured by value because the caller's are gone by the time undo runs.
    // Running it calls this function with the two exchanged, which registers the opposite step,
    // and so undo and redo keep feeding each other.
    undo.registerUndo(&document, [&document, to, from] { applyShowStep(document, from, to); });
    if (!undo.isUndoing())
        undo.setActionName(QMShowMaker::undoActionName());
    return true;
}

} // namespace

bool QMShowMaker::applyToDocument(QMDocument& document, const Dictionary& show)
{
    // The snapshot must be taken before loading, as it is both the state that undo returns to and
    // the source of the window settings copied into the show.
    const Dictionary before = document.encodedDictionary();
    Dictionary after = show;
    for (const char* key : { "WindowFrame", "TopHeight", "WorkspaceViewTopZoom", "WorkspaceViewLeftZoom" })
        if (before.contains(QString::fromLatin1(key)))
            after.insert(QString::fromLatin1(key), before.value(QString::fromLatin1(key)));
    return applyShowStep(document, after, before);
}
