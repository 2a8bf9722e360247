// The export dialogue's options and its save panel, driven through their widgets.
#include "support/RecordingAlertPresenter.h"
#include "support/ScopedTestSettings.h"
#include "ui/export/QMExportAccessory.h"
#include "ui/export/QMExportController.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Operates the export options and the save panel as a user would, then compares what the widgets
// show with what the dialogue object returns. Each test builds a QMExportDialogue from a frame
// size, a photo texture size and scoped settings, and places the accessory or the file panel on
// top of it. Changing a widget from code does not send the signals of a user's action, so the
// helpers and tests emit those themselves. The save panel runs its own event loop, and timers act
// on it from inside.
void chooseResolution(QMExportAccessory& accessory, int tag)
{
    QComboBox* menu = accessory.resolutionMenu();
    menu->setCurrentIndex(menu->findData(tag));
    emit menu->activated(menu->currentIndex());
}

void typeInto(QLineEdit* field, const QString& text)
{
    field->setText(text);
    // setText does not emit editingFinished, and it is this signal that stands for leaving the
    // field or pressing Return.
    emit field->editingFinished();
}

TEST(ExportAccessory, PreselectsTheTableSizeOrCustom)
{
    ScopedTestSettings settings;
    // Stored before the dialogue is built, because the format menu is expected to start on this
    // value.
    settings.settings().setInteger(2, QStringLiteral("ExportFormatType"));
    QMExportDialogue table(QSizeF(720, 480), 512, settings.settings());
    QMExportAccessory tableAccessory(table);
    // 720 × 480 has an entry of its own, tag 4, so the fields for a custom size stay locked.
    EXPECT_EQ(tableAccessory.resolutionMenu()->currentData().toInt(), 4);
    EXPECT_FALSE(tableAccessory.customWidthField()->isEnabled());
    EXPECT_EQ(tableAccessory.formatMenu()->currentData().toInt(), 2);
    EXPECT_EQ(tableAccessory.photoSizeInfo()->text(),
        QStringLiteral("Photos will be rendered at their current texture size of 512 pixels."));

    // 700 × 500 has no entry, so the menu falls back to tag 15 and the fields open with the given
    // size.
    QMExportDialogue custom(QSizeF(700, 500), 128, settings.settings());
    QMExportAccessory customAccessory(custom);
    EXPECT_EQ(customAccessory.resolutionMenu()->currentData().toInt(), 15);
    EXPECT_TRUE(customAccessory.customWidthField()->isEnabled());
    EXPECT_EQ(customAccessory.customWidthField()->text(), QStringLiteral("700"));
    EXPECT_EQ(customAccessory.customHeightField()->text(), QStringLiteral("500"));
}

TEST(ExportAccessory, TableChoiceFillsTheFieldsAndCustomWidthIsRounded)
{
    ScopedTestSettings settings;
    QMExportDialogue dialogue(QSizeF(360, 240), 256, settings.settings());
    QMExportAccessory accessory(dialogue);
    float ratio = 0;
    accessory.setAspectRatioHandler([&ratio](float r) { ratio = r; });

    chooseResolution(accessory, 1);
    EXPECT_EQ(accessory.customWidthField()->text(), QStringLiteral("720"));
    EXPECT_EQ(accessory.customHeightField()->text(), QStringLiteral("576"));
    EXPECT_FALSE(accessory.customHeightField()->isEnabled());
    EXPECT_EQ(dialogue.exportSettings().size, QSize(720, 576));

    chooseResolution(accessory, 15);
    EXPECT_TRUE(accessory.customWidthField()->isEnabled());
    // 1001 is rounded down to 1000, 20 is raised to the smallest width, 32, and 9000 is held at
    // the largest, 8000.
    for (const auto& [typed, shown] :
        { std::pair { "1001", "1000" }, std::pair { "20", "32" }, std::pair { "9000", "8000" } }) {
        typeInto(accessory.customWidthField(), QString::fromLatin1(typed));
        EXPECT_EQ(accessory.customWidthField()->text(), QString::fromLatin1(shown));
    }
    typeInto(accessory.customWidthField(), QStringLiteral("641"));
    typeInto(accessory.customHeightField(), QStringLiteral("480"));
    // The handler gets the ratio of the corrected width: 641 became 640, so it is 640 / 480, about
    // 1.333, and not 641 / 480.
    EXPECT_FLOAT_EQ(ratio, 640.0f / 480.0f);
    EXPECT_EQ(dialogue.exportSettings().size, QSize(640, 480));
    EXPECT_EQ(dialogue.movieExportSize(), QSizeF(640, 480));

    accessory.pointOfView()->button(1)->click();
    EXPECT_EQ(dialogue.exportSettings().camera, QMExportSettings::Camera::Main);
}

TEST(ExportAccessory, APurposeSetsFormatAndSizeAndShowsCustomOnceChangedByHand)
{
    ScopedTestSettings settings;
    QMExportDialogue dialogue(QSizeF(360, 240), 1024, settings.settings());
    QMExportAccessory accessory(dialogue);
    float ratio = 0;
    accessory.setAspectRatioHandler([&ratio](float r) { ratio = r; });
    QComboBox* purpose = accessory.presetMenu();
    EXPECT_EQ(purpose->currentText(), QStringLiteral("Custom"));
    purpose->setCurrentIndex(purpose->findText(QStringLiteral("Phone (vertical)")));
    emit purpose->activated(purpose->currentIndex());
    EXPECT_EQ(accessory.formatMenu()->currentData().toInt(), QMWebFormatTag);
    // The upright 1080 × 1920 has no entry in the resolution menu, so a purpose can lead to the
    // custom tag as well.
    EXPECT_EQ(accessory.resolutionMenu()->currentData().toInt(), QMCustomResolutionTag);
    EXPECT_EQ(accessory.customWidthField()->text(), QStringLiteral("1080"));
    EXPECT_EQ(accessory.customHeightField()->text(), QStringLiteral("1920"));
    EXPECT_FLOAT_EQ(ratio, 1080.0f / 1920.0f) << "the view shows the upright frame";
    // The web format is still set from the phone purpose, so with 1920 × 1080 the pair matches
    // another purpose, and the menu names that one instead of Custom.
    chooseResolution(accessory, QMExportDialogue::resolutionTagForSize({ 1920, 1080 }));
    EXPECT_EQ(purpose->currentText(), QStringLiteral("Web 1080p"));
    QComboBox* format = accessory.formatMenu();
    // Only the format changes here; 1920 × 1080 with format 0 matches no purpose.
    format->setCurrentIndex(format->findData(0));
    emit format->activated(format->currentIndex());
    EXPECT_EQ(purpose->currentText(), QStringLiteral("Custom"));
}

TEST(ExportSavePanel, RefusesNamesLongerThan31CharactersAndStaysOpen)
{
    ScopedTestSettings settings;
    QTemporaryDir dir;
    QMExportDialogue dialogue(QSizeF(360, 240), 256, settings.settings());
    RecordingAlertPresenter alerts;
    QMExportFileDialog panel(dialogue, alerts);
    panel.setDirectory(dir.path());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Export QuickTime Movie"));

    // 28 characters + ".mov" = 32.
    panel.selectFile(dir.filePath(QString(28, QLatin1Char('a'))));
    // exec() blocks, so the press on Save is queued beforehand and runs once the panel's event
    // loop has started.
    QTimer::singleShot(0, &panel, [&panel] { panel.accept(); });
    // Ends the loop after the refusal. Without it exec() would not return, and the Rejected result
    // shows that accept() had left the panel open.
    QTimer::singleShot(50, &panel, [&panel] { panel.reject(); });
    EXPECT_EQ(panel.exec(), QDialog::Rejected);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.lastAlert()->title, QStringLiteral("Export to QuickTime Error"));

    // 27 + ".mov" = 31: accepted.
    alerts.clear();
    panel.selectFile(dir.filePath(QString(27, QLatin1Char('b'))));
    // No reject is queued this time, so accept() itself has to close the panel.
    QTimer::singleShot(0, &panel, [&panel] { panel.accept(); });
    EXPECT_EQ(panel.exec(), QDialog::Accepted);
    EXPECT_TRUE(alerts.alerts().empty());
}

} // namespace
