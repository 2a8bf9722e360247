#pragma once
// A container whose children are placed from the top down (the inspector's document view). It
// keeps the colour it is given but paints nothing itself, so the scroll view's background shows.
#include <QColor>
#include <QWidget>

class QMFlippedView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    QColor backgroundColor() const { return m_backgroundColor; }
    // Widgets already grow downward: y 0 is the top.
    static constexpr bool isFlipped() { return true; }

private:
    QColor m_backgroundColor;
};
