#pragma once
// Loading progress of the command-line program: one line on standard error, rewritten in place.
// It has no button, so loading is never cancelled.
#include "rendering/QMProgressPanel.h"

#include <cstdio>

class QMStderrProgressPanel : public QMProgressPanel {
public:
    explicit QMStderrProgressPanel(std::FILE* stream = stderr)
        : m_stream(stream)
    {
    }
    void begin(const QString& title) override;
    void progress(int index, int count) override;
    bool cancelled() override { return false; }
    void end() override;

private:
    std::FILE* m_stream;
    QString m_title;
    bool m_written = false;
};
