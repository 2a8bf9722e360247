// Files the document refuses to open, each with its own alert: damaged property lists, other
// versions, and projects larger than the track model holds.
#include "DocumentTestSupport.h"

#include "animation/QMTrackTimedData.h"
#include "geometry/QMCommonMethods.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks that files which cannot be opened are turned away with the right alert and leave the
// document as a new project with its window closed. Bytes go through a real file when the message
// should quote its name, and straight into the document when there is none. Tables pair each input
// with the expected title or message, and in the limits test an empty message marks a project that
// has to load. The alert list belongs to the fixture, so the table loops clear it for each case.
const QString kDamaged = QStringLiteral("This Quillmere file is damaged.");
const QString kOlder = QStringLiteral("This is a Quillmere 2 file.");
const QString kNewer = QStringLiteral("This file has an unknown Quillmere format.");
const QString kTooLarge = QStringLiteral("This project is too large.");

// The number of titles equals the number of layers for counts from 1 up: track(3) gets "Media
// Track" and two times "Animation Layer". LayerActive 1 sets bit 0, so the track is visible.
Dictionary track(int layers)
{
    QVariantList titles { QStringLiteral("Media Track") };
    for (int l = 1; l < layers; ++l)
        titles << QStringLiteral("Animation Layer");
    return Dictionary { { QStringLiteral("NumberOfLayers"), qint64(layers) },
        { QStringLiteral("LayerTypes"), qint64(0) }, { QStringLiteral("LayerActive"), qint64(1) },
        { QStringLiteral("LayerTitles"), titles } };
}

// Tracks have two layers except the last, which takes layersOfLast. Keys count from 0 while
// messages count from 1: with three tracks the odd one is "Track 2" here and "track 3" in the
// alert.
Dictionary projectWithTracks(int tracks, int layersOfLast = 2)
{
    Dictionary d { { QStringLiteral("FileFormatVersion"), qint64(300) },
        { QStringLiteral("NumberOfTracks"), qint64(tracks) } };
    for (int t = 0; t < tracks; ++t)
        d.insert(QStringLiteral("Track %1").arg(t), track(t == tracks - 1 ? layersOfLast : 2));
    return d;
}

} // namespace

class RefusedProjectTest : public DocumentTest {
protected:
    // Opens the bytes from a file called show.quillmere, as opening from the desktop does.
    std::unique_ptr<QMDocument> openFile(const QByteArray& bytes, bool* loaded)
    {
        const QString path = folder.filePath(QStringLiteral("show.quillmere"));
        QFile file(path);
        // The cases of a table reuse one path, so the previous bytes have to go. This is an EXPECT
        // because ASSERT needs a function that returns void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes to disk before the document reads the file.
        file.close();
        auto document = newDocument();
        *loaded = document->readFromFile(path, QMDocument::documentTypeName);
        return document;
    }

    // Builds its own services and leaves the web address unset. The result of the load is dropped,
    // since callers judge by the alerts, which still arrive in the fixture's list.
    std::unique_ptr<QMDocument> openWithoutWebAddress(const QByteArray& bytes)
    {
        QMDocumentServices services;
        services.timeline.alertPresenter = &alerts;
        services.timeline.texturePoolProvider = &pools;
        auto document = std::make_unique<QMDocument>(services);
        document->windowControllerDidLoadNib();
        document->loadDataRepresentation(bytes, QMDocument::documentTypeName);
        return document;
    }

    QTemporaryDir folder;
};

TEST_F(RefusedProjectTest, DamagedPropertyListsAreNotOlderVersions)
{
    const QByteArray good = xml(project({ demoItem(2) }));
    Dictionary older = project();
    older.insert(QStringLiteral("FileFormatVersion"), qint64(299));
    Dictionary newer = project();
    newer.insert(QStringLiteral("FileFormatVersion"), qint64(301));
    // The magic announces a binary property list, but what follows is 200 bytes of XML text, so
    // the binary reader has to give up on the body.
    QByteArray binary = QByteArray("bplist00") + good.mid(40, 200);
    // The line between the two titles: input that starts as a property list but cannot be parsed
    // is damaged, while input that is no property list at all counts as an older project. The
    // reason is checked for damaged files and stays empty for the others.
    const struct {
        const char* name;
        QByteArray bytes;
        QString title;
        QString reason; // a part of the message that names what is wrong
    } cases[] = {
        { "XML cut off", good.left(good.size() / 2), kDamaged, QStringLiteral("Premature end of document") },
        { "XML cut after the header", good.left(60), kDamaged, QStringLiteral("Premature end of document") },
        { "XML with a broken tag", QByteArray(good).replace("<key>Items</key>", "<key>Items</kye>"), kDamaged,
            QStringLiteral("line") },
        { "binary with a damaged body", binary, kDamaged, QStringLiteral("malformed binary property list") },
        { "binary magic only", QByteArray("bplist00"), kDamaged, QStringLiteral("malformed binary") },
        { "text that is no property list", QByteArray("Quillmere 2 project\n\x01\x02"), kOlder, QString() },
        { "XML that is no property list", QByteArray("<?xml version=\"1.0\"?><show><photo/></show>"), kOlder,
            QString() },
        { "version 299", xml(older), kOlder, QString() },
        { "version 301", xml(newer), kNewer, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        // Starts as true, so the false expected below has to come from the load itself.
        bool loaded = true;
        auto document = openFile(c.bytes, &loaded);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(document->windowWasClosed());
        EXPECT_TRUE(document->timeLineController().items().empty());
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.alerts()[0].title, c.title);
        EXPECT_EQ(alerts.alerts()[0].buttons, QStringList { QStringLiteral("Cancel") });
        if (c.title == kDamaged) {
            const QString message = alerts.alerts()[0].message;
            EXPECT_TRUE(message.startsWith(QStringLiteral("The file \"show.quillmere\" could not be read: ")))
                << message.toStdString();
            EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        }
    }

    // Without a file name the message speaks of "this file".
    alerts.clear();
    bool loaded = true;
    open(good.left(100), &loaded);
    EXPECT_FALSE(loaded);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].title, kDamaged);
    EXPECT_TRUE(alerts.alerts()[0].message.startsWith(QStringLiteral("This file could not be read: ")));
}

TEST_F(RefusedProjectTest, WithoutAWebAddressTheVersionAlertsLeaveTheAddressOut)
{
    Dictionary d = project();
    d.insert(QStringLiteral("FileFormatVersion"), qint64(299));
    openWithoutWebAddress(xml(d));
    d.insert(QStringLiteral("FileFormatVersion"), qint64(301));
    openWithoutWebAddress(xml(d));
    openWithoutWebAddress(QByteArray("not a project"));
    // The list is not cleared between the three openings, so the indices follow their order: 299,
    // 301, plain text.
    ASSERT_EQ(alerts.alerts().size(), 3u);
    EXPECT_EQ(alerts.alerts()[0].message,
        QStringLiteral(
            "This file was created by an older version of Quillmere, please use Quillmere 2 to open "
            "it."));
    EXPECT_EQ(alerts.alerts()[1].message,
        QStringLiteral("It seems this file was created by a newer version of Quillmere."));
    EXPECT_EQ(alerts.alerts()[2].title, kOlder);
    for (const auto& alert : alerts.alerts()) {
        // "at ." and "out  for" with two spaces are what the full sentences would leave behind if
        // an empty address were simply put into them.
        EXPECT_FALSE(alert.message.contains(QStringLiteral("at ."))) << alert.message.toStdString();
        EXPECT_FALSE(alert.message.contains(QStringLiteral("out  for"))) << alert.message.toStdString();
    }
}

TEST_F(RefusedProjectTest, ProjectsBeyondTheTrackAndLayerLimitsAreRefusedWithOneMessage)
{
    Dictionary hugeTrackCount = projectWithTracks(1);
    // The count alone must lead to the refusal, as the project contains just one track. The low 32
    // bits of 2 to the power of 40 are zero, so a count cut down to 32 bits would read as 0 and
    // slip under the limit.
    hugeTrackCount.insert(QStringLiteral("NumberOfTracks"), qint64(1) << 40);
    const struct {
        const char* name;
        Dictionary project;
        QString message; // empty: loads
    } cases[] = {
        { "as many tracks as the model holds", projectWithTracks(QMMaxTracks), QString() },
        { "as many layers as the bit sets hold", projectWithTracks(3, QMMaxLayers), QString() },
        { "one track too many", projectWithTracks(QMMaxTracks + 1),
            QStringLiteral(
                "The file \"show.quillmere\" has 33 tracks. Quillmere holds at most 32 tracks of at "
                "most 30 layers each.") },
        { "a huge track count", hugeTrackCount,
            QStringLiteral("The file \"show.quillmere\" has 1099511627776 tracks. Quillmere holds at most 32 "
                           "tracks of at most 30 layers each.") },
        { "one layer too many in the third track", projectWithTracks(3, QMMaxLayers + 1),
            QStringLiteral("The file \"show.quillmere\" has 31 layers in track 3. Quillmere holds at most 32 "
                           "tracks of at most 30 layers each.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        bool loaded = false;
        auto document = openFile(xml(c.project), &loaded);
        const QMLeftTimeLineView& tracks = *document->timeLineController().leftTimeLineView();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(loaded);
            EXPECT_TRUE(alerts.alerts().empty());
            const qint64 numTracks = c.project.value(QStringLiteral("NumberOfTracks")).toLongLong();
            EXPECT_EQ(tracks.numTracks(), numTracks);
            // Looks at the last track, the one that carries the special layer count: 30 in the
            // case with three tracks, 2 in the case with 32.
            EXPECT_EQ(tracks.numLayersOfTrack(tracks.numTracks() - 1),
                c.project.value(QStringLiteral("Track %1").arg(numTracks - 1))
                    .toMap()
                    .value(QStringLiteral("NumberOfLayers"))
                    .toLongLong());
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(document->windowWasClosed());
        EXPECT_EQ(tracks.numTracks(), 1); // the new project's, untouched
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.alerts()[0].title, kTooLarge);
        EXPECT_EQ(alerts.alerts()[0].message, c.message);
    }
}
