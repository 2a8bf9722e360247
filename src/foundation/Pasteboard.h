#pragma once
// A clipboard holding one datum per type name; putting new content starts with clear().
#include <QByteArray>
#include <QString>
#include <QStringList>

class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual void clear() = 0;
    virtual void setData(const QString& type, const QByteArray& data) = 0;
    virtual QByteArray data(const QString& type) const = 0; // empty when the type is not offered
    virtual QStringList types() const = 0;
    bool hasType(const QString& type) const { return types().contains(type); }
};
