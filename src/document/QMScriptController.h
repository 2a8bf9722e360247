#pragma once
// Runs a named subroutine of a script with up to five string arguments and answers its result.
// Scripts are sets of subroutines built into the program ("MailScripts" opens a new message in
// the user's mail program through xdg-email); further ones can be registered by name.
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMScriptController {
public:
    // A subroutine gets the arguments that were present and answers its result, or none with
    // a message in error.
    using Subroutine = std::function<std::optional<QString>(const QStringList& arguments, QString& error)>;
    using Script = QMap<QString, Subroutine>; // by subroutine name

    // The script of that name, or nullptr when there is none.
    static std::unique_ptr<QMScriptController> initWithScript(const QString& scriptName);
    // Adds a script; a name already taken (also by a built-in script) is refused.
    static bool registerScript(const QString& scriptName, Script script);
    static bool unregisterScript(const QString& scriptName);

    // The subroutine's result, or none. The arguments count up to the first absent one. An
    // argument holding a NUL character cannot be passed on ("!!! Can't build Applescript
    // parameters"); an unknown subroutine or one that fails prints "!!! Can't call Applescript
    // Subroutine", and its message is kept as lastError().
    std::optional<QString> callScriptFunction(const char* name,
        const std::optional<QString>& a1 = std::nullopt, const std::optional<QString>& a2 = std::nullopt,
        const std::optional<QString>& a3 = std::nullopt, const std::optional<QString>& a4 = std::nullopt,
        const std::optional<QString>& a5 = std::nullopt);
    QString lastError() const { return m_lastError; }

private:
    explicit QMScriptController(Script script)
        : m_script(std::move(script))
    {
    }

    Script m_script;
    QString m_lastError;
};
