#pragma once
// "Export Movie…": the save dialogue with the export options beneath it and the file-name check,
// then the export loop with its modal progress panel and Cancel. The document keeps the chosen
// size; the scene view shows its aspect ratio.
#include "document/QMExportSettings.h"
#include "document/QMMovieExport.h"

#include <QFileDialog>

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
    QMExportFileDialog(QMExportDialogue& dialogue, AlertPresenter& alerts, QWidget* parent = nullptr);
    QMExportAccessory* accessory() const { return m_accessory; }
    void accept() override;

private:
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

    // Lets a test or tool drive the dialogue before it runs.
    void setDialogueHook(std::function<void(QMExportFileDialog&)> hook) { m_hook = std::move(hook); }

private:
    QMDocument& m_document;
    QMOpenGLView& m_mainView;
    AlertPresenter& m_alerts;
    QMProgressPanel& m_progress;
    std::function<void(QMExportFileDialog&)> m_hook;
};
