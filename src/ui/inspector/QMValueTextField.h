#pragma once
// A numeric field with a stepping zone at each end: a press within 8 points of the left end
// steps down, of the right end up, repeating every 0.1 s while held. Text with a blank is
// refused while typing; leaving the field without a change takes nothing.
#include <QLineEdit>
#include <QString>
#include <QTimer>

class QMValueTextField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int steppingZone = 8;
    static constexpr int cursorZone = 9;
    static constexpr int repeatMilliseconds = 100;

    explicit QMValueTextField(QWidget* parent = nullptr);

    // The display format ("#,##0.00", "0.0", "0"…); empty: no formatter.
    void setFormat(const QString& format);
    QString format() const { return m_format; }
    void setRange(double minimum, double maximum);
    double value() const;
    void setValue(double value);
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    bool didChangeDuringEditing() const { return m_didChangeDuringEditing; }

    // The step of a press in the stepping zones for a display format.
    static double stepForFormat(const QString& format, bool hasFormatter = true);
    // The value as the format shows it.
    static QString textForValue(double value, const QString& format);

signals:
    // After a step or an accepted edit, with the field; completesEdit for the release of a
    // stepping press or an edit ended with Return, Enter or by leaving the field.
    void valueAction(QMValueTextField* field, bool completesEdit);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void step();
    void textWasEdited(const QString& text);
    void finishEditing(bool leaveEditMode);

    QString m_format;
    double m_minimum = -1e9;
    double m_maximum = 1e9;
    int m_tag = 0;
    bool m_didChangeDuringEditing = false;
    QString m_lastValue;
    int m_lastCursor = 0;
    QString m_valueAtStart;
    QTimer m_repeat;
    int m_stepDirection = 0;
    int m_stepsMade = 0;
};
