/*
 * Shows a single dialog for a whole nest of begin/end pairs: the outermost begin() creates it and
 * the matching end() destroys it. In between, progress() and detail() update it, and without a
 * dialog they do nothing.
 */
#include "ui/platform/QMProgressDialogPanel.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {
constexpr int kSteps = 1000;
}

QMProgressDialogPanel::QMProgressDialogPanel(QWidget* parent)
    : m_parent(parent)
{
}

QMProgressDialogPanel::~QMProgressDialogPanel() = default;

void QMProgressDialogPanel::begin(const QString& title)
{
    if (m_depth++ > 0 && m_dialog) {
        // An inner begin() changes only the label and restarts the bar; the window title stays the
        // outer one, which detail() uses as its first line.
        m_dialog->setLabelText(title);
        m_dialog->setValue(0);
        return;
    }
    m_dialog = std::make_unique<QProgressDialog>(title, QStringLiteral("Cancel"), 0, kSteps, m_parent);
    m_dialog->setWindowTitle(title);
    m_dialog->setAccessibleName(title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    // Otherwise a full bar would reset and hide the dialog while an outer task still runs.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_dialog->show();
    QCoreApplication::processEvents();
}

void QMProgressDialogPanel::progress(int index, int count)
{
    if (!m_dialog || count <= 0)
        return;
    // Scaled in 64 bits, since a large index times 1000 would overflow an int; 3 of 8 gives 375.
    m_dialog->setValue(int(qint64(kSteps) * qBound(0, index, count) / count));
}

bool QMProgressDialogPanel::cancelled()
{
    if (!m_dialog)
        return false;
    QCoreApplication::processEvents();
    // Tested again, because a handler run by processEvents() may have called end().
    return m_dialog && m_dialog->wasCanceled();
}

void QMProgressDialogPanel::detail(const QString& text)
{
    if (!m_dialog)
        return;
    const QString label = m_dialog->windowTitle() + QLatin1Char('\n') + text;
    if (m_dialog->labelText() != label)
        m_dialog->setLabelText(label);
}

void QMProgressDialogPanel::end()
{
    if (m_depth > 0 && --m_depth > 0)
        return;
    m_dialog.reset();
}
