#pragma once
// A colour well: a button filled with its colour that opens a colour panel. Choosing in the
// panel changes the colour at once (not final); OK completes the edit, Cancel goes back to the
// colour the panel opened with (also final, so the edit is closed either way).
#include <QColor>
#include <QColorDialog>
#include <QPointer>
#include <QPushButton>

class QMColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit QMColorWell(QWidget* parent = nullptr);
    ~QMColorWell() override;

    QColor color() const { return m_color; }
    // From the model: no signal.
    void setColor(const QColor& color);
    // The open panel, or none.
    QColorDialog* colorPanel() const { return m_panel; }
    void openColorPanel();

signals:
    void colorChanged(const QColor& color, bool finalChange);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::white;
    QColor m_colorAtOpen;
    QPointer<QColorDialog> m_panel;
};
