/*
 * Stacks a header above a content widget and folds the content away by shrinking itself to the
 * header's height. The button's checked state is the only record of open or closed; sizeHint() and
 * place() both read it, so they agree on the height.
 */
#include "ui/inspector/QMDisclosureBox.h"

#include <QResizeEvent>

QMDisclosureBox::QMDisclosureBox(QWidget* header, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_header(header)
    , m_content(content)
    , m_button(new QToolButton(header))
{
    m_header->setParent(this);
    m_content->setParent(this);
    m_button->setCheckable(true);
    m_button->setChecked(true);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setAutoRaise(true);
    m_button->setAccessibleName(QStringLiteral("Show or hide the options"));
    m_button->move(0, 0);
    connect(m_button, &QToolButton::clicked, this, [this] { toggleDisclosure(); });
    place();
}

QSize QMDisclosureBox::sizeHint() const
{
    const int w = std::max(m_header->sizeHint().width(), m_content->sizeHint().width());
    const int h = m_header->sizeHint().height() + (isDisclosed() ? m_content->sizeHint().height() : 0);
    return { w, h };
}

void QMDisclosureBox::place()
{
    // With a header 20 high and content 100 high, the box is 120 high when open and 20 when
    // closed; the content keeps its place at y = 20 in both cases.
    const int w = std::max(width(), sizeHint().width());
    const int hh = m_header->sizeHint().height();
    m_header->setGeometry(0, 0, w, hh);
    // Widgets grow downward, so the open content sits under the header; closed, it is hidden
    // outside the box.
    m_content->setGeometry(0, hh, w, m_content->sizeHint().height());
    m_content->setVisible(isDisclosed());
    resize(w, hh + (isDisclosed() ? m_content->sizeHint().height() : 0));
}

void QMDisclosureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_header->resize(width(), m_header->height());
    m_content->resize(width(), m_content->height());
}

void QMDisclosureBox::toggleDisclosure()
{
    // A click has already flipped the checkable button by now, so isDisclosed() gives the new
    // state. The box is resized before the delegate runs, because the delegate lays out by its
    // size.
    m_button->setArrowType(isDisclosed() ? Qt::DownArrow : Qt::RightArrow);
    place();
    updateGeometry();
    if (m_delegate)
        m_delegate(this);
}
