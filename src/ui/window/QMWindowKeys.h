#pragma once
// The playhead's keys for a whole window: Space, the arrows and Page Up/Down reach the timeline
// wherever the focus is in the window (a list, a button, the 3-D view), except in a field where
// they edit text. Installed on the application, as key events go to the focused widget first.
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;
class QMTimeLineController;

class QMWindowKeys : public QObject {
    Q_OBJECT
public:
    // window: whose widgets' keys are taken; timeline: the controller they go to (none: nothing).
    QMWindowKeys(QWidget& window, std::function<QMTimeLineController*()> timeline);
    ~QMWindowKeys() override;

    // Whether the widget takes those keys for its own text editing.
    static bool isTextEntry(const QWidget* widget);
    // Whether the key (with its modifiers) is one of the playhead's keys.
    static bool isPlayheadKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    std::function<QMTimeLineController*()> m_timeline;
};
