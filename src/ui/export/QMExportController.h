#pragma once
// "Export Movie…": the save dialogue with the export options beneath it and the file-name check,
// then the export loop with its modal progress panel and Cancel. The document keeps the chosen
// size; the scene view shows its aspect ratio.
#include "document/QMExportSettings.h"
#include "document/QMMovieExport.h"

#include <QFileDialog>
#include <QUrl>

#include <functional>

class AlertPresenter;
class QMDocument;
class QMExportAccessory;
class QMOpenGLView;
class QMProgressPanel;

// The save panel: refuses names longer than 31 characters with the alert and stays open.
class QMExportFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // projectName: the name the dialogue proposes, with the format's ending.
    QMExportFileDialog(QMExportDialogue& dialogue, AlertPresenter& alerts, QWidget* parent = nullptr,
        const QString& projectName = {});
    // The chosen file with the ending of the chosen format ("mp4" for the web, else "mov").
    QString chosenPath() const;
    QMExportAccessory* accessory() const { return m_accessory; }
    void accept() override;

private:
    QMExportDialogue& m_dialogue;
    AlertPresenter& m_alerts;
    QMExportAccessory* m_accessory;
};

class QMExportController {
public:
    QMExportController(
        QMDocument& document, QMOpenGLView& mainView, AlertPresenter& alerts, QMProgressPanel& progress);

    // The whole command; the result of the export, or none when the user cancelled the dialogue.
    std::optional<QMExportResult> exportQuickTimeMovie(QWidget* parent);
    // After the dialogue: the export of the chosen file (tests and tools call it directly).
    QMExportResult exportToPath(const QString& path, QMExportDialogue& dialogue);

    // How "Show in Folder" and "Play" of the closing message open the folder and the movie (the
    // desktop's programs unless a test gives another).
    void setOpener(std::function<bool(const QUrl&)> open) { m_open = std::move(open); }

    // Lets a test or tool drive the dialogue before it runs.
    void setDialogueHook(std::function<void(QMExportFileDialog&)> hook) { m_hook = std::move(hook); }

private:
    QMDocument& m_document;
    QMOpenGLView& m_mainView;
    AlertPresenter& m_alerts;
    QMProgressPanel& m_progress;
    std::function<void(QMExportFileDialog&)> m_hook;
    std::function<bool(const QUrl&)> m_open;
    int m_fps = 25;

    // The closing message: the movie's name and length, "Show in Folder" and "Play".
    void announceFinished(const QString& path, const QMExportResult& result);
};
