#pragma once
// The modal progress panel of the desktop program: a title, a bar and "Cancel". Every question
// whether the user cancelled serves the panel's events once, so the button can be pressed while
// pictures load or a movie is written on the main thread.
#include "rendering/QMProgressPanel.h"

#include <memory>

class QProgressDialog;
class QWidget;

class QMProgressDialogPanel : public QMProgressPanel {
public:
    explicit QMProgressDialogPanel(QWidget* parent = nullptr);
    ~QMProgressDialogPanel() override;
    void setParent(QWidget* parent) { m_parent = parent; }

    void begin(const QString& title) override;
    void progress(int index, int count) override;
    bool cancelled() override;
    void end() override;
    void detail(const QString& text) override;

    QProgressDialog* dialog() const { return m_dialog.get(); }

private:
    QWidget* m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    int m_depth = 0; // begin/end pairs may nest (pictures loading inside an export)
};
