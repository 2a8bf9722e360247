#pragma once
// The small button under the 3-D view that shows the graphics memory in use, coloured by how much
// of the card's texture memory it takes; pressing it shows the details. It paints every pixel
// itself, background first, so a new title never lands on the digits of the old one, and keeps
// its colour readable on a light or a dark palette.
#include "rendering/QMOpenGLView.h"

#include <QToolButton>

class QMMemoryButton : public QToolButton, public QMMemoryInfoButton {
    Q_OBJECT
public:
    explicit QMMemoryButton(QWidget* parent = nullptr);
    void setMemoryTitle(const QString& title, const QColor& colour) override;
    // The colour asked for, and the one drawn (made lighter or darker until it stands out from
    // the background).
    QColor titleColour() const { return m_colour; }
    QColor drawnTitleColour() const;
    QSize sizeHint() const override;

    // The colour moved away from the background's lightness until the two differ enough to read.
    static QColor readableOn(const QColor& colour, const QColor& background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
