/*
 * Looks up a script by name, first among the built-in ones and then among those registered at run
 * time, and runs its subroutines on string arguments. The registry is one map for the whole
 * process, while a controller holds its own copy of its script, so unregistering a name leaves
 * controllers already made from it working.
 */
#include "document/QMScriptController.h"

#include "document/QMMailScripts.h"
#include "foundation/Log.h"

namespace {

// Being local to the function, the map is built on first use, so static initialisers elsewhere can
// already register scripts.
QMap<QString, QMScriptController::Script>& registeredScripts()
{
    static QMap<QString, QMScriptController::Script> scripts;
    return scripts;
}

std::optional<QMScriptController::Script> builtInScript(const QString& name)
{
    if (name == QLatin1String("MailScripts"))
        return qmMailScripts();
    return std::nullopt;
}

} // namespace

std::unique_ptr<QMScriptController> QMScriptController::initWithScript(const QString& scriptName)
{
    if (std::optional<Script> script = builtInScript(scriptName))
        return std::unique_ptr<QMScriptController>(new QMScriptController(std::move(*script)));
    const auto it = registeredScripts().constFind(scriptName);
    if (it == registeredScripts().cend())
        return nullptr;
    return std::unique_ptr<QMScriptController>(new QMScriptController(*it));
}

bool QMScriptController::registerScript(const QString& scriptName, Script script)
{
    // initWithScript looks at the built-in scripts first, so a script registered under a built-in
    // name could not be reached.
    if (scriptName.isEmpty() || builtInScript(scriptName) || registeredScripts().contains(scriptName))
        return false;
    registeredScripts().insert(scriptName, std::move(script));
    return true;
}

bool QMScriptController::unregisterScript(const QString& scriptName)
{
    return registeredScripts().remove(scriptName) > 0;
}

std::optional<QString> QMScriptController::callScriptFunction(const char* name,
    const std::optional<QString>& a1, const std::optional<QString>& a2, const std::optional<QString>& a3,
    const std::optional<QString>& a4, const std::optional<QString>& a5)
{
    // Cleared first so that lastError() speaks of the latest call; a call stopped by a NUL
    // argument leaves it empty.
    m_lastError.clear();
    QStringList arguments;
    // With a1 "x", a2 absent and a3 "y" the list holds just "x"; an empty but present string still
    // counts as an argument.
    for (const std::optional<QString>* a : { &a1, &a2, &a3, &a4, &a5 }) {
        if (!*a)
            break; // an absent argument ends the list
        // Passed on through its 8-bit form; a NUL would cut a program argument short.
        const QString text = QString::fromUtf8((*a)->toUtf8());
        if (text.contains(QChar(0))) {
            qmPrint("!!! Can't build Applescript parameters");
            return std::nullopt;
        }
        arguments << text;
    }
    const auto subroutine = m_script.constFind(QString::fromUtf8(name ? name : ""));
    std::optional<QString> result;
    if (subroutine != m_script.cend())
        result = (*subroutine)(arguments, m_lastError);
    else
        m_lastError = QStringLiteral("no subroutine '%1'").arg(QString::fromUtf8(name ? name : ""));
    if (!result) {
        qmPrint("!!! Can't call Applescript Subroutine");
        return std::nullopt;
    }
    return result;
}
