/*
 * Filters the key presses of the whole application and passes the playhead's keys in one window to
 * its timeline. eventFilter() narrows them down by window, text entry and key, and consumes only
 * those it hands on.
 */
#include "ui/window/QMWindowKeys.h"

#include "timeline/QMTimeLineController.h"
#include "ui/timeline/QMKeyTranslation.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

QMWindowKeys::QMWindowKeys(QWidget& window, std::function<QMTimeLineController*()> timeline)
    : QObject(&window)
    , m_window(window)
    , m_timeline(std::move(timeline))
{
    qApp->installEventFilter(this);
}

QMWindowKeys::~QMWindowKeys()
{
    qApp->removeEventFilter(this);
}

bool QMWindowKeys::isTextEntry(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

bool QMWindowKeys::isPlayheadKey(const QKeyEvent& event)
{
    // Alt changes what the keys do (by a second, a loop); Ctrl, Shift and Meta mean other commands.
    const Qt::KeyboardModifiers others = event.modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier);
    // Alt+Left leaves nothing here and passes, while Ctrl+Left is refused. The keypad flag is
    // masked out because macOS sets it for the arrow keys.
    if (others != Qt::NoModifier)
        return false;
    switch (event.key()) {
    case Qt::Key_Space:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool QMWindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees events of all objects, and the cast below needs a widget.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    // Keys of dialogues, menus and other windows stay theirs.
    // The focused widget is asked too: a key a text field leaves goes on to its parents.
    if (widget->window() != &m_window || isTextEntry(widget) || isTextEntry(m_window.focusWidget()))
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Asked for at each key press, so the controller may change or be absent.
    QMTimeLineController* timeline = m_timeline ? m_timeline() : nullptr;
    if (!timeline || !isPlayheadKey(key))
        return false;
    timeline->keyDown(qmTimeLineKey(key.key()), key.modifiers().testFlag(Qt::AltModifier));
    event->accept();
    // Stops delivery, so Space does not also press a focused button.
    return true;
}
