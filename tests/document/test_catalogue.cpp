// The behavior catalogue: the shipped file, the composition entries and making behaviors by
// class name.
#include "DocumentTestSupport.h"

#include "animation/QMBehaviorRegistry.h"
#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace {

// Points the resource folder and the user's data folder at temporary ones for one test.
class ScopedFolders {
public:
    // The catalogue path is taken in the initializer list, before the environment changes, so it
    // does not name the copy in the temporary folder.
    ScopedFolders()
        : m_resources(qgetenv("QUILLMERE_RESOURCES"))
        , m_data(qgetenv("XDG_DATA_HOME"))
        , m_catalogue(QMDocument::catalogueFilePath())
    {
        QDir().mkpath(resources("Compositions"));
        QDir().mkpath(user("Compositions"));
        // Without this copy a document made under the new resource folder would have an empty
        // library, as AMissingCatalogueGivesAnEmptyLibrary shows, and no group to receive
        // compositions.
        QFile::copy(m_catalogue, resources("AnimationsDictionary.xml"));
        qputenv("QUILLMERE_RESOURCES", m_dir.filePath(QStringLiteral("resources")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    }
    // The variables go back before m_dir, destroyed after this body, deletes the folders they
    // pointed to.
    ~ScopedFolders()
    {
        restore("QUILLMERE_RESOURCES", m_resources);
        restore("XDG_DATA_HOME", m_data);
    }
    QString resources(const QString& name) const
    {
        return m_dir.filePath(QStringLiteral("resources/") + name);
    }
    QString user(const QString& name) const
    {
        return m_dir.filePath(QStringLiteral("data/Quillmere/") + name);
    }
    // Makes the parent folders too, which Sub/Inner.qtz needs. A failed ASSERT_TRUE returns from
    // this function only; the calling test goes on.
    static void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

private:
    static void restore(const char* name, const QByteArray& value)
    {
        // qgetenv returns an empty array for an unset variable, so empty is put back by unsetting;
        // a variable set to nothing also ends up unset.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QTemporaryDir m_dir;
    QByteArray m_resources;
    QByteArray m_data;
    QString m_catalogue;
};

// A node without Children gives an empty list, so a leaf and an empty group look alike here; the
// catalogue test checks its entries for the key itself.
QVariantList children(const QVariant& node)
{
    return node.toMap().value(QStringLiteral("Children")).toList();
}

} // namespace

TEST_F(DocumentTest, TheShippedCatalogueNamesEveryBuiltInClassWithItsTitleAndKind)
{
    auto document = newDocument();
    const QVariantList groups = children(document->animationsDict());
    ASSERT_FALSE(groups.isEmpty());
    const std::set<QString> kinds { "Motion", "Shape", "Texture", "Face", "Border", "Camera", "Light",
        "Layer" };
    std::set<QString> classes;
    for (const QVariant& group : groups) {
        EXPECT_FALSE(group.toMap().value(QStringLiteral("Title")).toString().isEmpty());
        for (const QVariant& entry : children(group)) {
            const Dictionary e = entry.toMap();
            const QString className = e.value(QStringLiteral("Class")).toString();
            const QString kind = e.value(QStringLiteral("Type")).toString();
            SCOPED_TRACE(className.toStdString());
            EXPECT_FALSE(e.contains(QStringLiteral("Children")));
            EXPECT_TRUE(kinds.count(kind));
            std::unique_ptr<QMBehavior> behavior = document->newBehaviorOfClassName(className);
            ASSERT_TRUE(behavior);
            EXPECT_EQ(e.value(QStringLiteral("Title")).toString(), behavior->title());
            const int type = behavior->behaviorType();
            // Each comparison works both ways: type 8 must be listed as Camera, and a Motion entry
            // must not have type 8, 9 or 101. The five other kinds are not told apart.
            EXPECT_EQ(kind == QLatin1String("Camera"), type == 8);
            EXPECT_EQ(kind == QLatin1String("Light"), type == 9);
            EXPECT_EQ(kind == QLatin1String("Layer"), type == 101);
            classes.insert(className);
        }
    }
    // Every built-in class but the plug-in wrapper, which comes with its plug-ins.
    for (const QString& name : QMBehaviorRegistry().classNames()) {
        if (name.startsWith(QLatin1String("QMBehavior")) && name != QLatin1String("QMBehaviorPlugin")) {
            EXPECT_TRUE(classes.count(name)) << name.toStdString();
        }
    }
    // The loop above finds missing classes only; the count also catches an extra one. A class
    // listed twice counts once, because classes is a set.
    EXPECT_EQ(classes.size(), 32u);
    // The group that receives compositions holds nothing else.
    EXPECT_TRUE(children(groups.last()).isEmpty());
}

TEST_F(DocumentTest, CompositionTitlesComeFromFilesDirectlyInBothFoldersSortedWithoutCase)
{
    ScopedFolders folders;
    for (const char* name : { "Flames.qtz", "__Internal.qtz", ".hidden.qtz", "notes.txt", "Banana.qtz" })
        ScopedFolders::touch(folders.resources(QStringLiteral("Compositions/") + name));
    for (const char* name : { "apple.qtz", "Flames.qtz", "Sub/Inner.qtz", "shout.QTZ" })
        ScopedFolders::touch(folders.user(QStringLiteral("Compositions/") + name));

    auto available = newDocument(true);
    // Four of the nine files remain: the leading underscores, the leading dot, the txt suffix, the
    // subfolder and the upper-case QTZ each rule one out. Flames is in both folders and stays
    // twice, and apple comes before Banana only because case is ignored.
    const QStringList expected { "apple", "Banana", "Flames", "Flames" };
    EXPECT_EQ(available->compositionTitles(), expected);
    const QVariantList entries = children(children(available->animationsDict()).last());
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].toMap(),
        (Dictionary {
            { "Title", "apple" }, { "Class", "QMBehaviorComposition" }, { "Type", "Composition" } }));

    // The files are still in place, so passing false is what empties the last group, while the
    // catalogue's groups stay.
    auto unavailable = newDocument(false);
    EXPECT_TRUE(children(children(unavailable->animationsDict()).last()).isEmpty());
    EXPECT_FALSE(children(unavailable->animationsDict()).isEmpty());
}

TEST_F(DocumentTest, AMissingCatalogueGivesAnEmptyLibrary)
{
    ScopedFolders folders;
    QFile::remove(folders.resources("AnimationsDictionary.xml"));
    auto document = newDocument(true);
    EXPECT_TRUE(document->animationsDict().isEmpty());
}

TEST_F(DocumentTest, NewBehaviorOfClassNameLogsOnlyUnknownNames)
{
    std::vector<std::string> lines;
    qmSetLogSink([&](const std::string& line) { lines.push_back(line); });
    auto document = newDocument();
    // A null and an empty name both fail silently; of the four calls only the one for
    // QMBehaviorNope may add a line.
    EXPECT_FALSE(document->newBehaviorOfClassName(QString()));
    EXPECT_FALSE(document->newBehaviorOfClassName(QStringLiteral("")));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(document->newBehaviorOfClassName(QStringLiteral("QMBehaviorNope")));
    std::unique_ptr<QMBehavior> lineup = document->newBehaviorOfClassName(QStringLiteral("QMBehaviorLineup"));
    // The sink holds a reference to the local lines, so it is removed before the ASSERT_TRUE below
    // can return early.
    qmSetLogSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string> { "Can't create new behavior for class 'QMBehaviorNope'." });
    ASSERT_TRUE(lineup);
    EXPECT_EQ(lineup->title(), QStringLiteral("Lineup"));
}
