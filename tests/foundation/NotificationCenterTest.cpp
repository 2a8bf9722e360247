/*
 * Checks who is called, and in what order, when a notification is posted, including when observers
 * are added or removed from inside a callback. Callbacks append to a list of strings, and the
 * tests compare that list after each group of posts.
 */
#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {
struct Log {
    QStringList calls;
    NotificationCenter::Callback record(const QString& who)
    {
        // The callback keeps a pointer to this Log, so the Log must stay in place for as long as a
        // post can reach it.
        return [this, who](const Notification& n) { calls << who + ":" + n.name; };
    }
};
} // namespace

TEST(NotificationCenter, CallsMatchingObserversInOrderOfAddition)
{
    NotificationCenter center;
    Log log;
    // Only the addresses of these variables matter, as identities for observers and senders; their
    // values are never read.
    int a, b, c, d;
    int poster, other;
    center.addObserver(&b, "QMLoadMediaNotification", nullptr, log.record("b"));
    // An empty name matches every notification, and a null sender matches any sender.
    center.addObserver(&a, QString(), nullptr, log.record("a"));
    center.addObserver(&c, "QMLoadMediaNotification", &poster, log.record("c"));
    center.addObserver(&d, "QMUnloadMediaNotification", nullptr, log.record("d"));

    Dictionary seen;
    center.addObserver(
        &d, "QMLoadMediaNotification", nullptr, [&](const Notification& n) { seen = n.userInfo; });
    center.post("QMLoadMediaNotification", &poster, Dictionary { { "Track", 2 } });
    // Sent by other, so c, which listens to poster alone, is left out: three calls for the first
    // post and two for this one.
    center.post("QMLoadMediaNotification", &other);
    EXPECT_EQ(log.calls,
        (QStringList { "b:QMLoadMediaNotification", "a:QMLoadMediaNotification", "c:QMLoadMediaNotification",
            "b:QMLoadMediaNotification", "a:QMLoadMediaNotification" }));
    EXPECT_TRUE(seen.isEmpty()); // the last post carried none

    log.calls.clear();
    // Removes just the registration of d for this name; its other one still answers the unload
    // post below. Without a name, as for b, the observer is removed altogether.
    center.removeObserver(&d, "QMLoadMediaNotification");
    center.removeObserver(&b);
    center.post("QMUnloadMediaNotification", &poster);
    EXPECT_EQ(log.calls, (QStringList { "a:QMUnloadMediaNotification", "d:QMUnloadMediaNotification" }));
}

TEST(NotificationCenter, ObserversMayChangeTheListDuringAPost)
{
    NotificationCenter center;
    QStringList calls;
    int first, second, third, late;
    // Within the running post, second is removed before its turn and is not called, while late is
    // added too late to be called. Both changes show in the next post.
    center.addObserver(&first, "N", nullptr, [&](const Notification&) {
        calls << "first";
        center.removeObserver(&first); // itself
        center.removeObserver(&second);
        center.addObserver(&late, "N", nullptr, [&](const Notification&) { calls << "late"; });
    });
    center.addObserver(&second, "N", nullptr, [&](const Notification&) { calls << "second"; });
    center.addObserver(&third, "N", nullptr, [&](const Notification&) { calls << "third"; });

    center.post("N");
    EXPECT_EQ(calls, (QStringList { "first", "third" }));
    calls.clear();
    center.post("N");
    EXPECT_EQ(calls, (QStringList { "third", "late" }));
    // Four were added and two removed, leaving third and late.
    EXPECT_EQ(center.observerCount(), 2);
}

TEST(NotificationCenter, DefaultCenterIsOneInstance)
{
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}
