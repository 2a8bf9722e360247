/*
 * Gives labels and buttons an accessible name that follows their visible text, stripped of markup.
 * An empty label falls back on its role, kept as its description, and a button puts its role
 * first.
 */
#include "ui/controls/QMShownText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextDocumentFragment>

namespace {

// What is read out: rich text without its markup, lines joined as a reader pauses between them.
QString spoken(const QString& text, Qt::TextFormat format)
{
    QString plain = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))
        ? QTextDocumentFragment::fromHtml(text).toPlainText()
        : text;
    // Must come before simplified(), which would turn a newline into a plain space: "Take 1\nLayer
    // 2" becomes "Take 1, Layer 2".
    plain.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return plain.simplified();
}

} // namespace

void qmMakeShownTextLabel(QLabel& label, const QString& role)
{
    // Set first, because qmSetShownText reads it back when the label is empty.
    label.setAccessibleDescription(role);
    qmSetShownText(label, label.text());
}

void qmSetShownText(QLabel& label, const QString& text)
{
    label.setText(text);
    const QString name = spoken(text, label.textFormat());
    label.setAccessibleName(name.isEmpty() ? label.accessibleDescription() : name);
}

void qmSetShownTitle(QAbstractButton& button, const QString& role, const QString& title)
{
    button.setText(title);
    const QString shown = spoken(title, Qt::PlainText);
    button.setAccessibleName(shown.isEmpty() ? role : role + QStringLiteral(": ") + shown);
}
