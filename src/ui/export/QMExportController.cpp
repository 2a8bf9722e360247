#include "ui/export/QMExportController.h"

#include "document/QMDocument.h"
#include "foundation/Settings.h"
#include "rendering/QMOpenGLView.h"
#include "ui/export/QMExportAccessory.h"

#include <QGridLayout>
#include <QStandardPaths>

QMExportFileDialog::QMExportFileDialog(QMExportDialogue& dialogue, AlertPresenter& alerts, QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Export QuickTime Movie"))
    , m_alerts(alerts)
{
    // Qt's own dialogue, which can hold the options beneath the file list.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(QStringLiteral("QuickTime Movie (*.mov)"));
    setDefaultSuffix(QStringLiteral("mov"));
    setDirectory(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    selectFile(QString());
    setAccessibleName(QStringLiteral("Export QuickTime Movie"));
    m_accessory = new QMExportAccessory(dialogue, this);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_accessory, grid->rowCount(), 0, 1, grid->columnCount());
}

void QMExportFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return QFileDialog::accept();
    QString path = files.first();
    // The name as it will be written, suffix included.
    if (!path.endsWith(QStringLiteral(".mov"), Qt::CaseInsensitive) && !QFileInfo(path).isDir())
        path += QStringLiteral(".mov");
    if (!QFileInfo(path).isDir() && !QMExportDialogue::isValidFilename(path, &m_alerts))
        return;
    m_accessory->commitFields();
    QFileDialog::accept();
}

QMExportController::QMExportController(
    QMDocument& document, QMOpenGLView& mainView, AlertPresenter& alerts, QMProgressPanel& progress)
    : m_document(document)
    , m_mainView(mainView)
    , m_alerts(alerts)
    , m_progress(progress)
{
}

std::optional<QMExportResult> QMExportController::exportQuickTimeMovie(QWidget* parent)
{
    QMTimeLineController& timeline = m_document.timeLineController();
    QMExportDialogue dialogue(
        m_document.movieExportSize(), timeline.textureSize(), Settings::standardSettings());
    QMExportFileDialog panel(dialogue, m_alerts, parent);
    panel.accessory()->setAspectRatioHandler([this](float ratio) {
        m_mainView.setExportMovieAspectRatio(ratio);
        m_mainView.setNeedsDisplay(true);
    });
    if (m_hook)
        m_hook(panel);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    QString path = panel.selectedFiles().first();
    if (!path.endsWith(QStringLiteral(".mov"), Qt::CaseInsensitive))
        path += QStringLiteral(".mov");
    return exportToPath(path, dialogue);
}

QMExportResult QMExportController::exportToPath(const QString& path, QMExportDialogue& dialogue)
{
    // The same settings as the command line's render: the document's music comes along.
    const QMExportSettings settings = qmDocumentExportSettings(m_document, dialogue.exportSettings());
    dialogue.rememberChoices(Settings::standardSettings());
    m_document.setMovieExportSize(dialogue.movieExportSize());
    return qmExportMovie(settings, path, m_document.timeLineController(), m_mainView, &m_alerts, &m_progress);
}
