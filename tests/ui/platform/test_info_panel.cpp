#include "ui/platform/QMDesktopWorkspace.h"
#include "ui/platform/QMInfoPanel.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {
TEST(InfoPanel, ShowsTheVersionWithTwoDecimalsAndNamesEveryLabel)
{
    QMInfoPanel panel;
    panel.showInfoPanel(3.1);
    EXPECT_EQ(panel.versionText(), "Version 3.10");
    EXPECT_TRUE(panel.isVisible());
    QStringList names;
    for (QLabel* label : panel.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->accessibleName().isEmpty());
        names << label->accessibleName();
    }
    // A screen reader reads the version that is shown, not only what the line is for.
    EXPECT_TRUE(names.contains("Version 3.10")) << names.join(", ").toStdString();
}

TEST(DesktopWorkspace, RefusesAnEmptyAddress)
{
    QMDesktopWorkspace workspace;
    EXPECT_FALSE(workspace.openUrl(QUrl()));
}
} // namespace
