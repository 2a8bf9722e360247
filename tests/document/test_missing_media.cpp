// Media a project names that were moved away: one alert for the whole project when it opens,
// Locate… pointing every missing file of the moved folder at its new place as one undo step, and
// the import alerts of the tracks told in that alert instead of one by one.
#include "DocumentTestSupport.h"
#include "document/QMMissingMedia.h"
#include "document/QMSession.h"
#include "show/QMLeftTimeLineView.h"
#include "support/ScopedTestSettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Fixture that writes pictures and a project into one temporary directory and opens the project
// through a session. A "moved" file is simply one that the project names in a folder where it was
// not created.
class MissingMediaTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // Cleaned so that the result can be compared as text with the paths that the code under test
    // reports.
    QString path(const QString& relative) const { return QDir::cleanPath(dir.filePath(relative)); }

    // Makes the folders on the way and saves a small real PNG, since the tests count pictures that
    // were actually loaded and not just files that exist.
    void picture(const QString& relative)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).absolutePath()));
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path(relative), "PNG"));
    }

    // One item on layer 0 of the given track. namesOfTrack looks for that layer when it reads the
    // names back, so the two must agree.
    static Dictionary filesItem(int track, const QStringList& names)
    {
        return Dictionary { { QStringLiteral("Type"), qint64(502) },
            { QStringLiteral("Track"), qint64(track) }, { QStringLiteral("Layer"), qint64(0) },
            { QStringLiteral("Frame"), QStringLiteral("{{0, 0}, {100, 23}}") },
            { QStringLiteral("Locked"), false },
            { QStringLiteral("MediaFilenames"), QVariant(names).toList() } };
    }

    // A project of one files track per list (and the music), written beside the pictures.
    QString write(const QList<QStringList>& tracks, const QStringList& music = {})
    {
        Dictionary d = project();
        if (!music.isEmpty())
            d.insert(QStringLiteral("SoundtrackFiles"), QVariant(music).toList());
        d.insert(QStringLiteral("NumberOfTracks"), qint64(tracks.size()));
        QVariantList items;
        for (int t = 0; t < tracks.size(); ++t) {
            // Each track reuses the description of track 0; for t = 0 this just stores the same
            // value again.
            d.insert(QStringLiteral("Track %1").arg(t), d.value(QStringLiteral("Track 0")));
            items << filesItem(t, tracks[t]);
        }
        d.insert(QStringLiteral("Items"), items);
        // Each call writes the same file name, so a second project in one test replaces the first
        // on disk. The file is closed when this function returns, which puts the content on disk
        // before the caller opens it.
        QFile file(path(QStringLiteral("show.quillmere")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml(d));
        return file.fileName();
    }

    std::unique_ptr<QMSessionDocument> open(
        QMSession& session, const QString& project, const QString& mediaFolder = {})
    {
        QMSessionDocument::Options options;
        // Import alerts raised while opening are kept back until QMMissingMedia::resolve deals
        // with them; without this each track would tell its own at once.
        options.holdImportAlerts = true;
        options.mediaFolder = mediaFolder;
        QString error;
        auto document = session.openDocument(project, options, error);
        // A failed open is reported here and gives null, so callers assert the document before
        // using it.
        EXPECT_TRUE(document) << error.toStdString();
        return document;
    }

    // Returns the names exactly as the item stores them, relative or absolute, and an empty list
    // when the track has no such item.
    static QStringList namesOfTrack(QMSessionDocument& document, int track)
    {
        for (const auto& item : document.timeLineController().items())
            if (item->track() == track && item->layer() == 0)
                return item->mediaFilenames();
        return {};
    }

    // The number of pictures loaded for the track, which shows whether the names really led to
    // readable files.
    static size_t objectsOfTrack(QMSessionDocument& document, int track)
    {
        return document.timeLineController().leftTimeLineView()->openGLObjectsOfTrack(track).size();
    }

    // Answers the folder dialogue with the given folders in turn (then cancels), noting what it
    // was asked.
    QMMissingMedia::FolderChooser chooser(QStringList answers)
    {
        // The function keeps its own copy of the answers and takes one off per call, which is why
        // it is mutable. An empty string is what a cancelled dialogue returns.
        return [this, answers](const QString& start, const QString& missing) mutable {
            asked << QStringList { start, missing };
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
    QList<QStringList> asked;
};

} // namespace

TEST(MissingMediaRelocation, AMovedFolderIsFoundFromTheFirstFilesNewFolder)
{
    struct Case {
        const char* oldFolder;
        const char* newFolder;
        const char* from;
        const char* to;
    };
    // Folder names that agree at the end are taken off both sides, so the widest moved folder is
    // found. In the first case "Trip" ends both, which leaves /home/ann and /media/disk; in the
    // third "Trip" and "Journey" differ at once, so nothing is taken off. The last case is cleaned
    // first, to /a/Trip and /c/Trip.
    const Case cases[] = {
        { "/home/ann/Trip", "/media/disk/Trip", "/home/ann", "/media/disk" },
        { "/home/ann/Trip/Day 1", "/home/ann/Old Trip/Day 1", "/home/ann/Trip", "/home/ann/Old Trip" },
        { "/home/ann/Trip", "/home/ann/Journey", "/home/ann/Trip", "/home/ann/Journey" },
        // Never widened to the root, where every path would match.
        { "/Trip/Day", "/Trip/Day", "/Trip", "/Trip" },
        { "/a/./b/../Trip", "/c//Trip/", "/a", "/c" },
    };
    for (const Case& c : cases) {
        const QMMissingMedia::Relocation r
            = QMMissingMedia::relocation(QString::fromUtf8(c.oldFolder), QString::fromUtf8(c.newFolder));
        EXPECT_EQ(r.from, QString::fromUtf8(c.from)) << c.oldFolder;
        EXPECT_EQ(r.to, QString::fromUtf8(c.to)) << c.oldFolder;
    }

    // Here the folder itself moved under a different parent. Paths inside it, at any depth, and
    // the folder's own path are rewritten; others give no value, so a caller can leave them
    // unchanged.
    const QMMissingMedia::Relocation moved { QStringLiteral("/home/ann/Trip"),
        QStringLiteral("/media/Trip") };
    const std::pair<const char*, std::optional<QString>> paths[] = {
        { "/home/ann/Trip/a.jpg", QStringLiteral("/media/Trip/a.jpg") },
        { "/home/ann/Trip/Day 1/b.jpg", QStringLiteral("/media/Trip/Day 1/b.jpg") },
        { "/home/ann/Trip", QStringLiteral("/media/Trip") },
        // A neighbour whose name only begins like the folder is not in it.
        { "/home/ann/Trip 2/c.jpg", std::nullopt },
        { "/home/ann/d.jpg", std::nullopt },
    };
    for (const auto& [path, expected] : paths)
        EXPECT_EQ(QMMissingMedia::relocated(QString::fromUtf8(path), moved), expected) << path;
}

TEST_F(MissingMediaTest, LocateFindsEveryMovedFileInOneUndoStepAndTheAlertComesOnce)
{
    // Two tracks in folder A, one file of it in a sub-folder, one picture elsewhere that stays.
    picture(QStringLiteral("B/p1.png"));
    picture(QStringLiteral("B/p2.png"));
    picture(QStringLiteral("B/Day 2/p3.png"));
    picture(QStringLiteral("Other/stays.png"));
    // The second track mixes a moved file with one still in place, to show that the relocation
    // touches just the names under A.
    const QString project = write({ { path(QStringLiteral("A/p1.png")), path(QStringLiteral("A/p2.png")) },
        { path(QStringLiteral("A/Day 2/p3.png")), path(QStringLiteral("Other/stays.png")) } });

    RecordingAlertPresenter desktop;
    QMSession session(desktop);
    auto document = open(session, project);
    ASSERT_TRUE(document);
    // Nothing told while opening; the first track has nothing, the second its one picture.
    EXPECT_TRUE(desktop.alerts().empty());
    EXPECT_EQ(objectsOfTrack(*document, 0), 0u);
    EXPECT_EQ(objectsOfTrack(*document, 1), 1u);

    // Position 0 is "Locate…" and 1 is "Continue without".
    desktop.scriptAnswers({ 0 });
    const int changed = QMMissingMedia::resolve(*document, desktop, chooser({ path(QStringLiteral("B")) }));

    ASSERT_EQ(desktop.alerts().size(), 1u);
    const Alert& shown = desktop.alerts()[0];
    // Tracks are numbered from 1 for the user. The second track is not mentioned because it still
    // has its one picture.
    EXPECT_EQ(shown.title, QStringLiteral("Error Importing Files"));
    EXPECT_EQ(shown.message,
        QStringLiteral("3 files of this project could not be found. They may have been moved, renamed or "
                       "deleted. There won't be any media for track 1."));
    // The missing files come in the order of the tracks, then an empty line and the hint, which
    // names the first file because that is the one the dialogue asks for.
    EXPECT_EQ(shown.informativeText,
        QStringList({ path(QStringLiteral("A/p1.png")), path(QStringLiteral("A/p2.png")),
                        path(QStringLiteral("A/Day 2/p3.png")), QString(),
                        QStringLiteral("Locate… asks where “p1.png” is now; the other missing files of its "
                                       "folder follow it.") })
            .join(QLatin1Char('\n')));
    EXPECT_EQ(shown.effectiveButtons(),
        QStringList({ QStringLiteral("Locate…"), QStringLiteral("Continue without") }));
    // The dialogue starts where A was (it is gone: its parent) and names the first file.
    EXPECT_EQ(
        asked, QList<QStringList>({ { QDir::cleanPath(dir.path()), path(QStringLiteral("A/p1.png")) } }));

    // Counts the names that were changed: three under A. The folder names A and B differ, so A
    // maps to B and "Day 2/p3.png" is found in the same place below it.
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(namesOfTrack(*document, 0),
        QStringList({ path(QStringLiteral("B/p1.png")), path(QStringLiteral("B/p2.png")) }));
    EXPECT_EQ(namesOfTrack(*document, 1),
        QStringList({ path(QStringLiteral("B/Day 2/p3.png")), path(QStringLiteral("Other/stays.png")) }));
    EXPECT_EQ(objectsOfTrack(*document, 0), 2u);
    EXPECT_EQ(objectsOfTrack(*document, 1), 2u);
    // Resolving also ends the hold, so import alerts raised later are no longer kept back.
    EXPECT_FALSE(document->importAlertHold().isHolding());

    // One step, named, and the project shows as edited; undone, every name is back.
    UndoManager& undo = document->document().undoManager();
    EXPECT_TRUE(document->document().isDocumentEdited());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Locate Missing Pictures"));
    // Undoing must restore the names in both tracks and unload the pictures as well, since the old
    // names lead nowhere.
    undo.undo();
    EXPECT_EQ(namesOfTrack(*document, 0),
        QStringList({ path(QStringLiteral("A/p1.png")), path(QStringLiteral("A/p2.png")) }));
    EXPECT_EQ(namesOfTrack(*document, 1),
        QStringList({ path(QStringLiteral("A/Day 2/p3.png")), path(QStringLiteral("Other/stays.png")) }));
    EXPECT_EQ(objectsOfTrack(*document, 0), 0u);
    // Nothing is left to undo, so neither opening the project nor the reloading of its pictures
    // added a step besides the relocation.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(document->document().isDocumentEdited());
    // Redo puts the new names back and loads the pictures again, without asking for the folder a
    // second time.
    undo.redo();
    EXPECT_EQ(objectsOfTrack(*document, 0), 2u);
    EXPECT_EQ(namesOfTrack(*document, 0),
        QStringList({ path(QStringLiteral("B/p1.png")), path(QStringLiteral("B/p2.png")) }));

    // The saved project names the new places.
    const Dictionary savedProject = saved(document->document());
    EXPECT_TRUE(QString::fromUtf8(PropertyList::toXml(savedProject).value_or(QByteArray()))
                    .contains(path(QStringLiteral("B/Day 2/p3.png"))));
}

TEST_F(MissingMediaTest, AfterALocateTheAlertComesAgainForTheFilesOfAnotherFolderOnly)
{
    picture(QStringLiteral("B/p1.png"));
    picture(QStringLiteral("D/p2.png"));
    // The two files were in different folders, A and C, so the answer for A cannot help the file
    // from C.
    const QString project = write({ { path(QStringLiteral("A/p1.png")), path(QStringLiteral("C/p2.png")) } });
    RecordingAlertPresenter desktop;
    QMSession session(desktop);
    auto document = open(session, project);
    ASSERT_TRUE(document);

    // One answer for each of the two alerts: both times "Locate…".
    desktop.scriptAnswers({ 0, 0 });
    EXPECT_EQ(QMMissingMedia::resolve(
                  *document, desktop, chooser({ path(QStringLiteral("B")), path(QStringLiteral("D")) })),
        2);
    // The second alert says nothing about a track without media, because the track already has the
    // picture found in B.
    ASSERT_EQ(desktop.alerts().size(), 2u);
    EXPECT_TRUE(desktop.alerts()[0].message.startsWith(QStringLiteral("2 files of this project")));
    EXPECT_EQ(desktop.alerts()[1].message,
        QStringLiteral("“p2.png” could not be found. It may have been moved, renamed or deleted."));
    EXPECT_TRUE(
        desktop.alerts()[1].informativeText.startsWith(path(QStringLiteral("C/p2.png")) + QLatin1Char('\n')));
    ASSERT_EQ(asked.size(), 2);
    // The second question names the first file still missing, not the one already found.
    EXPECT_EQ(asked[1][1], path(QStringLiteral("C/p2.png")));
    EXPECT_EQ(namesOfTrack(*document, 0),
        QStringList({ path(QStringLiteral("B/p1.png")), path(QStringLiteral("D/p2.png")) }));
    EXPECT_EQ(objectsOfTrack(*document, 0), 2u);
    // Each Locate… is a step of its own.
    UndoManager& undo = document->document().undoManager();
    // Takes back the second relocation alone: the name under C returns while the one under B
    // stays, and the first step can still be undone.
    undo.undo();
    EXPECT_EQ(namesOfTrack(*document, 0),
        QStringList({ path(QStringLiteral("B/p1.png")), path(QStringLiteral("C/p2.png")) }));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Locate Missing Pictures"));
}

TEST_F(MissingMediaTest, TheMusicIsListedAndFollowsItsFolderInTheSameStep)
{
    picture(QStringLiteral("B/p1.png"));
    QFile tone(path(QStringLiteral("B/tone.flac")));
    // An empty file is enough here: the music is looked for by its presence, and this test does
    // not play it.
    ASSERT_TRUE(tone.open(QIODevice::WriteOnly));
    tone.close();
    RecordingAlertPresenter desktop;
    QMSession session(desktop);
    auto document
        = open(session, write({ { QStringLiteral("A/p1.png") } }, { QStringLiteral("A/tone.flac") }));
    ASSERT_TRUE(document);
    int told = 0;
    // Set after opening, so the count starts with the relocation and leaves out whatever loading
    // did.
    document->document().setSoundtrackHandler([&] { ++told; });

    desktop.scriptAnswers({ 0 });
    // The result counts the music along with the pictures: one of each makes 2.
    EXPECT_EQ(QMMissingMedia::resolve(*document, desktop, chooser({ path(QStringLiteral("B")) })), 2);
    ASSERT_EQ(desktop.alerts().size(), 1u);
    // The alert shows full paths, pictures before music, although the project stores both as
    // relative names.
    EXPECT_TRUE(desktop.alerts()[0].informativeText.startsWith(path(QStringLiteral("A/p1.png"))
        + QLatin1Char('\n') + path(QStringLiteral("A/tone.flac")) + QLatin1Char('\n')))
        << desktop.alerts()[0].informativeText.toStdString();
    // A relative name is rewritten to a relative name, which keeps the project and its media
    // movable together.
    EXPECT_EQ(document->document().soundtrack().files, QStringList { QStringLiteral("B/tone.flac") });
    EXPECT_EQ(namesOfTrack(*document, 0), QStringList { QStringLiteral("B/p1.png") });
    // The soundtrack handler is called once for the change and once more for the undo, so whoever
    // plays the music hears of both.
    EXPECT_EQ(told, 1);

    document->document().undoManager().undo();
    EXPECT_EQ(document->document().soundtrack().files, QStringList { QStringLiteral("A/tone.flac") });
    EXPECT_EQ(namesOfTrack(*document, 0), QStringList { QStringLiteral("A/p1.png") });
    EXPECT_EQ(told, 2);
    // One undo brought back the picture and the music together, which shows that they shared a
    // step.
    EXPECT_FALSE(document->document().undoManager().canUndo());
}

// An autosave lies elsewhere than its project, whose relative names it keeps.
TEST_F(MissingMediaTest, ARecoveredCopyFindsRelativeNamesBesideTheOriginalProject)
{
    picture(QStringLiteral("Trip/p1.png"));
    // The copy lies in the top directory while its picture is in Trip, so the bare name "p1.png"
    // is found only with Trip given as the media folder.
    const QString copy = write({ { QStringLiteral("p1.png") } });
    RecordingAlertPresenter desktop;
    QMSession session(desktop);
    auto document = open(session, copy, path(QStringLiteral("Trip")));
    ASSERT_TRUE(document);
    EXPECT_EQ(objectsOfTrack(*document, 0), 1u);
    // With nothing missing, resolve returns 0 without an alert or a question.
    EXPECT_EQ(QMMissingMedia::resolve(*document, desktop, chooser({})), 0);
    EXPECT_TRUE(desktop.alerts().empty());

    // Beside the copy there is nothing of that name.
    auto besideCopy = open(session, copy);
    ASSERT_TRUE(besideCopy);
    // The same file opened without a media folder looks in its own directory, where there is no
    // p1.png.
    EXPECT_EQ(objectsOfTrack(*besideCopy, 0), 0u);
    desktop.scriptAnswers({ 1 });
    QMMissingMedia::resolve(*besideCopy, desktop, chooser({}));
    ASSERT_EQ(desktop.alerts().size(), 1u);
    // The reported path shows where the search took place: beside the copy.
    EXPECT_TRUE(desktop.alerts()[0].informativeText.startsWith(path(QStringLiteral("p1.png"))));
}

TEST_F(MissingMediaTest, AFolderWithoutTheFilesChangesNothingAndTheAlertSaysSo)
{
    picture(QStringLiteral("B/p1.png"));
    QDir().mkpath(path(QStringLiteral("Empty")));
    const QString project = write({ { path(QStringLiteral("A/p1.png")) } });
    RecordingAlertPresenter desktop;
    QMSession session(desktop);
    auto document = open(session, project);
    ASSERT_TRUE(document);

    // Locate… in the wrong folder, Locate… cancelled, then Continue without.
    desktop.scriptAnswers({ 0, 0, 1 });
    // The chooser has one answer, so its second call counts as a cancelled dialogue. Three alerts
    // use up the three scripted answers, and the result is 0 since no name changed.
    EXPECT_EQ(QMMissingMedia::resolve(*document, desktop, chooser({ path(QStringLiteral("Empty")) })), 0);
    ASSERT_EQ(desktop.alerts().size(), 3u);
    EXPECT_EQ(desktop.alerts()[0].message,
        QStringLiteral("“p1.png” could not be found. It may have been moved, renamed or deleted. There won't "
                       "be any media for track 1."));
    // The note about the wrong folder is put before the usual list, and it belongs to the alert
    // that directly follows the failed search.
    EXPECT_TRUE(desktop.alerts()[1].informativeText.startsWith(
        QStringLiteral("None of the missing files are in “%1”.\n\n").arg(path(QStringLiteral("Empty")))))
        << desktop.alerts()[1].informativeText.toStdString();
    // After a cancelled dialogue the alert comes again without the note.
    EXPECT_TRUE(desktop.alerts()[2].informativeText.startsWith(path(QStringLiteral("A/p1.png"))));
    EXPECT_EQ(namesOfTrack(*document, 0), QStringList { path(QStringLiteral("A/p1.png")) });
    // A search that finds nothing must not leave an empty undo step or mark the project as edited.
    EXPECT_FALSE(document->document().undoManager().canUndo());
    EXPECT_FALSE(document->document().isDocumentEdited());
}

TEST_F(MissingMediaTest, FilesThatCannotBeReadAreToldInTheSameAlertOrAsBeforeWhenNoneIsMissing)
{
    QDir().mkpath(path(QStringLiteral("C")));
    QFile damaged(path(QStringLiteral("C/damaged.png")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file exists but holds no picture, so it counts as unreadable and not as missing; asking
    // for its new place would not help.
    damaged.write("not a picture");
    damaged.close();
    RecordingAlertPresenter desktop;
    QMSession session(desktop);

    // With a missing file besides: one alert, which names the damaged one with its reason.
    auto withMissing = open(session,
        write({ { path(QStringLiteral("C/damaged.png")) }, { path(QStringLiteral("A/gone.png")) } }));
    ASSERT_TRUE(withMissing);
    desktop.scriptAnswers({ 1 });
    QMMissingMedia::resolve(*withMissing, desktop, chooser({}));
    ASSERT_EQ(desktop.alerts().size(), 1u);
    // Both tracks end up empty for different reasons, one file damaged and the other missing, and
    // the sentence covers them together.
    EXPECT_TRUE(
        desktop.alerts()[0].message.endsWith(QStringLiteral("There won't be any media for tracks 1 and 2.")))
        << desktop.alerts()[0].message.toStdString();
    EXPECT_TRUE(desktop.alerts()[0].informativeText.endsWith(
        QStringLiteral("\n\nThese files could not be read either:\n") + path(QStringLiteral("C/damaged.png"))
        + QStringLiteral(": it is not a PNG picture")))
        << desktop.alerts()[0].informativeText.toStdString();
    // The chooser is not called when the user continues without the files.
    EXPECT_TRUE(asked.isEmpty());

    // Nothing missing: the track's own alert, as it always came.
    desktop.clear();
    // This writes over the project file of the document above, which stays open and has already
    // been read.
    auto onlyDamaged = open(session, write({ { path(QStringLiteral("C/damaged.png")) } }));
    ASSERT_TRUE(onlyDamaged);
    // The alert for the damaged picture is being held at this point; resolve below is what lets it
    // through.
    EXPECT_TRUE(desktop.alerts().empty());
    QMMissingMedia::resolve(*onlyDamaged, desktop, chooser({}));
    ASSERT_EQ(desktop.alerts().size(), 1u);
    EXPECT_EQ(desktop.alerts()[0].title, QStringLiteral("Error Importing Files"));
    EXPECT_EQ(desktop.alerts()[0].message,
        QStringLiteral("The selected files could not be imported. There won't be any media for track 1."));
    // Nothing can be located here, so the alert offers a plain "OK" and no answer has to be
    // scripted for it.
    EXPECT_EQ(desktop.alerts()[0].effectiveButtons(), QStringList { QStringLiteral("OK") });

    // Once resolved, later import alerts of the document go through at once.
    desktop.clear();
    Alert later;
    later.title = QStringLiteral("Error Importing Files");
    // Goes through the same hold that kept the earlier alert back; after resolve it passes
    // straight on to the presenter.
    onlyDamaged->importAlertHold().runAlert(later);
    EXPECT_EQ(desktop.alerts().size(), 1u);
}

TEST_F(MissingMediaTest, ManyMissingFilesAreCountedAndRelativeNamesStayRelative)
{
    QStringList names;
    for (int i = 0; i < 11; ++i) {
        // Padded to two digits, p00 to p10, so that the position of a name in the list can be read
        // from its number.
        names << QStringLiteral("A/p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        picture(QStringLiteral("B/p%1.png").arg(i, 2, 10, QLatin1Char('0')));
    }
    RecordingAlertPresenter desktop;
    QMSession session(desktop);
    auto document = open(session, write({ names }));
    ASSERT_TRUE(document);
    desktop.scriptAnswers({ 0 });
    EXPECT_EQ(QMMissingMedia::resolve(*document, desktop, chooser({ path(QStringLiteral("B")) })), 11);
    ASSERT_EQ(desktop.alerts().size(), 1u);
    const QStringList lines = desktop.alerts()[0].informativeText.split(QLatin1Char('\n'));
    // Makes sure there are enough lines before they are read by index.
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[0], path(QStringLiteral("A/p00.png")));
    EXPECT_EQ(lines[7], path(QStringLiteral("A/p07.png")));
    EXPECT_EQ(lines[8], QStringLiteral("and 3 more."));
    const QStringList now = namesOfTrack(*document, 0);
    ASSERT_EQ(now.size(), 11);
    // The chosen folder was given as a full path, yet the new names remain relative to the
    // project, as they were before.
    EXPECT_EQ(now.front(), QStringLiteral("B/p00.png"));
    // The shortened list affects the text alone: all eleven files were relocated and loaded.
    EXPECT_EQ(objectsOfTrack(*document, 0), 11u);
}
