#include "document/QMMovieExport.h"

#include "foundation/AlertPresenter.h"
#include "media/QMImage.h"
#include "media/QMQuickTimeCoder.h"
#include "rendering/GLOffscreenTarget.h"
#include "rendering/GLServices.h"
#include "rendering/QMOpenGLView.h"
#include "rendering/QMProgressPanel.h"
#include "timeline/QMTimeLineController.h"

#include <QDir>
#include <algorithm>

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
    int last = timeline.markOut() - 1;
    if (last <= 0)
        last = timeline.lastAnimatedFrame();
    return { settings.firstFrame.value_or(first), settings.lastFrame.value_or(last) };
}

QString QMMovieExport::abbreviatedPath(const QString& path)
{
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QLatin1String("/")
        && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QMExportResult QMMovieExport::exportQuickTimeMovie(const QString& path, const QMExportSettings& settings)
{
    QMExportResult result;
    const int rememberedPlayhead = m_timeline.playhead();
    const QSize size = settings.renderedSize();
    m_mainView.setExportMovieAspectRatio(float(size.width()) / float(size.height()));

    // The export view: never shown, drawing into its own frame buffer of the export size.
    QMOpenGLView exportView(m_mainView.globals(), m_mainView.glServices());
    exportView.setBounds(QSizeF(size));
    exportView.setDrawCoordSystem(false);
    exportView.setDrawAspectRatioIndicators(false);
    GLServices* services
        = m_mainView.glServices() ? m_mainView.glServices() : m_mainView.globals().glServices.get();
    GLOffscreenTarget* target = services && services->ensureCurrent()
        ? exportView.offscreenTarget(size.width(), size.height())
        : nullptr;
    if (!target) {
        result.status = QMExportStatus::NoGraphics;
        return result;
    }

    std::unique_ptr<QMQuickTimeCoder> coder = QMQuickTimeCoder::initForFile(path);
    if (!coder) {
        if (m_alerts)
            m_alerts->showAlert(QStringLiteral("Export To QuickTime Error"),
                QStringLiteral("Can't create file '%1'. Check file and folder names for any non "
                               "standard characters, and don't use filenames longer than 31 "
                               "characters including extension.")
                    .arg(abbreviatedPath(path)),
                { QStringLiteral("Cancel") });
        result.status = QMExportStatus::CannotCreateFile;
        return result;
    }
    if (settings.camera == QMExportSettings::Camera::Main)
        exportView.setCamera(m_mainView.camera());

    coder->createVideoTrackWithFrameSize(float(size.width()), float(size.height()),
        settings.framesPerSecond(), settings.codecType(), QMQuickTimeCoder::kCodecMaxQuality);

    const auto [first, last] = exportRange(m_timeline, settings);
    result.firstFrame = first;
    result.lastFrame = last;
    const int count = std::max(0, last - first + 1);

    if (m_progress)
        m_progress->begin(QStringLiteral("Export QuickTime Movie"));
    m_cancelExportQuickTime = false;
    m_mainView.setDrawDisabled(true);
    const QMCameraType savedCamera = m_mainView.camera();
    // A camera track animates from the export's camera.
    m_mainView.setCamera(exportView.camera());

    QMImage frame; // reused: bottom row first, as the coder takes captures
    frame.width = size.width();
    frame.height = size.height();
    frame.hasAlpha = true;
    for (int f = first, n = 1; f <= last && !m_cancelExportQuickTime; ++f, ++n) {
        if (m_progress)
            m_progress->progress(n, count);
        m_timeline.setPlayhead(f);

        exportView.setCamera(m_mainView.camera());
        for (int light = 1; light <= 4; ++light)
            exportView.setLight(m_mainView.lightAtIndex(light), light);
        exportView.setOpenGLObjectsArrays(m_mainView.openGLObjectsArrays());

        services->ensureCurrent();
        target->bind();
        exportView.drawRect();
        if (target->readRGBA(frame.pixels))
            coder->addVideoFrameUsingImage(frame);
        ++result.framesWritten;

        if (m_progress && m_progress->cancelled())
            m_cancelExportQuickTime = true;
    }
    target->unbind();

    m_mainView.setCamera(savedCamera);
    m_mainView.setDrawDisabled(false);
    if (m_progress)
        m_progress->end();
    coder->closeVideoTrack();
    coder->closeMovie();
    coder.reset();
    m_timeline.setPlayhead(rememberedPlayhead);

    result.status = result.framesWritten < count ? QMExportStatus::Cancelled : QMExportStatus::Finished;
    return result;
}

QMExportResult qmExportMovie(const QMExportSettings& settings, const QString& path,
    QMTimeLineController& timeline, QMOpenGLView& mainView, AlertPresenter* alerts, QMProgressPanel* progress)
{
    QMMovieExport exporter(timeline, mainView, alerts, progress);
    return exporter.exportQuickTimeMovie(path, settings);
}
