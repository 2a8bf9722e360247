#pragma once
// The panel that shows picture loading: a title, a bar and a "Cancel" button. The desktop shows a
// modal panel, the command line prints to standard error, tests record. Loading asks after every
// picture whether the user cancelled, and stops after that picture.
#include <QString>

class QMProgressPanel {
public:
    virtual ~QMProgressPanel() = default;
    virtual void begin(const QString& title) = 0; // shows the panel, bar at 0
    virtual void progress(int index, int count) = 0; // bar at index / count
    virtual bool cancelled() = 0; // runs the panel's session once; true once "Cancel" was pressed
    virtual void end() = 0; // closes the panel
    // A line under the title ("Frame 120 of 250 — 0:04 left"); panels without one pass it by.
    virtual void detail(const QString& text) { (void)text; }
};
