#pragma once
// The track header column, 154 pixels wide: one header per track with its visibility switch and
// title, and one row per layer with its active switch and title, shaded by layer kind. It paints
// the track model that QMLeftTimeLineView keeps; the switches' commands belong to the header's
// commands, so a click here only reports which switch or title it hit.
#include <QWidget>

class QMLeftTimeLineView;

// Which part of the header a point falls on.
struct QMTrackHeaderHit {
    enum class Zone { None, VisibilitySwitch, ActiveSwitch, Title };
    Zone zone = Zone::None;
    int track = -1;
    int layer = -1;
};

class QMLeftTimeLineViewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerWidth = 154;

    explicit QMLeftTimeLineViewWidget(QMLeftTimeLineView& tracks, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The hit areas of the switches: 0-22 for the track's, 22-40 for a shape layer's and 40-58 for
    // a parameter layer's; right of them, the title.
    QMTrackHeaderHit hitTest(const QPointF& point) const;

signals:
    void headerClicked(const QMTrackHeaderHit& hit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMLeftTimeLineView& m_tracks;
};
