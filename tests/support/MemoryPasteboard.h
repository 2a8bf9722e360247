#pragma once
// Test pasteboard kept in memory; types are listed in the order they were first set.
#include "foundation/Pasteboard.h"

#include <QMap>

class MemoryPasteboard : public Pasteboard {
public:
    void clear() override
    {
        m_types.clear();
        m_data.clear();
    }
    void setData(const QString& type, const QByteArray& data) override
    {
        if (!m_data.contains(type))
            m_types << type;
        m_data.insert(type, data);
    }
    QByteArray data(const QString& type) const override { return m_data.value(type); }
    QStringList types() const override { return m_types; }

private:
    QStringList m_types;
    QMap<QString, QByteArray> m_data;
};
