/*
 * Losing the focus reports an edit once, and only if the text was modified.
 */
#include "ui/inspector/QMCommitTextEdit.h"

void QMCommitTextEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (document()->isModified()) {
        document()->setModified(false);
        emit committed();
    }
}
