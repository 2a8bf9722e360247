#pragma once
// Movie export: renders a range of the timeline frame by frame through the same engine call and
// the same scene drawing as playback (the timeline's setPlayhead, then a QMOpenGLView drawing
// off-screen) and appends every frame to a new QuickTime movie. Progress goes to a panel whose
// cancel stops the export after the current frame; the movie is finished either way.
#include "document/QMExportSettings.h"

#include <QString>

class AlertPresenter;
class QMOpenGLView;
class QMProgressPanel;
class QMTimeLineController;

enum class QMExportStatus {
    Finished,
    Cancelled, // stopped early; the movie holds the frames made so far
    CannotCreateFile, // the alert was shown, nothing was written
    NoGraphics, // no off-screen target of that size could be made; nothing was written
};

struct QMExportResult {
    QMExportStatus status = QMExportStatus::Finished;
    int firstFrame = 0;
    int lastFrame = -1;
    int framesWritten = 0;
};

class QMMovieExport {
public:
    // The main view is the document's scene view that the timeline animates.
    QMMovieExport(QMTimeLineController& timeline, QMOpenGLView& mainView, AlertPresenter* alerts = nullptr,
        QMProgressPanel* progress = nullptr);

    // Frames first to last: the settings' frames, else mark in to mark out - 1, or to the last
    // animated frame when that is 0 or less.
    static std::pair<int, int> exportRange(
        const QMTimeLineController& timeline, const QMExportSettings& settings);
    // "~" for the home folder, as the alert shows the path.
    static QString abbreviatedPath(const QString& path);

    QMExportResult exportQuickTimeMovie(const QString& path, const QMExportSettings& settings);
    // The progress panel's Cancel button.
    void cancelExportQuickTimeMovie() { m_cancelExportQuickTime = true; }
    bool cancelExportQuickTime() const { return m_cancelExportQuickTime; }

private:
    QMTimeLineController& m_timeline;
    QMOpenGLView& m_mainView;
    AlertPresenter* m_alerts;
    QMProgressPanel* m_progress;
    bool m_cancelExportQuickTime = false;
};

// The export as the command line and other callers run it.
QMExportResult qmExportMovie(const QMExportSettings& settings, const QString& path,
    QMTimeLineController& timeline, QMOpenGLView& mainView, AlertPresenter* alerts = nullptr,
    QMProgressPanel* progress = nullptr);
