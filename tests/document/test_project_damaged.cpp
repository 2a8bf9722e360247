// Damaged project files open with a message or with what could be read, and whatever opened
// can be saved and opened again.
#include "DocumentTestSupport.h"

#include "document/QMDemoProject.h"
#include "foundation/Log.h"

#include <functional>
#include <vector>

namespace {

// One broken file: the bytes go to open as they are, and the name tells in a failure message which
// damage was done.
struct DamagedCase {
    std::string name;
    QByteArray bytes;
};

// Replaces the value at a path of keys ("Items", 3, "Behavior", "Distance") in a copy.
QVariant replaced(const QVariant& node, const QVariantList& path, const QVariant& value, qsizetype at = 0)
{
    // The end of the path is reached, so the new value takes the place of the whole node. On the
    // way back each level is put into a copy of its parent, which leaves the original untouched.
    if (at == path.size())
        return value;
    // Text in the path is a key and a number is a list index. A missing key is created, and a node
    // that is not a dictionary is treated as an empty one, whereas an index past the end changes
    // nothing.
    if (path[at].typeId() == QMetaType::QString) {
        Dictionary d = node.toMap();
        d.insert(path[at].toString(), replaced(d.value(path[at].toString()), path, value, at + 1));
        return d;
    }
    QVariantList list = node.toList();
    const qsizetype index = path[at].toLongLong();
    if (index < list.size())
        list[index] = replaced(list[index], path, value, at + 1);
    return list;
}

QVariant nested(int depth)
{
    // Wraps the text from the inside out: a depth of 2 gives a list holding a list holding
    // "bottom", and a depth of 0 the bare text.
    QVariant value = QStringLiteral("bottom");
    for (int i = 0; i < depth; ++i)
        value = QVariantList { value };
    return value;
}

} // namespace

// Builds damaged copies of one good project, each with a single fault, so a failure points at one
// key or one cut.
class DamagedProjectTest : public DocumentTest {
protected:
    // The demo project's file, a good source of every kind of key.
    Dictionary demoFile()
    {
        auto demo = newDocument();
        EXPECT_TRUE(QMDemoProject::build(*demo));
        return saved(*demo);
    }

    std::vector<DamagedCase> cases()
    {
        const Dictionary good = demoFile();
        const QByteArray goodBytes = xml(good);
        std::vector<DamagedCase> all;
        // Starts from the undamaged project each time, so the faults do not add up from case to
        // case.
        auto add = [&](std::string name, const QVariantList& path, const QVariant& value) {
            all.push_back({ std::move(name), xml(replaced(good, path, value).toMap()) });
        };

        // Cut in the middle, just before the end, and after 60 bytes, near the start of the file.
        for (const qsizetype cut : { goodBytes.size() / 2, goodBytes.size() - 20, qsizetype(60) })
            all.push_back({ "truncated at " + std::to_string(cut), goodBytes.left(cut) });

        // Wrong types for every key of every level.
        const QVariant wrongValues[]
            = { QStringLiteral("nonsense"), Dictionary { { "A", 1 } }, qint64(-7), 1e300 };
        std::vector<QVariantList> paths;
        for (const QString& key : good.keys())
            paths.push_back({ key });
        for (const QString& key : good.value(QStringLiteral("Track 0")).toMap().keys())
            paths.push_back({ QStringLiteral("Track 0"), key });
        const QVariantList items = good.value(QStringLiteral("Items")).toList();
        for (qsizetype i = 0; i < items.size(); ++i) {
            for (const QString& key : items[i].toMap().keys())
                paths.push_back({ QStringLiteral("Items"), i, key });
            // An item without a "Behavior" gives an empty dictionary here and adds no paths.
            for (const QString& key : items[i].toMap().value(QStringLiteral("Behavior")).toMap().keys())
                paths.push_back({ QStringLiteral("Items"), i, QStringLiteral("Behavior"), key });
        }
        for (const QVariantList& path : paths) {
            QStringList label;
            for (const QVariant& part : path)
                label << part.toString();
            // Each path gives four cases, labelled like "wrong Items/3/Behavior/Distance =
            // nonsense". A dictionary has no text form, so its label ends after the equals sign.
            for (const QVariant& wrong : wrongValues)
                add("wrong " + label.join('/').toStdString() + " = " + wrong.toString().toStdString(), path,
                    wrong);
        }

        // Huge counts and frame numbers.
        const qint64 huge = qint64(1) << 62;
        add("huge NumberOfTracks", { QStringLiteral("NumberOfTracks") }, huge);
        add("huge NumberOfLayers", { QStringLiteral("Track 0"), QStringLiteral("NumberOfLayers") }, huge);
        add("huge MediaDemoPhotos", { QStringLiteral("Items"), 0, QStringLiteral("MediaDemoPhotos") }, huge);
        // The item numbers here and below rely on the order in which the demo project adds its
        // items. If that changes, they must follow: replaced creates a missing key without
        // complaint, and the case would then test something else.
        add("huge seize count",
            { QStringLiteral("Items"), 3, QStringLiteral("Behavior"), QStringLiteral("NumberOfSeizePoints") },
            huge);
        add("huge Playhead", { QStringLiteral("Playhead") }, huge);
        add("huge MarkOut", { QStringLiteral("MarkOut") }, huge);
        add("huge RepeatLoopEnd", { QStringLiteral("RepeatLoopEnd") }, huge);
        add("huge Frame", { QStringLiteral("Items"), 4, QStringLiteral("Frame") },
            QStringLiteral("{{1e300, 0}, {1e300, 31}}"));
        add("huge Track", { QStringLiteral("Items"), 4, QStringLiteral("Track") }, huge);
        add("huge Layer", { QStringLiteral("Items"), 4, QStringLiteral("Layer") }, qint64(1000000));
        add("huge TextureSize", { QStringLiteral("TextureSize") }, huge);
        // The same item 2000 times over, all on one track, layer and frame range.
        QVariantList manyItems;
        for (int i = 0; i < 2000; ++i)
            manyItems << items.value(4);
        add("many items", { QStringLiteral("Items") }, manyItems);

        // Negative sizes and indices.
        add("negative export size", { QStringLiteral("MovieExportSize") }, QStringLiteral("{-360, -240}"));
        add("negative window", { QStringLiteral("WindowFrame") }, QStringLiteral("{{-5, -5}, {-800, -600}}"));
        add("negative TopHeight", { QStringLiteral("TopHeight") }, -1e9);
        add("negative NumberOfTracks", { QStringLiteral("NumberOfTracks") }, qint64(-5));
        add("negative NumberOfLayers", { QStringLiteral("Track 0"), QStringLiteral("NumberOfLayers") },
            qint64(-3));
        add("negative width", { QStringLiteral("Items"), 4, QStringLiteral("Frame") },
            QStringLiteral("{{40, 24}, {-30, 31}}"));
        add("negative Track", { QStringLiteral("Items"), 4, QStringLiteral("Track") }, qint64(-1));
        add("negative Layer", { QStringLiteral("Items"), 4, QStringLiteral("Layer") }, qint64(-2));
        add("negative light", { QStringLiteral("Items"), 2, QStringLiteral("MediaLightNumber") }, qint64(-2));
        add("negative demo count", { QStringLiteral("Items"), 0, QStringLiteral("MediaDemoPhotos") },
            qint64(-4));
        add("negative seize count",
            { QStringLiteral("Items"), 3, QStringLiteral("Behavior"), QStringLiteral("NumberOfSeizePoints") },
            qint64(-4));

        // Deep nesting, within and beyond what the reader accepts.
        add("nested 400 in an item", { QStringLiteral("Items"), 1, QStringLiteral("Extra") }, nested(400));
        add("nested 400 in a track", { QStringLiteral("Track 0"), QStringLiteral("Extra") }, nested(400));
        // Written directly as text, without nested and xml. The arrays are not closed either, so
        // the file is cut off as well as too deep.
        QByteArray deep
            = "<?xml version=\"1.0\"?><plist "
              "version=\"1.0\"><dict><key>FileFormatVersion</key><integer>300</integer><key>Items</key>";
        deep += QByteArray("<array>").repeated(100000);
        all.push_back({ "nested 100000", deep });
        return all;
    }
};

TEST_F(DamagedProjectTest, OpensWithAMessageOrWithWhatCouldBeReadAndNeverCrashes)
{
    qmSetLogSink([](const std::string&) {});
    for (const DamagedCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count below belongs to this file alone.
        alerts.clear();
        bool loaded = false;
        auto document = open(c.bytes, &loaded);
        if (!loaded) {
            // Refused files say so and open nothing.
            ASSERT_EQ(alerts.alerts().size(), 1u);
            EXPECT_TRUE(document->windowWasClosed());
            EXPECT_TRUE(document->timeLineController().items().empty());
            continue;
        }
        const QMTimeLineController& timeline = document->timeLineController();
        // Whatever the file said, an opened project has to keep these limits: between one track
        // and QMMaxTracks, a picture with a real size, and a bounded timeline.
        EXPECT_GE(timeline.leftTimeLineView()->numTracks(), 1);
        EXPECT_LE(timeline.leftTimeLineView()->numTracks(), QMMaxTracks);
        EXPECT_GT(document->movieExportSize().width(), 0);
        EXPECT_GT(document->movieExportSize().height(), 0);
        EXPECT_LE(timeline.timeLineWidth(), 3000000);
        // What was read is a project again.
        const std::optional<QByteArray> again
            = document->dataRepresentationOfType(QMDocument::documentTypeName);
        EXPECT_TRUE(again);
        // Leaves just this case, so the remaining ones are still tried.
        if (!again)
            continue;
        alerts.clear();
        bool reloaded = false;
        auto second = open(*again, &reloaded);
        EXPECT_TRUE(reloaded);
        // The first save may differ from the damaged file, but reading it and saving again must
        // give the same bytes. A value that was put right while reading has to stay as it is from
        // then on.
        EXPECT_EQ(second->dataRepresentationOfType(QMDocument::documentTypeName), again);
    }
    qmSetLogSink(nullptr);
}

TEST_F(DamagedProjectTest, UnusableValuesKeepWhatWasThere)
{
    Dictionary d = project({ demoItem(2) });
    // One bad side rejects the whole size: the result stays 360 by 240 and is not mixed from old
    // and new values.
    d.insert(QStringLiteral("MovieExportSize"), QStringLiteral("{-360, 240}"));
    d.insert(QStringLiteral("TextureSize"), qint64(300));
    d.insert(QStringLiteral("CameraPosition"), QStringLiteral("{1.000000,oops,3.000000}"));
    auto document = open(xml(d));
    EXPECT_EQ(document->movieExportSize(), QSizeF(360, 240));
    EXPECT_EQ(document->timeLineController().textureSize(), 128);
    // Reading stops at "oops": x has become 1, y and z keep the values 0 and 20 they had before,
    // and the 3 behind the bad text is not reached.
    const QMCameraType camera = document->headlessView()->currentCamera();
    EXPECT_EQ(camera.x, 1); // read as far as the text parses
    EXPECT_EQ(camera.y, 0);
    EXPECT_EQ(camera.z, 20);
    EXPECT_EQ(document->timeLineController().leftTimeLineView()->numTracks(), 1);
    EXPECT_EQ(document->timeLineController().items().size(), 1u);
}
