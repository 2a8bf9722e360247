#pragma once
// Factories by class name, so files, plug-ins and bundles can name the classes they need.
// Layers fill their registries from explicit registration functions at start-up.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <class Base> class ClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Base>()>;

    // The first registration of a name wins; later ones are refused (false) so a plug-in cannot
    // replace a built-in class.
    bool registerClass(const QString& name, Factory factory)
    {
        if (name.isEmpty() || !factory || find(name))
            return false;
        m_entries.emplace_back(name, std::move(factory));
        return true;
    }

    bool unregisterClass(const QString& name)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->first == name) {
                m_entries.erase(it);
                return true;
            }
        }
        return false;
    }

    // nullptr for an unknown name (or a factory that made nothing).
    std::unique_ptr<Base> create(const QString& name) const
    {
        const Factory* factory = find(name);
        return factory ? (*factory)() : nullptr;
    }

    bool contains(const QString& name) const { return find(name) != nullptr; }

    // In registration order.
    QStringList classNames() const
    {
        QStringList names;
        names.reserve(static_cast<qsizetype>(m_entries.size()));
        for (const auto& entry : m_entries)
            names << entry.first;
        return names;
    }

private:
    const Factory* find(const QString& name) const
    {
        for (const auto& entry : m_entries)
            if (entry.first == name)
                return &entry.second;
        return nullptr;
    }

    std::vector<std::pair<QString, Factory>> m_entries;
};
