// Finding the library folder, correcting stored paths, and surviving damaged descriptions.
#include "test_iphoto_support.h"

#include <QDir>
#include <plist/plist.h>

namespace {

// Points the home folder at a temporary one, where the photo program's preference file is made.
class HomeFolder {
public:
    HomeFolder()
        : m_saved(qgetenv("HOME"))
    {
        // The preference file is looked up under HOME, so this keeps the tests away from the real
        // home folder and any photo library set up there.
        qputenv("HOME", m_home.path().toUtf8());
        QDir(m_home.path()).mkpath("Library/Preferences");
    }
    // Runs before m_home is destroyed, so HOME has stopped pointing at the temporary folder by the
    // time that folder is deleted.
    ~HomeFolder() { qputenv("HOME", m_saved); }
    QString preferences() const { return m_home.filePath("Library/Preferences/com.apple.iPhoto.plist"); }
    // Writes the binary form of a property list, which the preference file may have as well as
    // XML. Values are stored as text whatever their kind: a number 7 would become "7".
    void writeBinary(const Dictionary& d) const
    {
        plist_t root = plist_new_dict();
        for (auto it = d.cbegin(); it != d.cend(); ++it)
            plist_dict_set_item(root, it.key().toUtf8().constData(),
                plist_new_string(it.value().toString().toUtf8().constData()));
        char* bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &bytes, &length);
        QFile file(preferences());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes, length);
        // The buffer was allocated by the plist library and goes back through its own function.
        // The string nodes belong to the dictionary once set in it, so freeing the root below
        // frees them too.
        plist_to_bin_free(bytes);
        plist_free(root);
    }

private:
    QByteArray m_saved;
    QTemporaryDir m_home;
};

// Climbs the order of precedence from the bottom: each step adds a stronger source while the
// weaker ones stay in place, so a pass shows that the new one overrides them.
TEST_F(IPhotoTest, TheLibraryFolderComesFromThisRunThenTheDefaultThenThePreferenceFile)
{
    HomeFolder home;
    EXPECT_EQ(QMIPhotoController::preferenceFilePath(), home.preferences());
    write(TestLibrary::sample());
    QTemporaryDir other;

    // Not made with start(), which would set the folder for this run and so hide the two weaker
    // sources.
    QMIPhotoController c(m_clock, &m_center);
    EXPECT_EQ(c.iPhotoRootDirectoryFile(), std::nullopt) << "no preference file";

    ASSERT_TRUE(PropertyList::writeFile(home.preferences(), Dictionary { { "RootDirectory", 7 } }));
    // Runs the lookup again; the controller keeps its previous answer until this is called.
    c.getIPhotoRootDirectory();
    EXPECT_EQ(c.iPhotoRootDirectoryFile(), std::nullopt) << "no text RootDirectory";

    // The folder is stored here with a closing slash, and neither the file path nor the folder
    // reported below may carry it over.
    home.writeBinary({ { "RootDirectory", libraryFolder() + "/" }, { "Other", "x" } });
    c.getIPhotoRootDirectory();
    EXPECT_EQ(c.iPhotoRootDirectoryFile(), libraryFolder() + "/AlbumData.xml");
    EXPECT_EQ(c.iPhotoRootDirectory(), libraryFolder());
    // Finding the folder does not load the albums, so a read has to follow before they can be
    // counted.
    c.updateIPhotoData();
    EXPECT_EQ(c.numPhotosInAlbum("Rome"), 3);

    // The preference file still names the sample library, so getting the other folder back shows
    // that the setting comes first.
    m_settings.settings().setString(other.path(), "IPhotoLibraryFolder");
    c.getIPhotoRootDirectory();
    EXPECT_EQ(c.iPhotoRootDirectory(), other.path());

    // The "sub" folder does not exist. The path must be tidied as text to come out equal to the
    // plain library folder.
    QMIPhotoController::setLibraryFolderForThisRun(libraryFolder() + "/sub/..");
    c.getIPhotoRootDirectory();
    EXPECT_EQ(c.iPhotoRootDirectory(), libraryFolder());
}

TEST_F(IPhotoTest, WithoutALibraryEveryQuestionAnswersNone)
{
    HomeFolder home; // no preference file, no default, no folder for this run
    QMIPhotoController c(m_clock, &m_center);
    m_clock.advance(3.0);
    c.updateIPhotoDataIgnoringFileDate(true);
    EXPECT_TRUE(c.updateThreadDidFinish());
    EXPECT_EQ(c.iPhotoRootDirectory(), std::nullopt);
    EXPECT_TRUE(c.iPhotoAlbumNames().isEmpty());
    EXPECT_EQ(c.iPhotoAlbum("Rome"), std::nullopt);
    EXPECT_EQ(c.iPhotoAlbumType("Rome"), 0);
    EXPECT_EQ(c.numPhotosInAlbum("Rome"), 0);
    // Polling continues without a library, and the three seconds above have not left extra timers
    // behind.
    EXPECT_EQ(m_clock.pendingTimers(), 1);
}

TEST_F(IPhotoTest, StoredPathsMoveIntoTheCurrentLibrary)
{
    write(TestLibrary::sample());
    QMIPhotoController& c = start();
    const QString lib = libraryFolder();
    struct Case {
        QString path;
        bool thumb;
        std::optional<QString> expected;
    };
    // The corrected path is the current library plus the tail of the stored one: five components
    // for a thumbnail, four for a picture. This is why the second case, a thumbnail path treated
    // as a picture, loses its "2005". A thumbnail path needs more components than the five it
    // keeps: "/2005/03/12/Thumbs/7.jpg" has six with the root and passes, while the same path
    // without its leading slash has five and gives none.
    const Case cases[] = {
        { "/Old/Lib/2005/03/12/Thumbs/7.jpg", true, lib + "/2005/03/12/Thumbs/7.jpg" },
        { "/Old/Lib/2005/03/12/Thumbs/7.jpg", false, lib + "/03/12/Thumbs/7.jpg" },
        { "/Old/Lib/2005/03/12/7.jpg", false, lib + "/2005/03/12/7.jpg" },
        { lib + "/2005/03/12/7.jpg", false, lib + "/2005/03/12/7.jpg" }, // already inside
        { "/2005/03/12/Thumbs/7.jpg", true, lib + "/2005/03/12/Thumbs/7.jpg" },
        { "/03/12/Thumbs/7.jpg", true, std::nullopt }, // five components, the root among them
        { "2005/03/12/Thumbs/7.jpg", true, std::nullopt },
        { "", false, std::nullopt },
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.correctedPhotoPath(k.path, k.thumb), k.expected)
            << k.path.toStdString() << " " << k.thumb;

    // Index 1 is Rome's second key, "2", and its stored path under the old root comes back inside
    // the current library.
    EXPECT_EQ(c.thumbnailPathOfPhotoAtIndex(1, "Rome"), lib + "/2005/03/12/Thumbs/2.jpg");
    EXPECT_EQ(c.thumbnailPathOfPhotoAtIndex(3, "Rome"), std::nullopt);
    EXPECT_EQ(c.thumbnailPathOfPhotoAtIndex(-1, "Rome"), std::nullopt);
}

TEST_F(IPhotoTest, DamagedDescriptionsGiveWhatCouldBeRead)
{
    const Dictionary photo { { "ThumbPath", "/Old/Lib/2005/03/12/Thumbs/1.jpg" },
        { "ModDateAsTimerInterval", 1.0 } };
    auto library = [](const QVariant& albums, const QVariant& master = Dictionary()) {
        return Dictionary { { "List of Albums", albums }, { "Master Image List", master } };
    };
    // The first entry of the album list is skipped as the whole library, so cases that expect Rome
    // to be found put this one ahead of it.
    const QVariant whole = Dictionary { { "AlbumName", "Library" } };
    struct Case {
        const char* what;
        QVariant tree;
        QStringList names;
        int romeCount = 0;
        bool romeThumb = false;
    };
    // Bad parts are dropped singly and the rest is kept. In "entries of wrong kinds" the text, the
    // number and the two dictionaries without a text name vanish, and Rome's keys "1", 2, a
    // dictionary and "1" count as 2: entries that are not text go, while the repeated key stays. A
    // key without a photo still counts towards the album's size but yields no thumbnail.
    const Case cases[] = {
        { "array root", QVariantList { whole }, {} },
        { "albums not a list", library("Rome"), {} },
        { "only the library", library(QVariantList { whole }), {} },
        { "entries of wrong kinds",
            library(QVariantList { whole, "Rome", 5, Dictionary { { "AlbumName", 3 } },
                        Dictionary { { "KeyList", QVariantList { "1" } } },
                        Dictionary { { "AlbumName", "Rome" },
                            { "KeyList", QVariantList { "1", 2, Dictionary(), "1" } }, { "Parent", "7" },
                            { "AlbumId", "x" } } },
                Dictionary { { "1", photo } }),
            { "Rome" }, 2, true },
        { "keys without photos",
            library(QVariantList { whole,
                        Dictionary { { "AlbumName", "Rome" }, { "KeyList", QVariantList { "9", "8" } } } },
                Dictionary { { "9", "not a photo" } }),
            { "Rome" }, 2, false },
        { "master not a dictionary",
            library(QVariantList { whole,
                        Dictionary { { "AlbumName", "Rome" }, { "KeyList", QVariantList { "1" } } } },
                "x"),
            { "Rome" }, 1, false },
        { "thumb of the wrong kind",
            library(QVariantList { whole,
                        Dictionary { { "AlbumName", "Rome" }, { "KeyList", QVariantList { "1" } } } },
                Dictionary { { "1", Dictionary { { "ThumbPath", 3 } } } }),
            { "Rome" }, 1, false },
        { "key list not a list",
            library(QVariantList { whole, Dictionary { { "AlbumName", "Rome" }, { "KeyList", "1" } } },
                Dictionary { { "1", photo } }),
            { "Rome" }, 0, false },
    };
    write(TestLibrary::sample());
    // The controller starts with four good albums, so a case that expects no names also shows that
    // the earlier ones are discarded.
    QMIPhotoController& c = start();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        writeTree(k.tree);
        c.updateIPhotoData();
        EXPECT_EQ(c.iPhotoAlbumNames(), k.names);
        EXPECT_EQ(c.numPhotosInAlbum("Rome"), k.romeCount);
        EXPECT_EQ(c.thumbnailPathOfPhotoAtIndex(0, "Rome").has_value(), k.romeThumb);
        // Holds even where Rome has the parent "7", because that is text and not a number.
        EXPECT_EQ(c.iPhotoParentNameForAlbum("Rome"), std::nullopt);
        EXPECT_EQ(c.iPhotoAlbumType("Rome"), 0);
    }
}

TEST_F(IPhotoTest, BrokenBytesNeverCrashTheReader)
{
    TestLibrary lib = TestLibrary::sample();
    const QByteArray good = *PropertyList::toXml(lib.description());
    write(lib);
    QMIPhotoController& c = start();

    // Every cut of a good description reads as nothing, or as no more albums than the whole.
    for (qsizetype cut = 0; cut < good.size(); cut += 37) {
        writeBytes(good.left(cut));
        c.updateIPhotoData();
        EXPECT_LE(c.iPhotoAlbumNames().size(), 4) << cut;
    }
    // Aimed at different stages of reading: a binary header followed by junk, endless text, very
    // deep nesting, a key without a value, an oversized number and bad character references. The
    // last two contain no album list, so no names is the right answer whether or not their bytes
    // are accepted.
    const QByteArray hostile[] = {
        QByteArray("bplist00") + QByteArray(200, '\xff'),
        "<plist version=\"1.0\">" + QByteArray(100000, 'x'),
        "<plist version=\"1.0\">" + QByteArray("<array>").repeated(100000),
        "<plist version=\"1.0\"><dict><key>List of "
        "Albums</key><array><dict><key>x</key></dict></array></dict></plist>",
        "<plist version=\"1.0\"><dict><key>a</key><integer>99999999999999999999999</integer></dict></plist>",
        "<plist version=\"1.0\"><dict><key>a</key><string>&#0;&bogus;</string></dict></plist>",
    };
    for (const QByteArray& bytes : hostile) {
        writeBytes(bytes);
        c.updateIPhotoData();
        EXPECT_TRUE(c.iPhotoAlbumNames().isEmpty());
    }
}

TEST_F(IPhotoTest, AMillionKeyAlbumIsReadAndCompared)
{
    // Written as text: the general writer would take longer than everything tested here.
    auto description = [](const QByteArray& extraKey) {
        QByteArray keys;
        // Each entry takes 17 bytes of tags and at most 6 digits, so a million of them stay below
        // 23 million bytes and the array does not have to grow in the loop.
        keys.reserve(30'000'000);
        for (int i = 0; i < 1'000'000; ++i)
            keys += "<string>" + QByteArray::number(i) + "</string>";
        // The empty dictionary fills the place of the whole-library entry, which makes Big the
        // first real album.
        return "<plist version=\"1.0\"><dict><key>List of Albums</key><array><dict/>"
               "<dict><key>AlbumName</key><string>Big</string><key>KeyList</key><array>"
            + keys + extraKey
            + "</array></dict></array><key>Master Image "
              "List</key><dict><key>7</key><dict><key>ThumbPath</key>"
              "<string>/Old/Lib/2005/03/12/Thumbs/7.jpg</string></dict></dict></dict></plist>";
    };
    writeBytes(description(""));
    QMIPhotoController& c = start();
    EXPECT_EQ(c.numPhotosInAlbum("Big"), 1'000'000);
    EXPECT_EQ(c.iPhotoAlbum("Big")->value("ImageList").toMap().size(), 1); // the other keys name no photo
    // Keys run from 0 upwards, so index 7 holds key "7", the one photo in the master list.
    EXPECT_TRUE(c.thumbnailPathOfPhotoAtIndex(7, "Big"));
    EXPECT_EQ(c.thumbnailPathOfPhotoAtIndex(999'999, "Big"), std::nullopt);

    writeBytes(description("<string>extra</string>"));
    c.updateIPhotoData();
    // The length goes from 1'000'000 to 1'000'001 and "extra" is new, hence two postings.
    // Searching the whole old list for each key would take up to a million times a million steps
    // here.
    EXPECT_EQ(takePosted(), (std::vector<QMIPhotoChange> { changed("Big"), changed("Big") }));
}

} // namespace
