#pragma once
// The options under the export's save dialogue: format, resolution, the custom size fields and
// the point of view, with the photo-size line. The rules live in QMExportDialogue; this widget
// shows its state and hands it the user's choices.
#include "document/QMExportSettings.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;

class QMExportAccessory : public QWidget {
    Q_OBJECT
public:
    QMExportAccessory(QMExportDialogue& dialogue, QWidget* parent = nullptr);

    QComboBox* presetMenu() const { return m_presetMenu; }
    QComboBox* formatMenu() const { return m_exportFormatPopUpButton; }
    QComboBox* resolutionMenu() const { return m_resolutionPopUpButton; }
    QLineEdit* customWidthField() const { return m_resolutionCustomXTextField; }
    QLineEdit* customHeightField() const { return m_resolutionCustomYTextField; }
    QButtonGroup* pointOfView() const { return m_pointOfViewMatrix; }
    QLabel* photoSizeInfo() const { return m_photoSizeInfo; }

    // Told with width / height when the custom size becomes the export size.
    void setAspectRatioHandler(std::function<void(float)> handler) { m_aspectRatio = std::move(handler); }
    // Takes what the fields hold (a field still being edited included).
    void commitFields();

private:
    void showDialogue();
    void exportQuickTimeOptionsHaveChanged(QObject* sender);

    QMExportDialogue& m_dialogue;
    QComboBox* m_presetMenu;
    QComboBox* m_exportFormatPopUpButton;
    QComboBox* m_resolutionPopUpButton;
    QLineEdit* m_resolutionCustomXTextField;
    QLineEdit* m_resolutionCustomYTextField;
    QButtonGroup* m_pointOfViewMatrix;
    QLabel* m_photoSizeInfo;
    std::function<void(float)> m_aspectRatio;
};
