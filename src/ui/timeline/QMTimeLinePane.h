#pragma once
// The whole timeline of one document as the document window embeds it: the time ruler on top
// with the head in its corner, the track header column on the left with the tail below it, and
// the timeline view in a scroll view. It is the timeline's display while it lives, and it starts
// and stops playback. The controller must outlive the pane.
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

private:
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
};
