#pragma once
// A text field of several lines that hands on its text once the user leaves it, so that a title
// typed in one go is one change (and one undo step).
#include <QPlainTextEdit>

class QMCommitTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    void committed();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
