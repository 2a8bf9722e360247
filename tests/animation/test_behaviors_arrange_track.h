#pragma once
// A one-track scene for the behavior tests: N pictures, the default layers (0 and 1, layer 1
// active) and one item on layer 1 carrying the behavior under test, driven by the real engine.
#include "AnimationTestFakes.h"

#include "animation/QMAnimationEngine.h"
#include "animation/QMBasicTrackModel.h"
#include "animation/QMBehavior.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

class BehaviorTrack {
public:
    // The item under test starts at frame x.
    BehaviorTrack(int numObjects, QMBehavior& behavior, int duration, int layer = 1, int x = 0)
    {
        track = model.addTrack();
        for (int i = 0; i < numObjects; ++i)
            model.addObjectToTrack(
                track, std::make_unique<QMOpenGLObject>(QMObjectTypeSquare, 256.0f, nullptr));
        model.resetAllOpenGLObjectsForTrack(track);
        behavior.setDuration(duration);
        item = std::make_unique<FakeItem>(track, layer, x, duration, &behavior);
        items.push_back(item.get());
        engine.setTrackModel(&model);
    }

    // Another item on the track, for instance one that places the pictures before the item under
    // test begins.
    void addItem(int layer, int x, int duration, QMBehavior& behavior)
    {
        behavior.setDuration(duration);
        extraItems.push_back(std::make_unique<FakeItem>(track, layer, x, duration, &behavior));
        items.push_back(extraItems.back().get());
    }

    void animateTo(int frame) { engine.animateGroups({}, items, frame); }

    QMOpenGLObject& object(int i) const { return *model.openGLObjectsOfTrack(track)[static_cast<size_t>(i)]; }
    QMVector position(int i) const { return object(i).objectData().localPosition; }
    int count() const { return static_cast<int>(model.openGLObjectsOfTrack(track).size()); }

    // Every object's position after each frame 0..last, stepping the playhead forward.
    std::vector<std::vector<QMVector>> positionsThrough(int last)
    {
        std::vector<std::vector<QMVector>> frames;
        for (int t = 0; t <= last; ++t) {
            animateTo(t);
            frames.push_back(positions());
        }
        return frames;
    }

    std::vector<QMVector> positions() const
    {
        std::vector<QMVector> result;
        for (int i = 0; i < count(); ++i)
            result.push_back(position(i));
        return result;
    }

    QMBasicTrackModel model;
    QMAnimationEngine engine;
    int track = -1;
    std::unique_ptr<FakeItem> item;
    std::vector<std::unique_ptr<FakeItem>> extraItems;
    QMAnimationItemList items;
};

inline QMVector minus(const QMVector& a, const QMVector& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

inline ::testing::AssertionResult near(
    const QMVector& actual, const QMVector& expected, float tolerance = 1e-4f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance
        && std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not near (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}
