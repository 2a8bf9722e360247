/*
 * Keeps one colour and edits it through a QColorDialog that is created on demand and destroys
 * itself on closing. Live changes are emitted as not final; accepting or cancelling emits a final
 * one, and cancelling first puts back the colour saved at opening. The QPointer turns null once
 * the panel is gone, which is how a later click knows to build a new one.
 */
#include "ui/controls/QMColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>

QMColorWell::QMColorWell(QWidget* parent)
    : QPushButton(parent)
{
    setFixedSize(48, 22);
    connect(this, &QPushButton::clicked, this, &QMColorWell::openColorPanel);
}

QMColorWell::~QMColorWell()
{
    delete m_panel;
}

void QMColorWell::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void QMColorWell::openColorPanel()
{
    if (m_panel) {
        m_panel->raise();
        return;
    }
    m_colorAtOpen = m_color;
    m_panel = new QColorDialog(m_color, this);
    m_panel->setAttribute(Qt::WA_DeleteOnClose);
    m_panel->setWindowTitle(accessibleName().isEmpty() ? QStringLiteral("Colours") : accessibleName());
    m_panel->setOption(QColorDialog::ShowAlphaChannel, false);
    connect(m_panel, &QColorDialog::currentColorChanged, this, [this](const QColor& colour) {
        if (!colour.isValid() || colour == m_color)
            return;
        m_color = colour;
        update();
        emit colorChanged(m_color, false);
    });
    // Emitted even when the colour equals the last live one, because listeners need the final flag
    // to close the edit.
    connect(m_panel, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
        m_color = colour;
        update();
        emit colorChanged(m_color, true);
    });
    connect(m_panel, &QDialog::rejected, this, [this] {
        m_color = m_colorAtOpen;
        update();
        emit colorChanged(m_color, true);
    });
    m_panel->open();
}

void QMColorWell::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(m_color);
    painter.drawRect(rect().adjusted(5, 5, -6, -6));
}
