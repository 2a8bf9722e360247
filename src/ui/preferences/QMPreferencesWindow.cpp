/*
 * Builds the controls once and then carries values both ways between them and QMPreferences. An
 * edit travels from a control's signal to a setter of the model, then to preferencesChanged() with
 * that control's tag, which stores it. In the other direction refresh() copies the model's state
 * into the controls. Both directions touch the same controls, so m_refreshing silences the
 * handlers while a refresh runs. The colour is the exception: it is edited in a dialog of its own
 * and only displayed on the button.
 */
#include "ui/preferences/QMPreferencesWindow.h"

#include "ui/controls/QMShownText.h"
#include "ui/platform/QMScreenFit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

QString QMPreferencesWindow::switchTitle(QMPreferences::Tag tag)
{
    switch (tag) {
    case QMPreferences::UpdateAlbumsTag:
        return tr("Update photo-library albums automatically");
    case QMPreferences::LoadPluginsTag:
        return tr("Load behavior plug-ins at start-up");
    case QMPreferences::AspectRatioTag:
        return tr("Show the export aspect ratio in the main view");
    case QMPreferences::AutoUpgradeCheckTag:
        return tr("Check for a new version at start-up");
    case QMPreferences::CoreVideoTag:
        return tr("Play movies straight into textures");
    case QMPreferences::SystemLimitationsTag:
        return tr("Show the system limitations at start-up");
    // The colour, frame rate and photo size tags belong to no switch and give an empty title.
    default:
        return {};
    }
}

QMPreferencesWindow::QMPreferencesWindow(QMPreferences& preferences, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_preferences(preferences)
{
    setWindowTitle(tr("Preferences"));
    setAccessibleName(tr("Preferences"));
    qmCloseWithEscape(*this);

    auto* general = new QGroupBox(tr("General"), this);
    general->setAccessibleName(general->title());
    auto* generalLayout = new QVBoxLayout(general);
    auto* display = new QGroupBox(tr("Display"), this);
    display->setAccessibleName(display->title());
    auto* displayForm = new QFormLayout(display);
    displayForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    displayForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    for (QMPreferences::Tag tag : QMPreferences::switchTags()) {
        auto* box = new QCheckBox(switchTitle(tag), this);
        box->setAccessibleName(box->text());
        m_switches[tag] = box;
        // The tag is captured by value, so each box keeps its own after the loop has moved on. The
        // toggled signal also fires for setChecked(), which is why the handler needs the guard.
        connect(box, &QCheckBox::toggled, this, [this, tag](bool on) {
            if (m_refreshing)
                return;
            // The order matters: the first call gives the model the new state, the second stores
            // what the model then holds.
            m_preferences.setSwitchOn(tag, on);
            m_preferences.preferencesChanged(tag);
        });
        if (tag == QMPreferences::AspectRatioTag)
            displayForm->addRow(box);
        else
            generalLayout->addWidget(box);
    }

    m_colorWell = new QPushButton(this);
    m_colorWell->setAccessibleName(tr("Background colour"));
    m_colorWell->setToolTip(tr("The background colour of the 3-D views"));
    m_colorWell->setFixedSize(64, 24);
    connect(m_colorWell, &QPushButton::clicked, this, &QMPreferencesWindow::chooseColor);
    auto* colorLabel = new QLabel(tr("Background colour:"), this);
    colorLabel->setBuddy(m_colorWell);
    // Row 0 puts the colour above the aspect ratio switch, which the loop has already added; the
    // frame rate goes in at row 1, between the two.
    displayForm->insertRow(0, colorLabel, m_colorWell);

    m_fpsPopUp = new QComboBox(this);
    m_fpsPopUp->setAccessibleName(tr("Frames per second"));
    // The position in this list is what the model receives and returns, so the order must agree
    // with its indices: 0 for 25 and 1 for 30.
    m_fpsPopUp->addItems({ tr("25"), tr("30") });
    connect(m_fpsPopUp, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing)
            return;
        m_preferences.selectFramesPerSecondIndex(index);
        m_preferences.preferencesChanged(QMPreferences::FramesPerSecondTag);
    });
    auto* fpsLabel = new QLabel(tr("Frames per second:"), this);
    fpsLabel->setBuddy(m_fpsPopUp);
    displayForm->insertRow(1, fpsLabel, m_fpsPopUp);

    auto* photos = new QGroupBox(tr("Photo size"), this);
    photos->setAccessibleName(photos->title());
    auto* photoForm = new QFormLayout(photos);
    m_photoSizePopUp = new QComboBox(this);
    m_photoSizePopUp->setAccessibleName(tr("Ask before changing the photo size from"));
    connect(m_photoSizePopUp, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing)
            return;
        m_preferences.selectPhotoSizeIndex(index);
        m_preferences.preferencesChanged(QMPreferences::PhotoSizeTag);
        // The line depends on the selected size, so it is read back once the edit has gone
        // through.
        qmSetShownText(*m_vramInfo, m_preferences.videoCardInfo());
    });
    auto* sizeLabel = new QLabel(tr("Ask before changing the photo size from:"), this);
    sizeLabel->setBuddy(m_photoSizePopUp);
    photoForm->addRow(sizeLabel, m_photoSizePopUp);
    m_vramInfo = new QLabel(this);
    qmMakeShownTextLabel(*m_vramInfo, tr("Video card"));
    m_vramInfo->setWordWrap(true);
    m_vramInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps the wrapped text from being squeezed into a narrow column, as the window takes its
    // width from the layout.
    m_vramInfo->setMinimumWidth(360);
    photoForm->addRow(m_vramInfo);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(general);
    layout->addWidget(display);
    layout->addWidget(photos);
    layout->addStretch(1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void QMPreferencesWindow::showPreferences()
{
    // The model must read its keys first, because refresh() only copies what the model holds.
    m_preferences.showPreferences();
    refresh();
    show();
    qmKeepOnScreen(*this);
    raise();
    activateWindow();
}

void QMPreferencesWindow::refresh()
{
    // Changing the controls emits the same signals as the user does. Without the flag, clear()
    // below would send index -1 to the model as a photo size, and the first item added would then
    // select index 0.
    m_refreshing = true;
    for (auto& [tag, box] : m_switches) {
        box->setChecked(m_preferences.switchOn(tag));
        box->setEnabled(m_preferences.switchEnabled(tag));
    }
    showColor();
    m_fpsPopUp->setCurrentIndex(m_preferences.framesPerSecondIndex());
    // Filled anew each time, since the model may have trimmed the sizes to the card. The index is
    // set last, when the items it refers to exist.
    m_photoSizePopUp->clear();
    for (int size : m_preferences.photoSizeTags())
        m_photoSizePopUp->addItem(tr("%1 × %1 pixels").arg(size), size);
    m_photoSizePopUp->setCurrentIndex(m_preferences.photoSizeIndex());
    qmSetShownText(*m_vramInfo, m_preferences.videoCardInfo());
    m_refreshing = false;
}

void QMPreferencesWindow::showColor()
{
    const QMPreferences::Color c = m_preferences.clearColor();
    const QColor color = QColor::fromRgbF(c.red, c.green, c.blue);
    // The name has the form #rrggbb, so full red gives #ff0000; it colours the button and also
    // describes it to assistive tools.
    m_colorWell->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid palette(mid);").arg(color.name()));
    m_colorWell->setAccessibleDescription(color.name());
}

void QMPreferencesWindow::chooseColor()
{
    const QMPreferences::Color c = m_preferences.clearColor();
    QColorDialog dialog(QColor::fromRgbF(c.red, c.green, c.blue), this);
    dialog.setWindowTitle(tr("Background colour"));
    dialog.setAccessibleName(dialog.windowTitle());
    // The views follow the colour while it is being chosen.
    connect(&dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
        // Stored on every change, not just on OK, so a cancelled dialog has to be undone below.
        m_preferences.setClearColor({ float(color.redF()), float(color.greenF()), float(color.blueF()) });
        m_preferences.preferencesChanged(QMPreferences::ClearColorTag);
        showColor();
    });
    const QMPreferences::Color before = c;
    // Cancel and Escape both end here. The old colour goes back through the same two calls as an
    // edit, so that whatever followed the preview follows the return too.
    if (dialog.exec() != QDialog::Accepted) {
        m_preferences.setClearColor(before);
        m_preferences.preferencesChanged(QMPreferences::ClearColorTag);
        showColor();
    }
}
