#pragma once
// Named notifications between subsystems: posters do not know their observers. Observers are
// called synchronously, in the order they were added.
#include "foundation/Dictionary.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct Notification {
    QString name;
    const void* object = nullptr; // the poster, or whatever the name's convention says
    Dictionary userInfo;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's center, used by every subsystem that posts or observes across layers.
    static NotificationCenter& defaultCenter();

    // An empty name matches every name, a null object every object. The observer pointer is only
    // a token for removal; it is never dereferenced.
    void addObserver(const void* observer, const QString& name, const void* object, Callback callback);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const QString& name);
    void removeObserver(const void* observer, const QString& name, const void* object);

    // Observers removed by a callback during the post are not called afterwards; observers added
    // during a post first hear the next one.
    void post(const Notification& notification);
    void post(const QString& name, const void* object = nullptr, const Dictionary& userInfo = {});

    int observerCount() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        const void* observer;
        QString name;
        const void* object;
        Callback callback;
        bool removed = false;
    };
    void removeMatching(const void* observer, const QString* name, const void* const* object);

    std::vector<std::shared_ptr<Entry>> m_entries;
};
