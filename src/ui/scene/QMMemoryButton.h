#pragma once
// The small button under the 3-D view that shows the graphics memory in use, coloured by how much
// of the card's texture memory it takes; pressing it shows the details.
#include "rendering/QMOpenGLView.h"

#include <QToolButton>

class QMMemoryButton : public QToolButton, public QMMemoryInfoButton {
    Q_OBJECT
public:
    explicit QMMemoryButton(QWidget* parent = nullptr);
    void setMemoryTitle(const QString& title, const QColor& colour) override;
    QColor titleColour() const { return m_colour; }

private:
    QColor m_colour;
};
