/*
 * Drives the small services the program leans on: a name-to-factory registry, seeded random
 * numbers, the support folders, alerts, clocks and a pasteboard. The tests build their own objects
 * and share no fixture. What does outlive a test is process-wide: the random seed, and the XDG
 * variables, which the folder tests save first and restore last. The clock tests differ in who
 * moves time: the manual clock runs its callbacks inside advance(), while the system clock needs a
 * running Qt event loop.
 */
#include "foundation/ClassRegistry.h"
#include "foundation/Random.h"
#include "foundation/StderrAlertPresenter.h"
#include "foundation/SupportPaths.h"
#include "foundation/SystemClock.h"

#include "support/ManualClock.h"
#include "support/MemoryPasteboard.h"
#include "support/RecordingAlertPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace {
struct Shape {
    virtual ~Shape() = default;
    virtual int corners() const = 0;
};
struct Square : Shape {
    int corners() const override { return 4; }
};
} // namespace

TEST(ClassRegistry, CreatesByNameAndRefusesUnknownsAndDuplicates)
{
    ClassRegistry<Shape> registry;
    EXPECT_TRUE(registry.registerClass("QMSquare", [] { return std::make_unique<Square>(); }));
    // A factory that yields null can still be registered, because the registry learns what it
    // returns only by running it; create() then simply passes the null on.
    EXPECT_TRUE(registry.registerClass("QMNothing", [] { return std::unique_ptr<Shape>(); }));
    // The second "QMSquare" must be refused without replacing the first. Its factory returns null,
    // so the ASSERT_TRUE on the created square below would fail if it had won.
    EXPECT_FALSE(registry.registerClass("QMSquare", [] { return std::unique_ptr<Shape>(); }));
    EXPECT_FALSE(registry.registerClass("QMEmpty", nullptr));

    auto square = registry.create("QMSquare");
    ASSERT_TRUE(square);
    EXPECT_EQ(square->corners(), 4);
    EXPECT_EQ(registry.create("QMCircle"), nullptr);
    EXPECT_EQ(registry.create("QMNothing"), nullptr);
    // Names come back in order of registration, not sorted: alphabetically "QMNothing" would come
    // first. The refused registrations leave no entry behind.
    EXPECT_EQ(registry.classNames(), (QStringList { "QMSquare", "QMNothing" }));
    EXPECT_TRUE(registry.unregisterClass("QMNothing"));
    EXPECT_FALSE(registry.contains("QMNothing"));
}

TEST(Random, SeedingRepeatsTheSequence)
{
    qmSeedRandom(42);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i)
        first.push_back(qmRandom());
    // Seeding again with 42 must rewind the generator completely, whatever was drawn since the
    // first seeding.
    qmSeedRandom(42);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(qmRandom(), first[static_cast<size_t>(i)]);
        EXPECT_GE(first[static_cast<size_t>(i)], 0);
    }
    // A generator stuck on one value would pass the repeat check above, so at least two different
    // numbers must occur among the 100.
    EXPECT_NE(std::set<int>(first.begin(), first.end()).size(), 1u);
}

TEST(SupportPaths, FollowXdgDataHomeAndCreateTheFolders)
{
    QTemporaryDir dir;
    // qgetenv gives a null array for an unset variable and an empty, non-null one for a variable
    // set to nothing. The restoring code at the end relies on that difference.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    EXPECT_EQ(SupportPaths::applicationSupportPath(), dir.filePath("Quillmere"));
    EXPECT_EQ(SupportPaths::plugInsPath(), dir.filePath("Quillmere/Plug-Ins"));
    EXPECT_TRUE(SupportPaths::createSupportFolders());
    for (const QString& path :
        { SupportPaths::plugInsPath(), SupportPaths::framesPath(), SupportPaths::compositionsPath() })
        EXPECT_TRUE(QDir(path).exists()) << path.toStdString();

    // A file where a folder belongs cannot be used.
    QDir(SupportPaths::framesPath()).removeRecursively();
    // The folder had to be removed first so that a plain file can take its name. Creation must
    // then report false instead of counting the existing entry as a folder.
    QFile blocker(SupportPaths::framesPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(SupportPaths::createSupportFolders());

    qputenv("XDG_DATA_HOME", "relative/path"); // must be ignored
    // With the relative value ignored, the path falls back to .local/share under the home
    // directory, as if the variable were unset.
    EXPECT_EQ(SupportPaths::applicationSupportPath(), QDir::homePath() + "/.local/share/Quillmere");
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

TEST(SupportPaths, SystemWideFoldersFollowXdgDataDirsAndSkipTheUsersOwn)
{
    QTemporaryDir user, first, second;
    ASSERT_TRUE(QDir().mkpath(first.filePath("Quillmere/Frames")));
    ASSERT_TRUE(QDir().mkpath(second.filePath("Quillmere/Frames")));
    ASSERT_TRUE(QDir().mkpath(second.filePath("Quillmere/Compositions")));
    ASSERT_TRUE(QDir().mkpath(user.filePath("Quillmere/Frames")));
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME"), savedDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", user.path().toUtf8());
    // The list holds first, user, second and a relative entry. The user folder does contain
    // "Frames", so its absence from the result shows it is left out for being the XDG_DATA_HOME
    // folder, and the other two must keep their order.
    qputenv("XDG_DATA_DIRS", (first.path() + ":" + user.path() + ":" + second.path() + ":relative").toUtf8());
    EXPECT_EQ(SupportPaths::systemFolders("Frames"),
        (QStringList { first.filePath("Quillmere/Frames"), second.filePath("Quillmere/Frames") }));
    // Here just the second root has the folder, so a root without it adds nothing to the list.
    // "Plug-Ins" exists nowhere and gives an empty list, not an error.
    EXPECT_EQ(SupportPaths::systemFolders("Compositions"),
        QStringList { second.filePath("Quillmere/Compositions") });
    EXPECT_TRUE(SupportPaths::systemFolders("Plug-Ins").isEmpty());
    for (const auto& [name, saved] :
        { std::pair { "XDG_DATA_HOME", savedHome }, std::pair { "XDG_DATA_DIRS", savedDirs } }) {
        if (saved.isNull())
            qunsetenv(name);
        else
            qputenv(name, saved);
    }
}

TEST(Alerts, CommandLineAnswersTheDefaultAndTestsRecord)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    StderrAlertPresenter cli(stream);
    // Nobody can press a button on the command line, so the presenter answers at once with index
    // 0, the first button.
    EXPECT_EQ(cli.showAlert(
                  "Error", "Can't access Quillmere web site right now. Try again later.", { "OK", "Cancel" }),
        0);
    // The same stream was just written to. C requires a reposition between writing and reading,
    // and the text starts at the beginning.
    std::rewind(stream);
    char text[200] = {};
    ASSERT_NE(std::fgets(text, sizeof text, stream), nullptr);
    EXPECT_STREQ(text, "Error: Can't access Quillmere web site right now. Try again later.\n");
    std::fclose(stream);

    RecordingAlertPresenter recorder;
    // Answers are used up one per alert: 1 picks "Cancel", 7 is out of range and becomes 0, and
    // the third alert finds the script empty and also gets 0.
    recorder.scriptAnswers({ 1, 7 });
    EXPECT_EQ(recorder.showAlert("Send", "Save now?", { "Save", "Cancel" }), 1);
    EXPECT_EQ(recorder.showAlert("Error", "Oops"), 0); // 7 is not a button
    EXPECT_EQ(recorder.showAlert("Again", "x", { "A", "B", "C", "D" }), 0);
    ASSERT_EQ(recorder.alerts().size(), 3u);
    // An alert without buttons gets a single "OK", and the one given four keeps the first three.
    EXPECT_EQ(recorder.alerts()[1].effectiveButtons(), QStringList { "OK" });
    EXPECT_EQ(recorder.lastAlert()->effectiveButtons(), (QStringList { "A", "B", "C" }));
}

TEST(Clocks, ManualClockFiresDueTimersInOrder)
{
    ManualClock clock;
    QStringList fired;
    // Declared before the callback that captures it by reference: the id is known only once
    // schedule() has returned, and the callback needs it to cancel itself.
    Clock::TimerId repeating = 0;
    int ticks = 0;
    repeating = clock.schedule(
        [&] {
            fired << QString("tick%1").arg(clock.now());
            if (++ticks == 3)
                clock.cancel(repeating);
        },
        0.04, true);
    const Clock::TimerId late = clock.schedule([&] { fired << "late"; }, 0.1);
    clock.schedule(
        [&] {
            fired << "once";
            clock.cancel(late);
        },
        0.05);
    // One big step must still run timers by due time: tick at 0.04, once at 0.05 (which cancels
    // the one due at 0.1), ticks at 0.08 and 0.12. During a callback now() is that timer's due
    // time, hence "tick0.04" and not "tick1".
    clock.advance(1.0);
    EXPECT_EQ(fired, (QStringList { "tick0.04", "once", "tick0.08", "tick0.12" }));
    EXPECT_DOUBLE_EQ(clock.now(), 1.0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(Clocks, SystemClockRunsTimersOnTheEventLoop)
{
    SystemClock clock;
    const double start = clock.now();
    QEventLoop loop;
    int repeats = 0;
    Clock::TimerId repeating = 0;
    repeating = clock.schedule(
        [&] {
            if (++repeats == 3) {
                clock.cancel(repeating); // from inside its own callback
                loop.quit();
            }
        },
        0.0, true);
    bool oneShot = false;
    const Clock::TimerId id = clock.schedule([&] { oneShot = true; }, 0.0);
    const Clock::TimerId cancelled = clock.schedule([] { FAIL() << "cancelled timer fired"; }, 0.0);
    clock.cancel(cancelled);
    loop.exec();
    // Gives a timer that wrongly survived its cancellation another chance to fire before the
    // counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(repeats, 3);
    EXPECT_TRUE(oneShot);
    // Nobody cancelled this id; a one-shot timer stops being scheduled by firing.
    EXPECT_FALSE(clock.isScheduled(id));
    EXPECT_FALSE(clock.isScheduled(repeating));
    EXPECT_GE(clock.now(), start);
}

TEST(Pasteboard, MemoryPasteboardKeepsOneDatumPerType)
{
    MemoryPasteboard board;
    board.setData("ComQuillmereAnimationPboardType", "a");
    board.setData("ComQuillmereBehaviorPboardType", "b");
    board.setData("ComQuillmereAnimationPboardType", "c");
    // Writing the animation type again replaces "a" with "c" but neither lists the type twice nor
    // moves it behind the other one.
    EXPECT_EQ(
        board.types(), (QStringList { "ComQuillmereAnimationPboardType", "ComQuillmereBehaviorPboardType" }));
    EXPECT_EQ(board.data("ComQuillmereAnimationPboardType"), "c");
    board.clear();
    EXPECT_FALSE(board.hasType("ComQuillmereAnimationPboardType"));
    EXPECT_TRUE(board.data("ComQuillmereBehaviorPboardType").isEmpty());
}
