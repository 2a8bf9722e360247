/*
 * Puts a 3-D point selector into plug-in panels and joins it to the plug-in's picker object.
 * attachToPanel() looks for widgets marked with a picker pointer, fills them with a view and hands
 * that view to the picker. Points then pass through the view to the inner selector as three
 * floats, and the selector's change signal is relayed to the delegate, if there is one.
 */
#include "ui/controls/QMPlugin3DSelectorView.h"

#include "ui/window/QM3DSelectorView.h"

#include <QVBoxLayout>

QMPlugin3DSelectorView::QMPlugin3DSelectorView(QWidget* parent)
    : QWidget(parent)
    , m_selector(new QM3DSelectorView)
{
    setAccessibleName(QStringLiteral("3-D point"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_selector);
    connect(m_selector, &QM3DSelectorView::selector3DDidChange, this, [this] {
        if (m_delegate)
            m_delegate->selector3DDidChange(this);
    });
}

QMPlugin3DSelectorView::~QMPlugin3DSelectorView()
{
    // The picker lives in the plug-in and may outlive this view.
    if (m_delegate && m_delegate->selector() == this)
        m_delegate->setSelector(nullptr);
}

int QMPlugin3DSelectorView::attachToPanel(QWidget* panel)
{
    if (!panel)
        return 0;
    QList<QWidget*> candidates = panel->findChildren<QWidget*>();
    // findChildren() leaves out the panel itself, which may carry the mark too.
    candidates.prepend(panel);
    int attached = 0;
    for (QWidget* placeholder : candidates) {
        const QVariant marked = placeholder->property(QMPlugin3DSelector::placeholderProperty);
        auto* picker = static_cast<QMPlugin3DSelector*>(marked.value<void*>());
        // An unmarked widget yields a null picker. One that already holds a view is skipped, so
        // attaching twice adds nothing the second time and returns 0.
        if (!picker || placeholder->findChild<QMPlugin3DSelectorView*>(QString(), Qt::FindDirectChildrenOnly))
            continue;
        auto* view = new QMPlugin3DSelectorView(placeholder);
        auto* layout = placeholder->layout() ? placeholder->layout() : new QVBoxLayout(placeholder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        picker->setSelector(view);
        ++attached;
    }
    return attached;
}

void QMPlugin3DSelectorView::set3DSelection(const float* point)
{
    m_selector->set3DSelection(point[0], point[1], point[2]);
}

void QMPlugin3DSelectorView::get3DSelection(float* point) const
{
    const std::array<float, 3> p = m_selector->get3DSelection();
    for (size_t i = 0; i < 3; ++i)
        point[i] = p[i];
}

void QMPlugin3DSelectorView::update3DSelection(QObject* sender)
{
    const QVariant tag = sender ? sender->property("tag") : QVariant();
    // With no sender, or no tag on it, the selector is passed Redisplay.
    m_selector->update3DSelection(tag.isValid() ? tag.toInt() : QM3DSelectorView::Redisplay);
}
