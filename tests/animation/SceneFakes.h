/*
 * Lets a test set by hand what a scene object reads from its texture, pool and view, and look
 * afterwards at what the object asked for. Inputs and records are public fields: the test fills
 * them before the call and checks the counters, the last avoided texture, the camera or the lights
 * after it. The pool holds plain pointers and deletes nothing, so the test keeps the textures
 * alive.
 */
#pragma once
// Test stand-ins for the texture, texture pool and view that a scene object talks to.
#include "animation/QMObjectInterfaces.h"

#include <utility>
#include <vector>

class FakeObjectTexture : public QMObjectTexture {
public:
    // A nonzero movie step makes the texture a movie; with step 0 the media type is 0. Later
    // changes to the step leave the type as it was.
    FakeObjectTexture(int width = 100, int height = 100, int movieStep = 0, long long duration = 0)
        : width(width)
        , height(height)
        , step(movieStep)
        , duration(duration)
        , type(movieStep != 0 ? QMObjectTextureMediaTypeMovie : 0)
    {
    }
    int textureWidth() const override { return width; }
    int textureHeight() const override { return height; }
    float heightToWidthRatio() const override { return width > 0 ? float(height) / float(width) : 0.0f; }
    int movieTimeStep() const override { return step; }
    long long movieDuration() const override { return duration; }
    int mediaType() const override { return type; }

    int width;
    int height;
    int step;
    long long duration;
    int type;
};

// Hands out its movies in order (wrapping) and a chosen one as the random pick.
class FakeObjectTexturePool : public QMObjectTexturePool {
public:
    QMObjectTexture* nextMovieTexture(QMObjectTexture* current) override
    {
        ++nextCalls;
        // With two movies the second leads back to the first, as (1 + 1) % 2 is 0. A null or
        // unlisted current texture starts at the front.
        for (size_t i = 0; i < movies.size(); ++i) {
            if (movies[i] == current)
                return movies[(i + 1) % movies.size()];
        }
        return movies.empty() ? nullptr : movies.front();
    }
    QMObjectTexture* randomMovieTexture(QMObjectTexture* current) override
    {
        ++randomCalls;
        randomCurrent = current;
        return randomPick;
    }

    std::vector<QMObjectTexture*> movies;
    QMObjectTexture* randomPick = nullptr;
    QMObjectTexture* randomCurrent = nullptr; // what the last random pick was asked to avoid
    int nextCalls = 0;
    int randomCalls = 0;
};

class FakeObjectView : public QMObjectView {
public:
    QMCameraType defaultCamera() const override { return defaultCam; }
    QMCameraType currentCamera() const override { return current; }
    void setCamera(const QMCameraType& camera) override
    {
        current = camera;
        ++cameraSets;
    }
    void setLight(const QMLightType& light, int index) override { lights.emplace_back(index, light); }

    QMCameraType defaultCam { 0.0f, 0.0f, 20.0f, 0.0f, 0.0f, 0.0f, 45.0f };
    // Differs from the default camera in every field, so a test can tell which one was used.
    QMCameraType current { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 30.0f };
    int cameraSets = 0;
    std::vector<std::pair<int, QMLightType>> lights;
};
