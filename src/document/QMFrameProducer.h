#pragma once
// Frame N of a document. Export, the command line's frame, playback and full screen all ask it,
// so they draw the same picture for the same frame.
// Off screen, frames come at a size and from a starting camera, drawn by a view of the
// producer's own without editing aids: the producer asks the timeline to evaluate the frame
// into a frame value of its own and hands that to its view. The document's playhead, its
// timeline and its scene view's camera and lights are never touched, so an export can run while
// the document plays.
// On screen, the document's own scene view draws them, with its camera, lights, size and
// editing aids, into the framebuffer bound at the time.
#include "media/QMImage.h"
#include "rendering/QMOpenGLView.h"
#include "show/QMShowFrame.h"

#include <GL/gl.h>
#include <QImage>
#include <QSize>
#include <memory>

#include <optional>

class GLOffscreenTarget;
class GLServices;
class QMTimeLineController;

class QMFrameProducer {
public:
    // Draws in the share group of `services` (the globals' when none).
    explicit QMFrameProducer(QMTimeLineController& timeline, QMOpenGLGlobals& globals = qmOpenGLGlobals(),
        GLServices* services = nullptr);
    // On screen through the document's scene view, which must outlive the producer.
    QMFrameProducer(QMTimeLineController& timeline, QMOpenGLView& screenView);
    // Brings the document's objects back to its playhead.
    ~QMFrameProducer();
    QMFrameProducer(const QMFrameProducer&) = delete;
    QMFrameProducer& operator=(const QMFrameProducer&) = delete;

    // The camera the first frame starts from (a camera track animates from it): the default
    // camera unless set, e.g. to the main view's for "start from the main camera". Each later
    // frame starts from the scene of the one before, as playback does.
    void setStartCamera(const QMCameraType& camera);
    // The off-screen picture size; false without a share group or target of that size, and on
    // screen.
    bool setSize(const QSize& size);
    QSize size() const { return m_size; }

    // The scene of the frame, taken over by the producer's view. On screen the engine runs only
    // for a frame other than the playhead: the timeline keeps its scene at the playhead.
    void prepareFrame(int frame);
    // Draws the frame into the framebuffer bound now, at the view's bounds; nothing is allocated
    // for a frame at the playhead.
    void drawOnScreen(int frame);
    bool isOnScreen() const { return !m_ownView; }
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
    QMTimeLineController& timeline() const { return m_timeline; }
    // The document's playhead, the frame a window shows.
    int playhead() const;
    const QMSceneState& sceneState() const { return m_running.scene; }

private:
    // A frame target and the fence that says when its drawing is done.
    struct Drawing {
        std::unique_ptr<GLOffscreenTarget> target;
        GLsync done = nullptr;
    };
    void dropFence(Drawing& drawing);
    // The first pictures of media items that start within the look-ahead are decoded ahead, so
    // a track joining the show does not wait for its pictures.
    void decodeAheadStartingItems(int frame) const;

    QMTimeLineController& m_timeline;
    GLServices* m_services;
    std::optional<QMOpenGLView> m_ownView; // off screen
    QMOpenGLView& m_view;
    QSize m_size;
    QMCameraType m_startCamera = QMDefaultCamera;
    QMShowFrame m_running; // the last frame; the next one starts from its scene
    bool m_started = false;
    bool m_offPlayhead = false; // on screen: the scene shows a frame other than the playhead
    Drawing m_drawings[2];
    int m_firstDrawing = 0; // the earliest frame drawn and not read
    int m_drawingCount = 0;
};
