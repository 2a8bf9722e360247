#pragma once
// A one-track scene for the rotation, appearance, camera and light behavior tests: objects of
// one type drawn by a recording view, items placed on layer 1, the engine stepping the track.
#include "AnimationTestFakes.h"
#include "SceneFakes.h"

#include "animation/QMAnimationEngine.h"
#include "animation/QMBasicTrackModel.h"
#include "animation/QMBehavior.h"

#include <memory>
#include <vector>

struct LookScene {
    explicit LookScene(int numObjects, int type = QMObjectTypeSquare)
    {
        track = model.addTrack();
        for (int i = 0; i < numObjects; ++i) {
            auto object = std::make_unique<QMOpenGLObject>(type, 256.0f, &view);
            if (type == QMObjectTypeLight)
                object->initWithLightNumber(1);
            model.addObjectToTrack(track, std::move(object));
        }
        engine.setTrackModel(&model);
    }

    // The behavior gets the item's length as its duration, as a timeline item gives it.
    void addItem(QMBehavior& behavior, int x, int width, int layer = 1)
    {
        behavior.setDuration(width);
        ownedItems.push_back(std::make_unique<FakeItem>(track, layer, x, width, &behavior));
        items.push_back(ownedItems.back().get());
    }
    void animate(int time) { engine.animateGroups({}, items, time); }

    QMOpenGLObject& object(int i) { return *model.openGLObjectsOfTrack(track)[static_cast<size_t>(i)]; }
    QMOpenGLObjectDataType& data(int i) { return object(i).objectData(); }
    const QMTrackTimedData& timed() const { return model.trackTimedData(track); }
    // The light record the view got last (light tracks).
    QMLightType lastLight() const { return view.lights.empty() ? QMLightType {} : view.lights.back().second; }

    FakeObjectView view;
    QMBasicTrackModel model;
    QMAnimationEngine engine;
    int track = 0;
    std::vector<std::unique_ptr<FakeItem>> ownedItems;
    QMAnimationItemList items;
};
