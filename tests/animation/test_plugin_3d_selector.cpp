// The 3-D point picker a plug-in puts into its panel: it passes points to and from the
// program's selector, becomes that selector's delegate when a point is set, and tells the
// plug-in of the user's changes.
#include "animation/behaviors/QMPlugin3DSelector.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Stands for the panel's selector widget, which is not built here.
class RecordingSelection : public QM3DSelection {
public:
    void setDelegate(QMPlugin3DSelector* d) override { delegate = d; }
    void set3DSelection(const float* p) override { point = { p[0], p[1], p[2] }; }
    void get3DSelection(float* p) const override
    {
        for (int i = 0; i < 3; ++i)
            p[i] = point[static_cast<size_t>(i)];
    }
    void update3DSelection(QObject*) override
    {
        point = { 7, 8, 9 };
        if (delegate)
            delegate->selector3DDidChange(nullptr);
    }
    QMPlugin3DSelector* delegate = nullptr;
    std::array<float, 3> point { 0, 0, 0 };
};

class ReadingPlugin : public QMPlugin3DSelectorDelegate {
public:
    void selector3DDidChange(QMPlugin3DSelector* sender) override
    {
        ++changes;
        sender->get3DSelection(read.data());
    }
    int changes = 0;
    std::array<float, 3> read { 0, 0, 0 };
};

} // namespace

TEST(Plugin3DSelector, PassesPointsAndTheUsersChangesBetweenSelectorAndPlugin)
{
    RecordingSelection selection;
    ReadingPlugin plugin;
    QMPlugin3DSelector selector(&selection);
    selector.setDelegate(&plugin);

    const float point[3] = { 1, 2, 3 };
    selector.set3DSelection(point);
    EXPECT_EQ(selection.delegate, &selector);
    EXPECT_EQ(selection.point, (std::array<float, 3> { 1, 2, 3 }));
    EXPECT_EQ(plugin.changes, 0) << "setting a point is no change by the user";

    // The user moves a slider: the plug-in hears of it and reads the new point.
    selector.update3DSelection(nullptr);
    EXPECT_EQ(plugin.changes, 1);
    EXPECT_EQ(plugin.read, (std::array<float, 3> { 7, 8, 9 }));
}

TEST(Plugin3DSelector, WithoutASelectorItKeepsThePointAndWithoutADelegateTellsNobody)
{
    QMPlugin3DSelector selector;
    const float point[3] = { -1, 0.5f, 4 };
    selector.set3DSelection(point);
    float read[3] = { 0, 0, 0 };
    selector.get3DSelection(read);
    EXPECT_EQ(read[0], -1.0f);
    EXPECT_EQ(read[2], 4.0f);
    selector.selector3DDidChange(nullptr); // no delegate: nothing to tell
    selector.update3DSelection(nullptr);
    ReadingPlugin plugin;
    selector.setDelegate(&plugin);
    selector.selector3DDidChange(nullptr);
    EXPECT_EQ(plugin.changes, 1);
    EXPECT_EQ(plugin.read[1], 0.5f);
}
