/*
 * Reads and writes user defaults through one QSettings object, and holds the instance the whole
 * process shares. The typed readers fetch the raw variant with objectForKey() and look at its type
 * first: text goes through the parsers in the anonymous namespace, other types through the dict
 * converters. A failed conversion ends as false, 0 or empty, so a caller who must tell an absent
 * key from a stored zero asks contains(). Setters change the QSettings object, and synchronize()
 * pushes the changes to storage and reports the outcome.
 */
#include "foundation/Settings.h"

#include <QFileInfo>

#include <cmath>

namespace {
std::unique_ptr<Settings>& installedStandard()
{
    // Null until standardSettings() first needs it, and null again after
    // setStandardSettings(nullptr).
    static std::unique_ptr<Settings> settings;
    return settings;
}

// INI storage gives numbers and booleans back as text once the file has been re-read, so text is
// accepted where it spells a value of the asked kind; any other text reads as false or 0.
std::optional<double> realFromText(const QString& text)
{
    bool ok = false;
    const double r = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(r))
        return r;
    return std::nullopt;
}

std::optional<qint64> integerFromText(const QString& text)
{
    // Whole numbers are parsed directly because a detour through double would lose digits above
    // 2^53. Text such as "1.5e3" fails here and takes the path through realFromText() as 1500.0.
    bool ok = false;
    const qint64 i = text.trimmed().toLongLong(&ok);
    if (ok)
        return i;
    if (const auto r = realFromText(text))
        return dict::toInteger(QVariant(*r));
    return std::nullopt;
}

std::optional<bool> booleanFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("no"))
        return false;
    // Numeric text counts as true unless it is zero: "1" and "0.5" give true, "0.0" gives false,
    // and "maybe" gives no value, which boolForKey() turns into false.
    if (const auto r = realFromText(t))
        return *r != 0.0;
    return std::nullopt;
}
} // namespace

Settings::Settings()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
        QStringLiteral("Quillmere"), QStringLiteral("Quillmere")))
{
}

Settings::Settings(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

Settings::~Settings() = default;

Settings& Settings::standardSettings()
{
    auto& settings = installedStandard();
    if (!settings)
        settings = std::make_unique<Settings>();
    return *settings;
}

// Ownership of the previous object passes to the caller. References obtained earlier from
// standardSettings() point into that object, so they stay valid only while the caller keeps it.
// The result is null when nothing had been installed or created yet.
std::unique_ptr<Settings> Settings::setStandardSettings(std::unique_ptr<Settings> settings)
{
    std::unique_ptr<Settings> previous = std::move(installedStandard());
    installedStandard() = std::move(settings);
    return previous;
}

QVariant Settings::objectForKey(const QString& key) const
{
    return m_settings->value(key);
}

bool Settings::contains(const QString& key) const
{
    return m_settings->contains(key);
}

bool Settings::boolForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString)
        return booleanFromText(v.toString()).value_or(false);
    return dict::toBoolean(v).value_or(false);
}

qint64 Settings::integerForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString)
        return integerFromText(v.toString()).value_or(0);
    return dict::toInteger(v).value_or(0);
}

double Settings::doubleForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString)
        return realFromText(v.toString()).value_or(0.0);
    return dict::toReal(v).value_or(0.0);
}

float Settings::floatForKey(const QString& key) const
{
    // Narrowing loses nothing for a value stored by setFloat(), since that double is exactly a
    // float.
    return static_cast<float>(doubleForKey(key));
}

QString Settings::stringForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // Booleans are turned away before the numeric test, so a stored true reads as empty rather
    // than as text.
    if (v.typeId() == QMetaType::Bool)
        return {};
    if (dict::toReal(v))
        return v.toString();
    return {};
}

QVariantList Settings::arrayForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    // A string list is converted to a general list; a single value of another kind is not wrapped
    // but reads as an empty list.
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList)
        return v.toList();
    return {};
}

Dictionary Settings::dictionaryForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : Dictionary {};
}

void Settings::setBool(bool value, const QString& key)
{
    m_settings->setValue(key, value);
}
void Settings::setInteger(qint64 value, const QString& key)
{
    m_settings->setValue(key, value);
}
void Settings::setFloat(float value, const QString& key)
{
    // Stored as the double the float stands for, so it reads back exactly.
    m_settings->setValue(key, static_cast<double>(value));
}
void Settings::setDouble(double value, const QString& key)
{
    m_settings->setValue(key, value);
}
void Settings::setString(const QString& value, const QString& key)
{
    m_settings->setValue(key, value);
}

void Settings::setObject(const QVariant& value, const QString& key)
{
    if (!value.isValid())
        m_settings->remove(key);
    else if (value.typeId() == QMetaType::QStringList)
        // INI storage writes a list of one string as that string, which reads back as text:
        // a general list keeps its kind.
        m_settings->setValue(key, value.toList());
    else
        m_settings->setValue(key, value);
}

void Settings::removeObjectForKey(const QString& key)
{
    m_settings->remove(key);
}

QString Settings::folder() const
{
    // Only the path is taken apart, so the file need not exist yet: /tmp/a/test.ini gives /tmp/a.
    return QFileInfo(m_settings->fileName()).absolutePath();
}

bool Settings::synchronize()
{
    // sync() must come before status(), because a failed write shows in the status only once it
    // has been tried.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
