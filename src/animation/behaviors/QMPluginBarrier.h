#pragma once
// Every call into a plug-in's code passes through here: an exception it throws goes no further.
// The plug-in is named in the log and disabled for the rest of the process: no more instances
// are made of its class and no more calls reach the ones that exist.
#include <QString>

#include <exception>
#include <utility>

namespace QMPluginBarrier {

bool isDisabled(const QString& className);
// The library file of a class, so that messages name it.
void setFileOfClass(const QString& className, const QString& path);
// Logs what failed and disables the class.
void disable(const QString& className, const char* operation, const QString& reason);

// Runs `call` unless the class is disabled; true when it returned normally.
template <class Call> bool call(const QString& className, const char* operation, Call&& call) noexcept
{
    if (isDisabled(className))
        return false;
    try {
        std::forward<Call>(call)();
        return true;
    } catch (const std::exception& error) {
        disable(className, operation, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        disable(className, operation, QStringLiteral("an exception of unknown type"));
    }
    return false;
}

} // namespace QMPluginBarrier
