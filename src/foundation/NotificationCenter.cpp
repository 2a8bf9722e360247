#include "foundation/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(
    const void* observer, const QString& name, const void* object, Callback callback)
{
    if (!callback)
        return;
    m_entries.push_back(std::make_shared<Entry>(Entry { observer, name, object, std::move(callback) }));
}

void NotificationCenter::removeMatching(const void* observer, const QString* name, const void* const* object)
{
    // Entries are marked as well as erased: a post in progress holds its own references and must
    // skip them.
    auto matches = [&](const std::shared_ptr<Entry>& e) {
        if (e->observer != observer)
            return false;
        if (name && !name->isEmpty() && e->name != *name)
            return false;
        if (object && *object && e->object != *object)
            return false;
        e->removed = true;
        return true;
    };
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), matches), m_entries.end());
}

void NotificationCenter::removeObserver(const void* observer)
{
    removeMatching(observer, nullptr, nullptr);
}

void NotificationCenter::removeObserver(const void* observer, const QString& name)
{
    removeMatching(observer, &name, nullptr);
}

void NotificationCenter::removeObserver(const void* observer, const QString& name, const void* object)
{
    removeMatching(observer, &name, &object);
}

void NotificationCenter::post(const Notification& notification)
{
    // A snapshot, so callbacks may add and remove observers while we walk it.
    const std::vector<std::shared_ptr<Entry>> snapshot = m_entries;
    for (const auto& e : snapshot) {
        if (e->removed)
            continue;
        if (!e->name.isEmpty() && e->name != notification.name)
            continue;
        if (e->object && e->object != notification.object)
            continue;
        // The callback may remove its own entry; the snapshot keeps the function alive meanwhile.
        e->callback(notification);
    }
}

void NotificationCenter::post(const QString& name, const void* object, const Dictionary& userInfo)
{
    post(Notification { name, object, userInfo });
}
