#pragma once
// Alerts of the command-line program: title and message go to standard error and the default
// button (index 0) is the answer.
#include "foundation/AlertPresenter.h"

#include <cstdio>

class StderrAlertPresenter : public AlertPresenter {
public:
    explicit StderrAlertPresenter(std::FILE* stream = stderr)
        : m_stream(stream)
    {
    }
    int runAlert(const Alert& alert) override;

private:
    std::FILE* m_stream;
};
