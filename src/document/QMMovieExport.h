#pragma once
// Movie export: renders a range of the timeline frame by frame through the frame producer (the
// same engine call and scene drawing as playback and the command line's frame) and appends
// every frame to a new QuickTime movie. Progress goes to a panel whose cancel stops the export
// after the current frame; the movie is finished either way. A step of the writer that fails
// stops the export and is reported in the alert "Export To QuickTime Error".
#include "document/QMExportSettings.h"
#include "media/QMMovieWriter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AlertPresenter;
class QMDocument;
class QMOpenGLView;
class QMProgressPanel;
class QMTimeLineController;

enum class QMExportStatus {
    Finished,
    Cancelled, // stopped early; the movie holds the frames made so far
    CannotCreateFile, // the alert was shown, nothing was written
    NoGraphics, // no off-screen target of that size could be made; nothing was written
    WriteFailed, // a writer step failed: the alert was shown, the movie holds what was written
};

// Where an export's time went: seconds of the whole loop and of each stage, summed over the frames.
// Conversion and encoding run behind the drawing, so the stages may add up to more than the whole.
struct QMExportStageTimes {
    double total = 0;
    double draw = 0; // the engine and handing the drawing over to the renderer
    double readBack = 0; // waiting for the drawing and reading its pixels
    double handOver = 0; // waiting for room in the writer's queue
    double convert = 0;
    double encode = 0;
};

struct QMExportResult {
    QMExportStatus status = QMExportStatus::Finished;
    int firstFrame = 0;
    int lastFrame = -1;
    int framesWritten = 0;
    QString error; // the failed writer step and its reason
    QStringList soundMissing; // sound files that could not be read
    QString soundError; // why the movie is silent although it has a soundtrack
    QMExportStageTimes stages;
};

// Makes the writer of a movie file; none when the file cannot be created.
using QMMovieWriterFactory = std::function<std::unique_ptr<QMMovieWriter>(const QString& path)>;

class QMMovieExport {
public:
    // The main view is the document's scene view: its camera is the start for "main camera" and
    // it takes the export's aspect ratio; the export neither moves nor draws it.
    QMMovieExport(QMTimeLineController& timeline, QMOpenGLView& mainView, AlertPresenter* alerts = nullptr,
        QMProgressPanel* progress = nullptr);

    // Frames first to last: the settings' frames, else mark in to mark out - 1, or to the last
    // animated frame when that is 0 or less.
    static std::pair<int, int> exportRange(
        const QMTimeLineController& timeline, const QMExportSettings& settings);
    // "~" for the home folder, as the alert shows the path.
    static QString abbreviatedPath(const QString& path);
    // The alert's text when the movie file cannot be created, for the writer's `reason` ("it is
    // a folder", "Read-only file system", ...; empty when unknown).
    static QString cannotCreateMessage(const QString& path, const QString& reason);

    // The QuickTime writer unless another is given.
    void setWriterFactory(QMMovieWriterFactory factory) { m_writerFactory = std::move(factory); }

    QMExportResult exportQuickTimeMovie(const QString& path, const QMExportSettings& settings);
    // The progress panel's Cancel button.
    void cancelExportQuickTimeMovie() { m_cancelExportQuickTime = true; }
    bool cancelExportQuickTime() const { return m_cancelExportQuickTime; }

private:
    void addSoundtrack(const QString& path, const QMExportSettings& settings, QMExportResult& result);
    // `movieLeft`: the movie of the frames written so far was completed at the path.
    QMExportResult writeFailed(
        QMExportResult result, const QString& path, const QString& error, bool movieLeft);

    QMTimeLineController& m_timeline;
    QMOpenGLView& m_mainView;
    AlertPresenter* m_alerts;
    QMProgressPanel* m_progress;
    QMMovieWriterFactory m_writerFactory;
    bool m_cancelExportQuickTime = false;
};

// The export as the command line and other callers run it.
QMExportResult qmExportMovie(const QMExportSettings& settings, const QString& path,
    QMTimeLineController& timeline, QMOpenGLView& mainView, AlertPresenter* alerts = nullptr,
    QMProgressPanel* progress = nullptr);

// What a document's export renders, for the dialogue and the command line alike: the chosen
// settings, the document's export size where none was chosen, and the document's music.
QMExportSettings qmDocumentExportSettings(const QMDocument& document, QMExportSettings chosen);
