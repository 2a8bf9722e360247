#pragma once
// The program's side of a plug-in's 3-D point picker: the point selector view, filling the
// placeholder the plug-in put into its panel, as the picker's QM3DSelection. Every change the
// user makes reaches the plug-in through the picker's delegate.
#include "animation/behaviors/QMPlugin3DSelector.h"

#include <QWidget>

class QM3DSelectorView;

class QMPlugin3DSelectorView : public QWidget, public QM3DSelection {
    Q_OBJECT
public:
    explicit QMPlugin3DSelectorView(QWidget* parent = nullptr);
    ~QMPlugin3DSelectorView() override;

    // Fills every placeholder of the panel that has no selector yet; the number filled.
    static int attachToPanel(QWidget* panel);

    QM3DSelectorView* selectorView() const { return m_selector; }

    // QM3DSelection
    void setDelegate(QMPlugin3DSelector* delegate) override { m_delegate = delegate; }
    void set3DSelection(const float* point) override;
    void get3DSelection(float* point) const override;
    // A slider or field of the selector (its tag property), or a redisplay without one.
    void update3DSelection(QObject* sender) override;

private:
    QM3DSelectorView* m_selector;
    QMPlugin3DSelector* m_delegate = nullptr;
};
