#pragma once
// One plane of the 3-D point picker: a black square with white axes and a blue arrow from the
// centre to the selected point; pressing or dragging picks a point.
#include <QWidget>

class QSlider;

class QM3DSelectorWorldView : public QWidget {
    Q_OBJECT
public:
    explicit QM3DSelectorWorldView(QWidget* parent = nullptr);

    void setScaleSlider(QSlider* slider);
    void setWorldSelectionX(double x);
    void setWorldSelectionY(double y);
    void setWorldSelection(double x, double y);
    double worldSelectionX() const { return m_x; }
    double worldSelectionY() const { return m_y; }
    void setWorldTitle(const QString& x, const QString& y, bool yFlipped);
    void setDisplayCoord(bool on);

    QSize sizeHint() const override { return { 150, 150 }; }

signals:
    void selectorWorldDidChange(QM3DSelectorWorldView* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double scale() const;
    void pick(const QPointF& widgetPosition);

    QSlider* m_scaleS = nullptr;
    double m_x = 0, m_y = 0;
    QString m_xTitleStr = QStringLiteral("X"), m_yTitleStr = QStringLiteral("Y");
    bool m_yFlipped = false;
    bool m_displayCoord = true;
};
