#pragma once
// The whole timeline of one document as the document window embeds it: the time ruler on top
// with the head in its corner, the track header column on the left with the tail below it, and
// the timeline view in a scroll view. It is the timeline's display while it lives, and it starts
// and stops playback. It keeps the time axis's zoom (pixels per frame), which Ctrl+wheel changes
// around the mouse and the zoom commands around the playhead. The controller must outlive the pane.
#include "animation/QMOpenGLObjectData.h"

#include <QWidget>

#include <memory>

class QMLeftTimeLineViewWidget;
class QMPlaybackTimer;
class QMRulerView;
class QMScaleViewWidget;
class QMScrollView;
class QMSoundtrackStrip;
class QMTLHeadView;
class QMTLTailView;
class QMTimeLineController;
class QMTrackHeaderCommands;
class QMTrackHeaderDrop;
class QMTextureSizePopUp;
class QMTimeLineDisplay;
class QMTimeLineViewWidget;

class QMTimeLinePane : public QWidget {
    Q_OBJECT
public:
    explicit QMTimeLinePane(QMTimeLineController& controller, QWidget* parent = nullptr);
    ~QMTimeLinePane() override;

    void startPlayback();
    void stopPlayback();
    bool isPlaying() const;

    // --- Zoom of the time axis ---
    static constexpr double minimumPixelsPerFrame = 1.0 / 64;
    static constexpr double maximumPixelsPerFrame = 16;
    static constexpr double zoomStep = 1.5; // a key press or a menu command
    double pixelsPerFrame() const { return m_pixelsPerFrame; }
    // The new zoom (kept within the limits), with the frame at viewport column anchorX staying
    // where it is on screen.
    void setPixelsPerFrame(double pixelsPerFrame, double anchorX);
    // Around the playhead while it is in view, else around the view's middle.
    void zoomIn();
    void zoomOut();
    // The whole show (to its last animated frame, or the mark out) fills the visible width.
    void zoomToFit();
    // The viewport column of a frame, and the frame at a column.
    double viewportXOfFrame(double frame) const;
    double frameAtViewportX(double x) const;

    // What the controller draws through; the pane sets it on the controller itself.
    QMTimeLineDisplay& display();
    QMTimeLineController& controller() const { return m_controller; }

    QMTimeLineViewWidget* timeLineView() const { return m_timeLine; }
    QMLeftTimeLineViewWidget* leftTimeLineView() const { return m_header; }
    QMScaleViewWidget* scaleView() const { return m_scale; }
    QMScrollView* scrollView() const { return m_scroll; }
    QMTLHeadView* headView() const { return m_head; }
    QMTLTailView* tailView() const { return m_tail; }
    QMPlaybackTimer* playbackTimer() const { return m_playback; }
    // The music's strip under the ruler; it has no document until the window gives it one.
    QMSoundtrackStrip* soundtrackStrip() const { return m_soundtrack; }
    QMTrackHeaderCommands& headerCommands() const { return *m_headerCommands; }
    QMTrackHeaderDrop& headerDrop() const { return *m_headerDrop; }
    QMTextureSizePopUp* textureSizePopUp() const { return m_textureSizePopUp; }

signals:
    void playbackStateChanged(bool playing);
    void inspectorUpdateRequested();
    void itemClicked();
    void selectedItemIndicatorChanged(const QMSelectedItemIdicatorType& indicator);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zoomAroundPlayhead(double factor);
    void scrolled();
    void viewportResized();
    void timeLineSizeChanged();
    void scrollTo(const QPointF& origin);

    QMTimeLineController& m_controller;
    QMTimeLineViewWidget* m_timeLine;
    QMScrollView* m_scroll;
    QMLeftTimeLineViewWidget* m_header;
    QMTLTailView* m_tail;
    QMRulerView* m_verticalRuler;
    QMScaleViewWidget* m_scale;
    QMTLHeadView* m_head;
    QMRulerView* m_horizontalRuler;
    QMPlaybackTimer* m_playback;
    QMSoundtrackStrip* m_soundtrack;
    std::unique_ptr<QMTrackHeaderCommands> m_headerCommands;
    std::unique_ptr<QMTrackHeaderDrop> m_headerDrop;
    QMTextureSizePopUp* m_textureSizePopUp;
    double m_pixelsPerFrame = 1;
};
