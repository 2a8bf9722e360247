/*
 * Runs the export command from the save dialogue to the closing message. exportQuickTimeMovie puts
 * a QMExportDialogue on the stack, which the file dialogue and its accessory edit by reference;
 * once the panel is accepted, exportToPath turns it into settings, remembers them and starts the
 * export. The file dialogue keeps the name's ending in step with the chosen format and checks the
 * name before it closes. announceFinished relies on the frame rate exportToPath stored, so it has
 * to come after it.
 */
#include "ui/export/QMExportController.h"

#include "document/QMDocument.h"
#include "foundation/AlertPresenter.h"
#include "foundation/Settings.h"
#include "rendering/QMOpenGLView.h"
#include "ui/export/QMExportAccessory.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QStandardPaths>

namespace {

// The format's ending ("mov", or "mp4" for the web).
QString suffixForFormat(int formatTag)
{
    // The ending is worked out by QMExportSettings alone; a temporary one with just the format set
    // is enough to ask it.
    QMExportSettings settings;
    settings.formatTag = formatTag;
    return settings.fileSuffix();
}

// The path with the format's ending: another movie ending is replaced, none is added.
QString withSuffix(QString path, const QString& suffix)
{
    // Case is ignored, and other endings count as part of the name: with "mp4" wanted, "Tour.MOV"
    // becomes "Tour.mp4", while "Tour.v2" becomes "Tour.v2.mp4". The extra 1 removes the dot.
    const QString ending = QFileInfo(path).suffix().toLower();
    if (ending == QLatin1String("mov") || ending == QLatin1String("mp4"))
        path.chop(ending.size() + 1);
    return path + QLatin1Char('.') + suffix;
}

} // namespace

QMExportFileDialog::QMExportFileDialog(
    QMExportDialogue& dialogue, AlertPresenter& alerts, QWidget* parent, const QString& projectName)
    : QFileDialog(parent, QStringLiteral("Export QuickTime Movie"))
    , m_dialogue(dialogue)
    , m_alerts(alerts)
{
    // Qt's own dialogue, which can hold the options beneath the file list.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(QStringLiteral("Movies (*.mov *.mp4)"));
    const QString suffix = suffixForFormat(dialogue.formatTag());
    setDefaultSuffix(suffix);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    setDirectory(QFileInfo(movies).isDir() ? movies : QDir::homePath());
    // The project's name, with the ending of the format chosen.
    selectFile(projectName.isEmpty() ? QString() : projectName + QLatin1Char('.') + suffix);
    setAccessibleName(QStringLiteral("Export QuickTime Movie"));
    // The options go into a new last row across all columns of the dialogue's own grid. That
    // layout exists because the native dialogue was turned off above.
    m_accessory = new QMExportAccessory(dialogue, this);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_accessory, grid->rowCount(), 0, 1, grid->columnCount());
    // Another format changes the ending of the name being typed.
    connect(m_accessory->formatMenu(), &QComboBox::currentIndexChanged, this, [this] {
        // The ending is read from the menu, as currentIndexChanged comes before the activated
        // signal that updates the dialogue state. Unlike activated, it also fires when a purpose
        // changes the format through showDialogue.
        const QString ending = suffixForFormat(m_accessory->formatMenu()->currentData().toInt());
        setDefaultSuffix(ending);
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name && !name->text().isEmpty())
            name->setText(withSuffix(name->text(), ending));
    });
}

// The path the movie will be written to. A folder is returned as it is, without an ending, and no
// selection gives an empty string.
QString QMExportFileDialog::chosenPath() const
{
    const QStringList files = selectedFiles();
    if (files.isEmpty() || QFileInfo(files.first()).isDir())
        return files.value(0);
    return withSuffix(files.first(), suffixForFormat(m_dialogue.formatTag()));
}

void QMExportFileDialog::accept()
{
    // With nothing selected, or with a folder, the name check is skipped and Qt's own accept
    // decides what happens.
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return QFileDialog::accept();
    // The name as it will be written, suffix included.
    const QString path = chosenPath();
    // Returning without calling the base class keeps the panel open, so the user can correct the
    // name after the alert.
    if (!QFileInfo(path).isDir() && !QMExportDialogue::isValidFilename(path, &m_alerts))
        return;
    // Must precede the base accept, which can end exec(): the caller then builds the export
    // settings from the dialogue state, and a size still being typed has to be in it.
    m_accessory->commitFields();
    QFileDialog::accept();
}

QMExportController::QMExportController(
    QMDocument& document, QMOpenGLView& mainView, AlertPresenter& alerts, QMProgressPanel& progress)
    : m_document(document)
    , m_mainView(mainView)
    , m_alerts(alerts)
    , m_progress(progress)
    , m_open([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

std::optional<QMExportResult> QMExportController::exportQuickTimeMovie(QWidget* parent)
{
    QMTimeLineController& timeline = m_document.timeLineController();
    // Declared before the panel, which keeps a reference to it, so it is destroyed after the
    // panel.
    QMExportDialogue dialogue(
        m_document.movieExportSize(), timeline.textureSize(), Settings::standardSettings());
    // completeBaseName drops just the last ending, so a document called "Tour.v2.abc" proposes
    // "Tour.v2".
    const QString project = m_document.fileName().isEmpty()
        ? QStringLiteral("Untitled")
        : QFileInfo(m_document.fileName()).completeBaseName();
    QMExportFileDialog panel(dialogue, m_alerts, parent, project);
    // Lets the scene view take on the new shape while the panel is still open.
    panel.accessory()->setAspectRatioHandler([this](float ratio) {
        m_mainView.setExportMovieAspectRatio(ratio);
        m_mainView.setNeedsDisplay(true);
    });
    if (m_hook)
        m_hook(panel);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = panel.chosenPath();
    const QMExportResult result = exportToPath(path, dialogue);
    if (result.status == QMExportStatus::Finished)
        announceFinished(path, result);
    return result;
}

void QMExportController::announceFinished(const QString& path, const QMExportResult& result)
{
    // Rounds to the nearest second: 1890 frames at 25 per second give (1890 + 12) / 25 = 76, shown
    // as 1:16. The lower bound of 1 prevents a division by zero.
    const int seconds = (result.framesWritten + m_fps / 2) / std::max(1, m_fps);
    Alert alert;
    alert.title = QStringLiteral("Export Finished");
    alert.message = QStringLiteral("“%1” is ready: %2 frames, %3:%4.")
                        .arg(QFileInfo(path).fileName())
                        .arg(result.framesWritten)
                        .arg(seconds / 60)
                        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // The order matters, since the answer is compared with these positions: 1 is the folder, 2 the
    // movie.
    alert.buttons = { QStringLiteral("OK"), QStringLiteral("Show in Folder"), QStringLiteral("Play") };
    alert.style = Alert::Style::Informational;
    alert.escapeButton = 0; // Escape opens nothing
    const int answer = m_alerts.runAlert(alert);
    // The desktop's file manager shows the folder; the movie plays in the desktop's player.
    if (answer == 1)
        m_open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    else if (answer == 2)
        m_open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QMExportResult QMExportController::exportToPath(const QString& path, QMExportDialogue& dialogue)
{
    // The same settings as the command line's render: the document's music comes along.
    const QMExportSettings settings = qmDocumentExportSettings(m_document, dialogue.exportSettings());
    // Choices, frame rate and document size are stored before the export begins, so they are kept
    // even if it fails or is cancelled.
    dialogue.rememberChoices(Settings::standardSettings());
    QMExportDialogue::rememberSettings(settings, Settings::standardSettings());
    m_fps = settings.framesPerSecond();
    m_document.setMovieExportSize(dialogue.movieExportSize());
    return qmExportMovie(settings, path, m_document.timeLineController(), m_mainView, &m_alerts, &m_progress);
}
