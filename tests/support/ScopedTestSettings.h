#pragma once
// Points the process's defaults at a fresh temporary file for the life of a test, so no test
// reads or writes the user's real settings.
#include "foundation/Settings.h"

#include <QTemporaryDir>
#include <memory>

class ScopedTestSettings {
public:
    ScopedTestSettings()
    {
        m_previous = Settings::setStandardSettings(
            std::make_unique<Settings>(m_dir.filePath(QStringLiteral("Quillmere.ini"))));
    }
    ~ScopedTestSettings() { Settings::setStandardSettings(std::move(m_previous)); }
    ScopedTestSettings(const ScopedTestSettings&) = delete;
    ScopedTestSettings& operator=(const ScopedTestSettings&) = delete;

    Settings& settings() { return Settings::standardSettings(); }
    QString filePath() const { return m_dir.filePath(QStringLiteral("Quillmere.ini")); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_previous;
};
