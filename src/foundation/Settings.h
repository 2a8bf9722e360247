#pragma once
// User defaults: typed values by key over QSettings (organisation and application "Quillmere").
// No defaults are registered: an absent key, or a value that is not of the asked kind, reads as
// false, 0 or empty.
#include "foundation/Dictionary.h"

#include <QSettings>
#include <QString>
#include <memory>

class Settings {
public:
    // The user's defaults.
    Settings();
    // Defaults kept in the given file (INI format); tests use a temporary one.
    explicit Settings(const QString& filePath);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The defaults of this process: the user's unless start-up (or a test) installed others.
    static Settings& standardSettings();
    // Takes over the process's defaults; nullptr returns to the user's. Returns the previous.
    static std::unique_ptr<Settings> setStandardSettings(std::unique_ptr<Settings> settings);

    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const; // numbers read as their text
    QVariantList arrayForKey(const QString& key) const;
    Dictionary dictionaryForKey(const QString& key) const;
    QVariant objectForKey(const QString& key) const; // invalid when absent
    bool contains(const QString& key) const;

    void setBool(bool value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    void setFloat(float value, const QString& key);
    void setDouble(double value, const QString& key);
    void setString(const QString& value, const QString& key);
    void setObject(const QVariant& value, const QString& key); // an invalid value removes the key
    void removeObjectForKey(const QString& key);

    // Writes pending changes to storage; true when the storage is fine.
    bool synchronize();
    // The folder the settings file is kept in (other per-user files go beside it).
    QString folder() const;

private:
    std::unique_ptr<QSettings> m_settings;
};
