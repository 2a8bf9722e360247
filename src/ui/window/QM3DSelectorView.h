#pragma once
// The 3-D point picker: a "Values" tab with a slider and a field per coordinate, and a "Visual"
// tab with the x-y and x-z planes sharing one scale slider. Every change made by the user is
// announced with selector3DDidChange; setting the selection from outside is not.
#include <QWidget>

#include <array>

class QDoubleSpinBox;
class QLabel;
class QSlider;
class QTabWidget;
class QM3DSelectorWorldView;

class QM3DSelectorView : public QWidget {
    Q_OBJECT
public:
    // Tags of update3DSelection.
    enum Tag { XSlider = 0, XField, YSlider, YField, ZSlider, ZField, Redisplay };
    static constexpr int sliderRange = 100; // world units either side of the origin

    explicit QM3DSelectorView(QWidget* parent = nullptr);

    void set3DSelection(float x, float y, float z);
    std::array<float, 3> get3DSelection() const { return m_selection; }
    void update3DSelection(int tag);
    void displayValuesTab();
    void displayVisualTab();
    void setTitle(const QString& title);

    QM3DSelectorWorldView* xyWorldView() const { return m_xyWorldView; }
    QM3DSelectorWorldView* xzWorldView() const { return m_xzWorldView; }
    QSlider* scaleSlider() const { return m_scaleS; }
    QDoubleSpinBox* field(int axis) const { return m_fields[size_t(axis)]; }
    QSlider* slider(int axis) const { return m_sliders[size_t(axis)]; }

signals:
    void selector3DDidChange(QM3DSelectorView* sender);

private:
    void selectorWorldDidChange(QM3DSelectorWorldView* sender);
    void showSelection();
    void setScaleSlider();

    std::array<float, 3> m_selection { 0, 0, 0 };
    QTabWidget* m_tabView;
    std::array<QSlider*, 3> m_sliders {};
    std::array<QDoubleSpinBox*, 3> m_fields {};
    QM3DSelectorWorldView* m_xyWorldView;
    QM3DSelectorWorldView* m_xzWorldView;
    QSlider* m_scaleS;
    QLabel* m_titleTextField;
    bool m_showing = false; // controls being set from the selection, not by the user
};
