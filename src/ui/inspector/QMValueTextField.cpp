/*
 * Turns a line edit into a number editor whose only store of the number is its text: reading
 * parses the text, and writing clamps, formats and replaces it. A press in an end zone sets a
 * direction and starts a timer; its ticks step the text and signal unfinished changes, and the
 * release signals the finished one. Typed text stays raw until Return, Enter or loss of focus,
 * when it is compared with the copy taken on focus-in, normalized and signalled. The step size and
 * the decimals shown both come from the display format.
 */
#include "ui/inspector/QMValueTextField.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QMValueTextField::QMValueTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignCenter);
    // The margins keep the text clear of the two zones, so a press meant for the text does not
    // land on an arrow.
    setTextMargins(steppingZone, 0, steppingZone, 0);
    m_repeat.setInterval(repeatMilliseconds);
    connect(&m_repeat, &QTimer::timeout, this, &QMValueTextField::step);
    connect(this, &QLineEdit::textEdited, this, &QMValueTextField::textWasEdited);
    // Without tracking, move events arrive only while a button is down, and the cursor shape would
    // not follow a plain hover.
    setMouseTracking(true);
}

// Picks one unit of the last decimal shown: "#,##0.00" gives 0.01, "0.0" gives 0.1 and "0" gives
// 1.
double QMValueTextField::stepForFormat(const QString& format, bool hasFormatter)
{
    if (!hasFormatter)
        return 0.01;
    // The positive part of a "positive;negative" format.
    QString f = format.section(QLatin1Char(';'), 0, 0);
    // Drops a suffix after the last zero, so "0.0%" is judged as "0.0". A format without a zero
    // ends up empty and steps by 0.01.
    while (!f.isEmpty() && !f.endsWith(QLatin1Char('0')))
        f.chop(1);
    double step = f.endsWith(QLatin1Char('0')) ? 1.0 : 0.01;
    if (f.endsWith(QLatin1String("0.0")))
        step = 0.1;
    if (f.endsWith(QLatin1String("0.00")))
        step = 0.01;
    if (f.endsWith(QLatin1String("0.000")))
        step = 0.001;
    if (f.endsWith(QLatin1String("0.0000")))
        step = 0.0001;
    return step;
}

QString QMValueTextField::textForValue(double value, const QString& format)
{
    // Without a format the text has up to six significant digits.
    if (format.isEmpty())
        return QString::number(value, 'g', 6);
    const QString f = format.section(QLatin1Char(';'), 0, 0);
    const qsizetype point = f.indexOf(QLatin1Char('.'));
    int decimals = 0;
    // Counts the zeros directly after the point: two for "0.00", none when there is no point.
    if (point >= 0)
        while (point + 1 + decimals < f.size() && f[point + 1 + decimals] == QLatin1Char('0'))
            ++decimals;
    QLocale locale = QLocale::c();
    // The C locale omits group separators unless told otherwise.
    locale.setNumberOptions(
        f.contains(QLatin1Char(',')) ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    // Rounding first exposes a negative zero: -0.004 with two decimals becomes -0, which compares
    // equal to 0 and is shown as "0.00".
    const double rounded = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    // "-0" reads as "0".
    return locale.toString(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

void QMValueTextField::setFormat(const QString& format)
{
    m_format = format;
    // The number passes through the old text, so digits it did not show are gone: 0.25 shown as
    // "0.3" becomes "0.30" under "0.00".
    setValue(value());
}

// The text on display is not clamped here; the limits apply from the next setValue. The minimum
// must not exceed the maximum, as std::clamp requires.
void QMValueTextField::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

double QMValueTextField::value() const
{
    QString t = text();
    // Group separators would make the parse fail: "1,250.5" is read as 1250.5. Empty or unreadable
    // text counts as 0.
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

void QMValueTextField::setValue(double value)
{
    // setText does not emit textEdited, so values set by code never pass through textWasEdited.
    setText(textForValue(std::clamp(value, m_minimum, m_maximum), m_format));
}

void QMValueTextField::step()
{
    const double s = stepForFormat(m_format, !m_format.isEmpty());
    setValue(value() + m_stepDirection * s);
    // Tells the release that the timer has already stepped.
    ++m_stepsMade;
    emit valueAction(this, false);
}

void QMValueTextField::mousePressEvent(QMouseEvent* event)
{
    const double x = event->position().x();
    if (event->button() != Qt::LeftButton || (x > steppingZone && x < width() - steppingZone)) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    // A non-zero direction marks a stepping press for the move and release handlers. The first
    // step waits for the timer or the release.
    m_stepDirection = x <= steppingZone ? -1 : 1;
    m_stepsMade = 0;
    m_repeat.start();
    event->accept();
}

void QMValueTextField::mouseMoveEvent(QMouseEvent* event)
{
    const double x = event->position().x();
    setCursor(x >= cursorZone && x <= width() - cursorZone ? Qt::IBeamCursor : Qt::ArrowCursor);
    // Dragging while stepping is ignored.
    if (m_stepDirection == 0)
        QLineEdit::mouseMoveEvent(event);
}

void QMValueTextField::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_stepDirection == 0) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    m_repeat.stop();
    // A click shorter than the 100 ms interval has made no step yet, so it gets its one step here:
    // 0.50 becomes 0.51 under "0.00". A press held for about 350 ms has made three and gets no
    // more.
    if (m_stepsMade == 0) {
        const double s = stepForFormat(m_format, !m_format.isEmpty());
        setValue(value() + m_stepDirection * s);
    }
    m_stepDirection = 0;
    emit valueAction(this, true);
}

void QMValueTextField::focusInEvent(QFocusEvent* event)
{
    m_didChangeDuringEditing = false;
    m_lastValue = text();
    m_lastCursor = cursorPosition();
    // Serves both as the text Escape restores and as the reference for deciding whether anything
    // changed.
    m_valueAtStart = text();
    QLineEdit::focusInEvent(event);
}

void QMValueTextField::textWasEdited(const QString& edited)
{
    if (!edited.isEmpty() && edited.contains(QLatin1Char(' '))) {
        const QSignalBlocker block(this);
        // Puts back the last accepted text. setText moves the cursor to the end, so its position
        // is restored as well.
        setText(m_lastValue);
        setCursorPosition(m_lastCursor);
    }
    m_lastValue = text();
    m_lastCursor = cursorPosition();
    m_didChangeDuringEditing = true;
}

// The comparison is by text, so "7" typed over "7.00" counts as an edit even though the number is
// equal.
void QMValueTextField::finishEditing(bool leaveEditMode)
{
    if (text() != m_valueAtStart) {
        // Rewrites the entry in range and in format, so "7" becomes "7.00" under "0.00". The
        // reference is taken afterwards and therefore matches the normalized text.
        setValue(value());
        m_valueAtStart = text();
        m_lastValue = text();
        emit valueAction(this, true);
    }
    m_didChangeDuringEditing = false;
    // Losing focus calls this method again through focusOutEvent; the reference is already updated
    // by then, so one edit does not signal twice.
    if (leaveEditMode)
        clearFocus();
}

void QMValueTextField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finishEditing(true);
        // An accepted key does not travel on to the parent widget, where a dialog might take
        // Return for its default button.
        event->accept();
        return;
    case Qt::Key_Escape:
        // Aborting takes nothing: the text from the start of editing comes back.
        setText(m_valueAtStart);
        m_didChangeDuringEditing = false;
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void QMValueTextField::focusOutEvent(QFocusEvent* event)
{
    finishEditing(false);
    QLineEdit::focusOutEvent(event);
}

void QMValueTextField::paintEvent(QPaintEvent* event)
{
    // The base class paints first, since its background would cover the arrows.
    QLineEdit::paintEvent(event);
    // The two stepping arrows inside the ends.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Text));
    const double cy = height() / 2.0;
    QPainterPath left;
    // The arrows span 2 to 7 points from each end, inside the 8-point zones that react to a press.
    left.moveTo(2, cy);
    left.lineTo(7, cy - 4);
    left.lineTo(7, cy + 4);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(width() - 2, cy);
    right.lineTo(width() - 7, cy - 4);
    right.lineTo(width() - 7, cy + 4);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
}
