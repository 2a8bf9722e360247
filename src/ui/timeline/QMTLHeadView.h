#pragma once
// The fixed 154 x 13 corner above the track headers, beside the time ruler; it holds the track
// header options (trackHeaderOptionsView).
#include <QWidget>

class QMTLHeadView : public QWidget {
    Q_OBJECT
public:
    explicit QMTLHeadView(QWidget* parent = nullptr);
    QWidget* trackHeaderOptionsView() const { return m_content; }
    QSize sizeHint() const override { return { 154, 13 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
};
