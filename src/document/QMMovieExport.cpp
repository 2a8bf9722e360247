/*
 * Renders a range of timeline frames into a movie file and then adds the soundtrack to the closed
 * file. exportQuickTimeMovie sizes a frame producer, makes a writer, opens the video track, runs
 * the frame loop and closes the writer, in that order. The loop keeps the drawing one frame ahead
 * of the reading. Once a writer exists, an error is kept as text instead of returning at once, so
 * the writer is closed on each path before writeFailed reports it. The cancel flag is shared by
 * the panel, outside callers and the loop.
 */
#include "document/QMMovieExport.h"

#include "document/QMDocument.h"
#include "document/QMFrameProducer.h"
#include "foundation/AlertPresenter.h"
#include "media/QMAudioTrack.h"
#include "media/QMImage.h"
#include "media/QMMovieJoin.h"
#include "media/QMQuickTimeCoder.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMProgressPanel.h"
#include "timeline/QMTimeLineController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <chrono>

QMMovieExport::QMMovieExport(
    QMTimeLineController& timeline, QMOpenGLView& mainView, AlertPresenter* alerts, QMProgressPanel* progress)
    : m_timeline(timeline)
    , m_mainView(mainView)
    , m_alerts(alerts)
    , m_progress(progress)
{
}

std::pair<int, int> QMMovieExport::exportRange(
    const QMTimeLineController& timeline, const QMExportSettings& settings)
{
    const int first = timeline.markIn();
    // Mark out is exclusive: marks 0 and 100 give frames 0 to 99. A mark out of 1 gives 0 here and
    // so falls back to the last animated frame.
    int last = timeline.markOut() - 1;
    if (last <= 0)
        last = timeline.lastAnimatedFrame();
    // Each end is overridden on its own: a chosen first frame of 50 with marks 0 and 100 gives 50
    // to 99.
    return { settings.firstFrame.value_or(first), settings.lastFrame.value_or(last) };
}

QString QMMovieExport::abbreviatedPath(const QString& path)
{
    const QString home = QDir::homePath();
    // The slash in the comparison keeps "/home/u2/x.mov" from being shortened for the home
    // "/home/u". A home of "/" is skipped, or the root itself would be shown as "~".
    if (!home.isEmpty() && home != QLatin1String("/")
        && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString QMMovieExport::cannotCreateMessage(const QString& path, const QString& reason)
{
    const QString shown = abbreviatedPath(path);
    const QString folder = abbreviatedPath(QFileInfo(path).absolutePath());
    const QFileInfo folderInfo(QFileInfo(path).absolutePath());
    // The advice on names only where the names can be the cause: the folder is missing.
    if (!reason.isEmpty() && folderInfo.isDir()) {
        if (QFileInfo(path).isDir())
            return QStringLiteral("Can't create file '%1': it is a folder. Choose a file name inside it.")
                .arg(shown);
        // All three texts go in with one arg call, so a "%1" inside a path or reason is not taken
        // for a placeholder.
        return QStringLiteral("Can't create file '%1': the folder '%2' does not take new files (%3).")
            .arg(shown, folder, reason);
    }
    return QStringLiteral("Can't create file '%1'. Check file and folder names for any non "
                          "standard characters, and don't use filenames longer than 31 "
                          "characters including extension.")
        .arg(shown);
}

// Takes the result by value and hands back a copy marked as failed, keeping its frame counts and
// stage times. The status and error are set even when there is no alert presenter.
QMExportResult QMMovieExport::writeFailed(
    QMExportResult result, const QString& path, const QString& error, bool movieLeft)
{
    result.status = QMExportStatus::WriteFailed;
    result.error = error;
    if (m_alerts) {
        // The movie so far is there only when its end could still be written.
        const QString after = movieLeft && result.framesWritten > 0
            ? QStringLiteral("The movie holds the %1 frames written before.").arg(result.framesWritten)
            : QStringLiteral("No movie was left there; a file it held before is unchanged.");
        m_alerts->showAlert(QStringLiteral("Export To QuickTime Error"),
            QStringLiteral("Can't write file '%1': %2. %3").arg(abbreviatedPath(path), error, after),
            { QStringLiteral("Cancel") });
    }
    return result;
}

QMExportResult QMMovieExport::exportQuickTimeMovie(const QString& path, const QMExportSettings& settings)
{
    QMExportResult result;
    const QSize size = settings.renderedSize();
    m_mainView.setExportMovieAspectRatio(float(size.width()) / float(size.height()));

    // Frames come from a view of the producer's own, never shown, drawing into its own frame
    // buffer of the export size.
    QMFrameProducer producer(m_timeline, m_mainView.globals(), m_mainView.glServices());
    // Done before the writer is made, so a size the graphics cannot provide ends the export
    // without touching the file.
    if (!producer.setSize(size)) {
        result.status = QMExportStatus::NoGraphics;
        return result;
    }

    // Named values, not structured bindings: lambdas below capture them.
    const std::pair<int, int> range = exportRange(m_timeline, settings);
    const int first = range.first;
    const int last = range.second;
    std::unique_ptr<QMMovieWriter> writer;
    QString whyNot;
    // A factory replaces the QuickTime coder entirely: its writer gets no piece comment, and if it
    // returns none, whyNot stays empty and the alert uses the general advice.
    if (m_writerFactory) {
        writer = m_writerFactory(path);
    } else if (auto coder = QMQuickTimeCoder::initForFile(path,
                   settings.isWebFormat() ? QMQuickTimeCoder::Container::WebMpeg4
                                          : QMQuickTimeCoder::Container::QuickTime,
                   &whyNot)) {
        // Pieces rendered apart say which frames they hold, for joining.
        coder->setComment(qmPieceFramesComment(first, last));
        writer = std::move(coder);
    }
    if (!writer) {
        if (m_alerts)
            m_alerts->showAlert(QStringLiteral("Export To QuickTime Error"),
                cannotCreateMessage(path, whyNot), { QStringLiteral("Cancel") });
        result.status = QMExportStatus::CannotCreateFile;
        return result;
    }
    // A camera track animates from the export's camera.
    if (settings.camera == QMExportSettings::Camera::Main)
        producer.setStartCamera(m_mainView.camera());

    result.firstFrame = first;
    result.lastFrame = last;
    // A range that ends before it starts counts as 0 frames: nothing is drawn, the writer is still
    // opened and closed, and the status comes out as Finished.
    const int count = std::max(0, last - first + 1);

    // Doubles as the stop signal: the loop runs only while this is empty, so a track that could
    // not be created skips the drawing but still reaches the closing calls below.
    QString failure;
    if (writer->createVideoTrackWithFrameSize(float(size.width()), float(size.height()),
            settings.framesPerSecond(), settings.codecType(), std::int32_t(settings.effectiveQuality()))
        != 0)
        failure = writer->lastError();

    if (m_progress)
        m_progress->begin(QStringLiteral("Export QuickTime Movie"));
    // Cleared at the start of the run, so a cancel left over from an earlier export does not stop
    // this one.
    m_cancelExportQuickTime = false;
    QMImage frame; // reused: bottom row first, as the writer takes captures
    // The renderer draws the next frame while this one is read back and handed to the writer,
    // which converts and encodes behind the loop; progress and Cancel go by the frames handed on.
    using Clock = std::chrono::steady_clock;
    const auto seconds
        = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    const Clock::time_point loopStarted = Clock::now();
    int nextToDraw = first;
    QElapsedTimer clock;
    clock.start();
    qint64 lastDetail = 0;
    // Draws one frame and moves on; past the end of the range it does nothing and reports success,
    // which lets the loop read the final frame.
    auto drawNext = [&] {
        if (nextToDraw > last)
            return true;
        const Clock::time_point started = Clock::now();
        const bool drawn = producer.drawFrame(nextToDraw);
        result.stages.draw += seconds(started);
        if (!drawn) {
            failure = QStringLiteral("frame %1 could not be drawn").arg(nextToDraw);
            return false;
        }
        ++nextToDraw;
        return true;
    };
    // Primes the one-frame lead. For frames 10 to 12, 10 is drawn here; the loop then draws 11 and
    // reads 10, draws 12 and reads 11, and lastly reads 12 with nothing left to draw.
    if (failure.isEmpty())
        drawNext();
    for (int f = first, n = 1; failure.isEmpty() && f <= last && !m_cancelExportQuickTime; ++f, ++n) {
        if (!drawNext())
            break;
        if (m_progress) {
            // n counts from 1 whatever the first frame is, so the panel sees 1 of 3 for frame 10
            // of 10 to 12.
            m_progress->progress(n, count);
            // The line says the frame and the time left, a few times a second.
            if (n == 1 || n == count || clock.elapsed() - lastDetail >= 250) {
                lastDetail = clock.elapsed();
                m_progress->detail(qmExportProgressText(n, count, lastDetail));
            }
        }
        Clock::time_point started = Clock::now();
        const bool read = producer.readFrame(frame);
        result.stages.readBack += seconds(started);
        if (!read) {
            failure = QStringLiteral("frame %1 could not be drawn").arg(f);
            break;
        }
        started = Clock::now();
        const int added = writer->addVideoFrameUsingImage(frame);
        result.stages.handOver += seconds(started);
        if (added != 0) {
            failure = writer->lastError();
            break;
        }
        ++result.framesWritten;
        // Looked at after the frame was handed over, so the current frame stays in the movie and
        // the loop ends at its next test.
        if (m_progress && m_progress->cancelled())
            m_cancelExportQuickTime = true;
    }
    if (m_progress)
        m_progress->end();

    // Finished either way, so the frames written so far stay playable.
    const int closedTrack = writer->closeVideoTrack();
    const int closedMovie = writer->closeMovie();
    const QMMovieWriterStageTimes writerStages = writer->stageTimes();
    result.stages.convert = writerStages.convert;
    result.stages.encode = writerStages.encode;
    // Taken after both closing calls, so the total includes the time they need and not just the
    // drawing loop.
    result.stages.total = seconds(loopStarted);
    // An earlier failure keeps its own text; an error while closing is reported only when nothing
    // went wrong before it.
    if (failure.isEmpty() && (closedTrack != 0 || closedMovie != 0))
        failure = writer->lastError();
    // A writer working behind the loop may have taken frames that a later failure kept out.
    if (const std::int64_t stored = writer->framesInMovie(); stored >= 0)
        result.framesWritten = static_cast<int>(std::min<std::int64_t>(stored, result.framesWritten));
    // The writer is destroyed before the sound step gets the same path, so the two do not hold the
    // file at once.
    writer.reset();
    if (!failure.isEmpty())
        return writeFailed(result, path, failure, closedMovie == 0);

    // A cancelled export gets its sound too, for the frames it has; a movie with no frames is
    // skipped.
    if (!settings.soundtrack.isEmpty() && result.framesWritten > 0)
        addSoundtrack(path, settings, result);

    // Judged by frames, not by the flag: a cancel that arrives during the last frame still counts
    // as Finished.
    result.status = result.framesWritten < count ? QMExportStatus::Cancelled : QMExportStatus::Finished;
    return result;
}

// Works on the finished file and leaves the status alone: sound trouble is recorded in
// soundMissing and soundError. The length passed on is the number of frames written, so a movie
// cut short gets sound for that part only.
void QMMovieExport::addSoundtrack(
    const QString& path, const QMExportSettings& settings, QMExportResult& result)
{
    const QMAudioMuxResult sound = qmAddSoundtrack(path,
        { settings.soundtrack, result.firstFrame, result.framesWritten, settings.framesPerSecond(),
            settings.isDV() });
    result.soundMissing = sound.missing;
    result.soundError = sound.error;
    // One message: the movie is whole either way, silent or without the files listed.
    if (!m_alerts || (sound.ok && sound.missing.isEmpty()))
        return;
    QStringList names;
    for (const QString& file : sound.missing)
        names << QLatin1Char('\'') + abbreviatedPath(file) + QLatin1Char('\'');
    QString message;
    if (!names.isEmpty())
        message
            = QStringLiteral("The sound file %1 could not be read.").arg(names.join(QStringLiteral(", ")));
    // The second sentence starts with a space to follow the first. When no file is listed there is
    // no first sentence, and trimmed below removes that space.
    message += QLatin1Char(' ')
        + (sound.ok ? QStringLiteral("The movie plays the other sound files.")
                    : QStringLiteral("The movie is silent (%1).").arg(sound.error));
    m_alerts->showAlert(QStringLiteral("Soundtrack Missing"), message.trimmed(), { QStringLiteral("OK") });
}

// The exporter lives only for this call, so callers that need to cancel do so through the progress
// panel.
QMExportResult qmExportMovie(const QMExportSettings& settings, const QString& path,
    QMTimeLineController& timeline, QMOpenGLView& mainView, AlertPresenter* alerts, QMProgressPanel* progress)
{
    QMMovieExport exporter(timeline, mainView, alerts, progress);
    return exporter.exportQuickTimeMovie(path, settings);
}

QMExportSettings qmDocumentExportSettings(const QMDocument& document, QMExportSettings chosen)
{
    // An invalid or empty size means none was chosen. The soundtrack, by contrast, is replaced in
    // any case, so one set by the caller does not survive.
    if (!chosen.size.isValid() || chosen.size.isEmpty())
        chosen.size = document.movieExportSize().toSize();
    chosen.soundtrack = document.resolvedSoundtrack();
    return chosen;
}
