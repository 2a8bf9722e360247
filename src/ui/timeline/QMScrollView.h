#pragma once
// The timeline's scroll view: the timeline view as its document, always-on scroll bars so the
// rulers line up, and a background of 40 grey stripes where the document does not reach.
#include <QScrollArea>

class QMScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit QMScrollView(QWidget* parent = nullptr);
    // The part of the document in view, in document coordinates.
    QRect visibleRect() const;

signals:
    void viewportResized();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
