#pragma once
// The movie reader's internal-error exception: the fixed text of the failed check and the reader's
// source name. It abandons the current operation; the event loop reports it and goes on.
#include <stdexcept>
#include <string>

class QMQTMovieError : public std::runtime_error {
public:
    explicit QMQTMovieError(const std::string& text)
        : std::runtime_error(text)
    {
    }
    static const char* sourceFile() { return "QMQTMovie"; }
};
