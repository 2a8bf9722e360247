#pragma once
// One of the scroll view's rulers: a clip that shows part of an accessory view (the track header
// column or the time ruler) and moves it to follow the scroll position, plus a fixed view at its
// origin (the head, for the horizontal ruler) or at its end (the tail, for the vertical one).
#include <QColor>
#include <QWidget>

class QMRulerView : public QWidget {
    Q_OBJECT
public:
    QMRulerView(
        Qt::Orientation orientation, QWidget* accessory, QWidget* fixedView, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    QWidget* accessoryView() const { return m_accessory; }
    // The scroll position along the ruler's direction.
    void setOffset(int offset);
    int offset() const { return m_offset; }
    // Length of the clip that mirrors the scroll view's visible part; the rest holds the fixed view.
    void setClipLength(int length);
    // What shows where the accessory view does not reach.
    void setBackground(const QColor& colour);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    Qt::Orientation m_orientation;
    QWidget* m_clip;
    QWidget* m_accessory;
    QWidget* m_fixed;
    int m_offset = 0;
    int m_clipLength = 0;
};
