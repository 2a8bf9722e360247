#pragma once
// The fixed 154-pixel-wide foot of the track header column, beside the horizontal scroll bar; it
// holds the track options controls (trackTailView) and sizes them to itself.
#include <QWidget>

class QMTLTailView : public QWidget {
    Q_OBJECT
public:
    explicit QMTLTailView(QWidget* parent = nullptr);
    QWidget* trackTailView() const { return m_content; }
    QSize sizeHint() const override { return { 154, 15 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
};
