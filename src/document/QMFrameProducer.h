#pragma once
// Frame N of a document at a size and a starting camera, drawn off screen by a view of the
// producer's own without editing aids. Export, the command line's frame and playback previews
// all ask it, so they draw the same picture for the same frame. The document's playhead, its
// timeline and its scene view's camera and lights stay as they were: the producer runs the
// engine for its frame, takes the scene over and gives the scene view its own state back.
#include "media/QMImage.h"
#include "rendering/QMOpenGLView.h"

#include <GL/gl.h>
#include <QImage>
#include <QSize>
#include <memory>

class GLOffscreenTarget;
class GLServices;
class QMTimeLineController;

class QMFrameProducer {
public:
    // Draws in the share group of `services` (the globals' when none).
    explicit QMFrameProducer(QMTimeLineController& timeline, QMOpenGLGlobals& globals = qmOpenGLGlobals(),
        GLServices* services = nullptr);
    // Brings the document's objects back to its playhead.
    ~QMFrameProducer();
    QMFrameProducer(const QMFrameProducer&) = delete;
    QMFrameProducer& operator=(const QMFrameProducer&) = delete;

    // The camera the first frame starts from (a camera track animates from it): the default
    // camera unless set, e.g. to the main view's for "start from the main camera". Each later
    // frame starts from the scene of the one before, as playback does.
    void setStartCamera(const QMCameraType& camera);
    // The off-screen picture size; false without a share group or target of that size.
    bool setSize(const QSize& size);
    QSize size() const { return m_size; }

    // The scene of the frame, taken over by the producer's view.
    void prepareFrame(int frame);
    // The frame as captured: RGBA rows, bottom row first, the picture the movie writer takes.
    // `out` keeps its buffer from call to call. False when it could not be drawn or read.
    bool produceFrame(int frame, QMImage& out);
    // The same in two steps, so that the renderer draws one frame while the caller reads back
    // and hands on the one before: drawFrame leaves the frame drawing (at most two at a time,
    // false beyond that or when it could not be drawn); readFrame waits for the earliest frame
    // drawn and reads it as produceFrame does (false when none is drawn or it cannot be read).
    bool drawFrame(int frame);
    bool readFrame(QMImage& out);
    int framesDrawing() const { return m_drawingCount; }
    // The frame as an upright picture of exactly the set size: drawn wider to whole groups of
    // 8 columns, as the view draws them, and cut to the middle.
    bool produceImage(int frame, QImage& out);

    QMOpenGLView& view() { return m_view; }
    const QMSceneState& sceneState() const { return m_running; }

private:
    // A frame target and the fence that says when its drawing is done.
    struct Drawing {
        std::unique_ptr<GLOffscreenTarget> target;
        GLsync done = nullptr;
    };
    void dropFence(Drawing& drawing);

    QMTimeLineController& m_timeline;
    GLServices* m_services;
    QMOpenGLView m_view;
    QSize m_size;
    QMCameraType m_startCamera = QMDefaultCamera;
    QMSceneState m_running; // the scene the next frame starts from
    bool m_started = false;
    Drawing m_drawings[2];
    int m_firstDrawing = 0; // the earliest frame drawn and not read
    int m_drawingCount = 0;
};
