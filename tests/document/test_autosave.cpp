// Autosaving: an edited document's state goes to its entry beside the settings, never to the
// user's file; only a state the entry does not hold is written; entries of stopped processes are
// offered for recovery (those of running ones are not), and a recovered entry opens as the
// document it was.
#include "DocumentTestSupport.h"

#include "document/QMAutosave.h"
#include "document/QMDemoProject.h"
#include "show/QMAnimationGroup.h"
#include "support/ScopedTestSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class AutosaveTest : public DocumentTest {
protected:
    static void edit(QMDocument& document, double x)
    {
        auto item = std::make_shared<QMAnimationGroup>(QRectF(x, 24, 100, 31));
        item->setTrack(0);
        item->setLayer(1);
        item->setBehavior(document.newBehaviorOfClassName(QStringLiteral("QMBehaviorLineup")));
        ASSERT_NE(document.timeLineController().addAnimation(item), nullptr);
        document.undoManager().closeEventGroup();
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The pid of a process that has ended.
    static qint64 endedProcessId()
    {
        QProcess process;
        process.start(QStringLiteral("true"), {});
        process.waitForFinished();
        return process.processId() > 0 ? process.processId() : 999999;
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
};

TEST_F(AutosaveTest, EditedStateGoesBesideTheSettingsAndNeverOverTheUsersFile)
{
    const QString user = dir.filePath(QStringLiteral("show.quillmere"));
    auto document = newDocument();
    ASSERT_TRUE(QMDemoProject::build(*document));
    ASSERT_TRUE(document->writeToFile(user, QMDocument::documentTypeName));
    const QByteArray onDisk = contents(user);

    QMAutosave autosave;
    EXPECT_EQ(QFileInfo(autosave.projectPath()).absolutePath(),
        QFileInfo(settings.filePath()).absolutePath() + QStringLiteral("/Autosave"));
    EXPECT_FALSE(autosave.saveIfChanged(*document, user)) << "nothing to keep: the document is saved";
    EXPECT_FALSE(autosave.exists());

    edit(*document, 300);
    ASSERT_TRUE(document->isDocumentEdited());
    ASSERT_TRUE(autosave.saveIfChanged(*document, user));
    EXPECT_TRUE(autosave.exists());
    EXPECT_EQ(contents(user), onDisk) << "the user's file is untouched";
    EXPECT_EQ(
        contents(autosave.projectPath()), document->dataRepresentationOfType(QMDocument::documentTypeName));
    EXPECT_FALSE(autosave.saveIfChanged(*document, user)) << "the entry holds this state already";

    // Undo and a different edit come back to the same number of steps with another state.
    document->undoManager().undo();
    edit(*document, 500);
    EXPECT_TRUE(autosave.saveIfChanged(*document, user));
    EXPECT_EQ(
        contents(autosave.projectPath()), document->dataRepresentationOfType(QMDocument::documentTypeName));
    EXPECT_EQ(contents(user), onDisk);

    // The entry is this process's, which runs: not offered.
    EXPECT_TRUE(QMAutosave::entriesToRecover().empty());
    autosave.remove();
    EXPECT_FALSE(autosave.exists());
    EXPECT_TRUE(QDir(QMAutosave::folder()).entryList(QDir::Files).isEmpty()) << "no file of the entry stays";
}

TEST_F(AutosaveTest, EntriesOfStoppedProcessesAreOfferedAndOpenAsTheDocumentWas)
{
    const QString user = dir.filePath(QStringLiteral("Trip “north”.quillmere"));
    auto document = newDocument();
    ASSERT_TRUE(QMDemoProject::build(*document));
    edit(*document, 300);
    const std::optional<QByteArray> state = document->dataRepresentationOfType(QMDocument::documentTypeName);
    ASSERT_TRUE(state);

    // An entry as a program that was killed left it: named by its process, which has ended.
    QMAutosave autosave;
    ASSERT_TRUE(autosave.save(*document, user));
    const QString base = QStringLiteral("%1/%2-1").arg(QMAutosave::folder()).arg(endedProcessId());
    ASSERT_TRUE(QFile::rename(autosave.projectPath(), base + QStringLiteral(".quillmere")));
    ASSERT_TRUE(QFile::rename(QFileInfo(autosave.projectPath()).path() + QLatin1Char('/')
            + QFileInfo(autosave.projectPath()).completeBaseName() + QStringLiteral(".origin"),
        base + QStringLiteral(".origin")));
    // And one of a running process (this one's parent), which is not offered.
    QMAutosave running;
    ASSERT_TRUE(running.save(*document, QString()));
    const QString runningBase = QStringLiteral("%1/%2-1").arg(QMAutosave::folder()).arg(qint64(getppid()));
    ASSERT_TRUE(QFile::rename(running.projectPath(), runningBase + QStringLiteral(".quillmere")));

    const std::vector<QMAutosave::Entry> entries = QMAutosave::entriesToRecover();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].originalPath, user) << "the file it belongs to, names of any letters included";
    EXPECT_EQ(entries[0].projectPath, base + QStringLiteral(".quillmere"));

    auto recovered = newDocument();
    ASSERT_TRUE(recovered->readFromFile(entries[0].projectPath, QMDocument::documentTypeName));
    EXPECT_EQ(recovered->timeLineController().items().size(), document->timeLineController().items().size());
    EXPECT_EQ(recovered->dataRepresentationOfType(QMDocument::documentTypeName), state);

    QMAutosave::discard(entries[0]);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".quillmere")));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".origin")));
    EXPECT_TRUE(QMAutosave::entriesToRecover().empty());
    QFile::remove(runningBase + QStringLiteral(".quillmere"));
}

TEST_F(AutosaveTest, IntervalIsAMinuteUnlessSetToWholeSeconds)
{
    const struct {
        QVariant stored;
        int seconds;
    } cases[] = { { QVariant(), 60 }, { QVariant(qint64(5)), 5 }, { QVariant(qint64(0)), 60 },
        { QVariant(qint64(-3)), 60 }, { QVariant(QStringLiteral("often")), 60 } };
    for (const auto& c : cases) {
        settings.settings().setObject(c.stored, QMAutosave::intervalKey);
        EXPECT_EQ(QMAutosave::intervalSeconds(), c.seconds) << c.stored.toString().toStdString();
    }
}

} // namespace
