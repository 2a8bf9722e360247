/*
 * Builds the form of export options and keeps it in step with a QMExportDialogue, which holds the
 * state. A choice in a menu or field goes to the dialogue first; the controls are then filled
 * again from what the dialogue made of it, since one choice can change several others. When a
 * custom size is applied and yields a positive ratio, the aspect ratio handler hears of it. The
 * dialogue is held by reference and must outlive the widget. Call commitFields before reading the
 * dialogue's result, or a size still being typed may be missed.
 */
#include "ui/export/QMExportAccessory.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

QString resolutionTitle(int tag)
{
    // The custom entry gets a word instead of figures; any other tag is used directly as an index
    // into QMResolutions and must lie within it.
    if (tag == QMCustomResolutionTag)
        return QStringLiteral("Custom");
    return QStringLiteral("%1 × %2").arg(QMResolutions[size_t(tag)][0]).arg(QMResolutions[size_t(tag)][1]);
}

} // namespace

QMExportAccessory::QMExportAccessory(QMExportDialogue& dialogue, QWidget* parent)
    : QWidget(parent)
    , m_dialogue(dialogue)
{
    setAccessibleName(QStringLiteral("Export options"));
    auto* form = new QFormLayout(this);

    // A purpose sets format, size and quality at once; "Custom" when they are set by hand.
    m_presetMenu = new QComboBox(this);
    m_presetMenu->setAccessibleName(QStringLiteral("Purpose"));
    // "Custom" takes row 0 with the value -1, so preset i sits in row i + 1: preset 2 is row 3.
    // The tooltips below and the matchingPreset() + 1 used elsewhere rely on this shift.
    m_presetMenu->addItem(QStringLiteral("Custom"), -1);
    for (std::size_t i = 0; i < qmExportPresets().size(); ++i) {
        m_presetMenu->addItem(qmExportPresets()[i].name, int(i));
        m_presetMenu->setItemData(int(i) + 1, qmExportPresets()[i].description, Qt::ToolTipRole);
    }
    form->addRow(QStringLiteral("Purpose:"), m_presetMenu);

    m_exportFormatPopUpButton = new QComboBox(this);
    m_exportFormatPopUpButton->setAccessibleName(QStringLiteral("Format"));
    for (int tag = 0; tag < int(QMQTFormats.size()); ++tag)
        m_exportFormatPopUpButton->addItem(qmFormatName(tag), tag);
    form->addRow(QStringLiteral("Format:"), m_exportFormatPopUpButton);

    m_resolutionPopUpButton = new QComboBox(this);
    // Rows do not match tags, because tag 0 is left out and the custom tag is moved to the end.
    // The tag therefore travels as item data, and lookups go through findData.
    m_resolutionPopUpButton->setAccessibleName(QStringLiteral("Resolution"));
    // The video sizes after the original entries, "Custom" last.
    for (int tag = 1; tag <= QMLastResolutionTag; ++tag) {
        if (tag != QMCustomResolutionTag)
            m_resolutionPopUpButton->addItem(resolutionTitle(tag), tag);
    }
    m_resolutionPopUpButton->addItem(resolutionTitle(QMCustomResolutionTag), QMCustomResolutionTag);
    form->addRow(QStringLiteral("Resolution:"), m_resolutionPopUpButton);

    auto* sizeRow = new QHBoxLayout;
    m_resolutionCustomXTextField = new QLineEdit(this);
    m_resolutionCustomXTextField->setAccessibleName(QStringLiteral("Custom width"));
    m_resolutionCustomXTextField->setValidator(new QIntValidator(0, 99999, m_resolutionCustomXTextField));
    m_resolutionCustomYTextField = new QLineEdit(this);
    m_resolutionCustomYTextField->setAccessibleName(QStringLiteral("Custom height"));
    m_resolutionCustomYTextField->setValidator(new QIntValidator(0, 99999, m_resolutionCustomYTextField));
    sizeRow->addWidget(m_resolutionCustomXTextField);
    sizeRow->addWidget(new QLabel(QStringLiteral("×"), this));
    sizeRow->addWidget(m_resolutionCustomYTextField);
    form->addRow(QStringLiteral("Size:"), sizeRow);

    auto* viewRow = new QHBoxLayout;
    // The button ids are what the idClicked handler below receives: 0 stands for the default
    // camera, any other for the current view.
    m_pointOfViewMatrix = new QButtonGroup(this);
    auto* defaultCamera = new QRadioButton(QStringLiteral("Default camera"), this);
    auto* currentCamera = new QRadioButton(QStringLiteral("Current view"), this);
    defaultCamera->setAccessibleName(QStringLiteral("Start from the default camera"));
    currentCamera->setAccessibleName(QStringLiteral("Start from the current view"));
    m_pointOfViewMatrix->addButton(defaultCamera, 0);
    m_pointOfViewMatrix->addButton(currentCamera, 1);
    defaultCamera->setChecked(true);
    viewRow->addWidget(defaultCamera);
    viewRow->addWidget(currentCamera);
    form->addRow(QStringLiteral("Point of view:"), viewRow);

    m_photoSizeInfo = new QLabel(this);
    m_photoSizeInfo->setAccessibleName(QStringLiteral("Photo size"));
    m_photoSizeInfo->setWordWrap(true);
    form->addRow(m_photoSizeInfo);

    // Fill the controls before connecting them. Later calls are harmless too, because the menus
    // are connected through activated, which fires for the user's choices and not for
    // setCurrentIndex.
    showDialogue();

    connect(m_presetMenu, &QComboBox::activated, this, [this] {
        m_dialogue.choosePreset(m_presetMenu->currentData().toInt());
        showDialogue();
        // A purpose may bring another size, so it is applied here as well and the handler told,
        // just as after an edit of the size fields.
        const float ratio = m_dialogue.applyCustomSize();
        if (ratio > 0 && m_aspectRatio)
            m_aspectRatio(ratio);
    });
    connect(m_exportFormatPopUpButton, &QComboBox::activated, this, [this] {
        m_dialogue.setFormatTag(m_exportFormatPopUpButton->currentData().toInt());
        showDialogue();
    });
    connect(m_resolutionPopUpButton, &QComboBox::activated, this,
        [this] { exportQuickTimeOptionsHaveChanged(m_resolutionPopUpButton); });
    connect(m_resolutionCustomXTextField, &QLineEdit::editingFinished, this,
        [this] { exportQuickTimeOptionsHaveChanged(m_resolutionCustomXTextField); });
    connect(m_resolutionCustomYTextField, &QLineEdit::editingFinished, this,
        [this] { exportQuickTimeOptionsHaveChanged(m_resolutionCustomYTextField); });
    connect(m_pointOfViewMatrix, &QButtonGroup::idClicked, this, [this](int id) {
        m_dialogue.setCamera(id == 0 ? QMExportSettings::Camera::Default : QMExportSettings::Camera::Main);
    });
}

void QMExportAccessory::showDialogue()
{
    m_exportFormatPopUpButton->setCurrentIndex(m_exportFormatPopUpButton->findData(m_dialogue.formatTag()));
    // A tag without a row of its own shows the last row, which is "Custom"; this is why that entry
    // has to be added last.
    const int resolutionIndex = m_resolutionPopUpButton->findData(m_dialogue.resolutionTag());
    m_resolutionPopUpButton->setCurrentIndex(
        resolutionIndex >= 0 ? resolutionIndex : m_resolutionPopUpButton->count() - 1);
    m_resolutionCustomXTextField->setText(QString::number(m_dialogue.customWidth()));
    m_resolutionCustomYTextField->setText(QString::number(m_dialogue.customHeight()));
    const bool enabled = m_dialogue.customFieldsEnabled();
    m_resolutionCustomXTextField->setEnabled(enabled);
    m_resolutionCustomYTextField->setEnabled(enabled);
    m_photoSizeInfo->setText(m_dialogue.photoSizeInfo());
    // Shows the purpose that the present settings add up to, so changing one by hand can move this
    // menu away from the purpose picked earlier.
    m_presetMenu->setCurrentIndex(m_dialogue.matchingPreset() + 1);
}

void QMExportAccessory::exportQuickTimeOptionsHaveChanged(QObject* sender)
{
    // The menu's path ends here: the dialogue takes the tag, everything is shown anew, and if the
    // custom width is now selected the user can type over it at once.
    if (sender == m_resolutionPopUpButton) {
        m_dialogue.resolutionMenuDidChange(m_resolutionPopUpButton->currentData().toInt());
        showDialogue();
        if (m_dialogue.customWidthSelected()) {
            m_resolutionCustomXTextField->setFocus();
            m_resolutionCustomXTextField->selectAll();
        }
        return;
    }
    // The fields count for nothing while a fixed resolution is chosen, so their text must not
    // reach the dialogue.
    if (!m_dialogue.customFieldsEnabled())
        return;
    if (sender == m_resolutionCustomXTextField) {
        // The dialogue may settle on another width than the one typed, so the field is rewritten
        // with the width it kept. An empty field reads as 0.
        m_dialogue.customWidthDidChange(m_resolutionCustomXTextField->text().toInt());
        m_resolutionCustomXTextField->setText(QString::number(m_dialogue.customWidth()));
    }
    // Either field, once edited, makes the export size (the control with tag 1).
    m_dialogue.setCustomHeight(m_resolutionCustomYTextField->text().toInt());
    // A ratio of zero or less is not passed on, so the handler can count on a positive number.
    const float ratio = m_dialogue.applyCustomSize();
    if (ratio > 0 && m_aspectRatio)
        m_aspectRatio(ratio);
    m_presetMenu->setCurrentIndex(m_dialogue.matchingPreset() + 1);
}

// Takes over text for which editingFinished has not fired yet, for instance when the dialogue is
// accepted from the keyboard.
void QMExportAccessory::commitFields()
{
    if (!m_dialogue.customFieldsEnabled())
        return;
    // Naming the width field as sender carries both values: its branch takes the width, and the
    // height is read whichever field is named.
    exportQuickTimeOptionsHaveChanged(m_resolutionCustomXTextField);
}
