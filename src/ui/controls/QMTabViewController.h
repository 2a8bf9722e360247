#pragma once
// A tab bar drawn by a view of its own over a tab view whose own bar is hidden: tabs 80 points
// wide from the left, the first with a rounded left end, the last with a rounded right end, the
// selected one darker. A press selects the tab under it, except beyond the last tab or on a tab
// whose label is empty; Left and Right select the neighbours.
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

class QMTabViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabWidth = 80;
    static constexpr int barHeight = 26;

    explicit QMTabViewController(QWidget* parent = nullptr);

    // Hides the tab view's own bar and follows its selection and tabs.
    void setTabView(QTabWidget* tabView);
    QTabWidget* tabView() const { return m_tabView; }

    // The tab a press at x selects, or -1 (beyond the last tab, or an empty label).
    int tabIndexAt(double x) const;
    QRect tabRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    // Both only redraw the bar.
    void tabViewDidSelectTabViewItem(int index);
    void tabViewDidChangeNumberOfTabViewItems();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QTabWidget> m_tabView;
};
