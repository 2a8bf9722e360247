/*
 * Tests the preferences window against real preferences and test settings: values stored
 * beforehand have to appear in the controls, and changes to the controls have to reach the
 * settings. Controls are looked up by their accessible texts, so the lookups depend on those texts
 * as well. A notification observer records what is posted, which separates changes the rest of the
 * program is told about from those that are only stored.
 */
#include "ui/preferences/QMPreferencesWindow.h"

#include "foundation/NotificationCenter.h"
#include "support/ScopedTestSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
class PreferencesWindowTest : public ::testing::Test {
protected:
    // The preferences are built for a card with a largest photo size of 1024 pixels and 256 x
    // 1048576 = 268435456 bytes of memory; the menu length and photo count below follow from
    // these. The observer gives no name and no sender, so it is not tied to one notification.
    PreferencesWindowTest()
        : preferences(settings.settings(), center, { 1024, 256 * 1048576 }, true)
        , window(preferences)
    {
        center.addObserver(this, QString(), nullptr, [this](const Notification& n) { posted << n.name; });
    }

    // By name, or for a line of changing text by what it is for (its name is what it shows).
    template <class T> T* control(const QString& accessibleName)
    {
        for (T* w : window.findChildren<T*>())
            if (w->accessibleName() == accessibleName || w->accessibleDescription() == accessibleName)
                return w;
        return nullptr;
    }

    // The order matters: the preferences use the settings and the center, and the window uses the
    // preferences, so each is constructed after what it needs.
    ScopedTestSettings settings;
    NotificationCenter center;
    QMPreferences preferences;
    QMPreferencesWindow window;
    QStringList posted;
};

TEST_F(PreferencesWindowTest, EveryControlHasAnAccessibleName)
{
    window.showPreferences();
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    int controls = 0;
    for (QWidget* w : widgets) {
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w)) {
            ++controls;
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    }
    // The exact total also catches a search that finds nothing, which would otherwise pass. Adding
    // or removing a control means changing this sum.
    EXPECT_EQ(controls, 6 + 1 + 2);
    EXPECT_FALSE(window.accessibleName().isEmpty());
}

TEST_F(PreferencesWindowTest, ControlsShowTheKeysAndWriteThem)
{
    // The key is negative while the switch is positive, so a stored true has to show as unchecked.
    // It is set before the window is shown, since showing fills the controls.
    settings.settings().setBool(true, "NoAutoUpgradeCheck");
    window.showPreferences();
    QCheckBox* upgrade
        = control<QCheckBox>(QMPreferencesWindow::switchTitle(QMPreferences::AutoUpgradeCheckTag));
    ASSERT_NE(upgrade, nullptr);
    EXPECT_FALSE(upgrade->isChecked());
    QCheckBox* limitations
        = control<QCheckBox>(QMPreferencesWindow::switchTitle(QMPreferences::SystemLimitationsTag));
    ASSERT_NE(limitations, nullptr);
    EXPECT_TRUE(limitations->isChecked());
    // The switch starts checked because its "Dont" key is unset; unchecking it stores true. None
    // of the switch changes in this test posts a notification.
    limitations->click();
    EXPECT_TRUE(settings.settings().boolForKey("DontDisplaySystemLimitations"));
    upgrade->setChecked(true);
    EXPECT_FALSE(settings.settings().boolForKey("NoAutoUpgradeCheck"));
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(PreferencesWindowTest, MenusEditRateAndPhotoSize)
{
    window.showPreferences();
    QComboBox* fps = control<QComboBox>("Frames per second");
    QComboBox* size = control<QComboBox>("Ask before changing the photo size from");
    QLabel* card = control<QLabel>("Video card");
    ASSERT_TRUE(fps && size && card);
    // Filling the window posts nothing; choosing 30 posts once.
    EXPECT_TRUE(posted.isEmpty());
    fps->setCurrentIndex(1);
    EXPECT_EQ(posted, QStringList { "QMFramesPerSecondPreferencesDidChange" });
    EXPECT_EQ(settings.settings().integerForKey("FramesPerSecond"), 30);

    ASSERT_EQ(size->count(), 5); // the card holds 1024 pixels at most
    EXPECT_EQ(size->currentData().toInt(), 512);
    // A photo is reckoned at three bytes a pixel: 512 x 512 x 3 = 786432 bytes, or 768KB. At 1024
    // it is 3MB, and 256MB / 3MB = 85.3, shown as 85 photos.
    EXPECT_TRUE(card->text().contains("768KB"));
    size->setCurrentIndex(4);
    EXPECT_EQ(settings.settings().integerForKey("WarningTextureSize"), 1024);
    EXPECT_TRUE(card->text().contains("3MB"));
    EXPECT_TRUE(card->text().contains("85 photos"));
    // A screen reader reads the line as it is shown.
    EXPECT_EQ(card->accessibleName(), card->text());

    // Showing again keeps what was chosen.
    window.showPreferences();
    EXPECT_EQ(fps->currentIndex(), 1);
    EXPECT_EQ(size->currentData().toInt(), 1024);
    // Still the one post from the frame rate: neither the new photo size nor showing the window
    // again added another.
    EXPECT_EQ(posted.size(), 1);

    const QString shots = qEnvironmentVariable("QM_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        window.grab().save(QDir(shots).filePath("preferences.png"));
}
} // namespace
