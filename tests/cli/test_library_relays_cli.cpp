// quillmere-cli with a photo library named for the run: album tracks get their photos.
#include "foundation/PropertyList.h"
#include "rendering/test_album_pool_library.h"
#include "test_cli_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using clitest::cli;
using CliPhotoLibraryTest = AlbumLibraryTest;

// The test writes a photo library holding one album of three photos, and a project whose only
// track names that album. It then runs the state command with --photo-library in four ways:
// without a value, with a folder that does not exist, with an empty folder, and with the real
// library. Only the last must fill the track, with one object for each photo.
TEST_F(CliPhotoLibraryTest, AlbumTracksShowTheNamedLibrarysAlbum)
{
    // The album and the project item both use this string; the track finds its photos by that
    // name, so the two must stay the same.
    const QString name = "Rome " + m_prefix;
    TestLibrary lib;
    const QStringList photos = keys({ 1, 2, 3 });
    describe(lib, photos);
    lib.albums = { album(name, photos, 1) };
    write(lib);

    const Dictionary albumItem { { "Type", qint64(501) }, { "Track", qint64(0) }, { "Layer", qint64(0) },
        { "Frame", "{{0, 0}, {100, 23}}" }, { "Locked", false }, { "MediaAlbumName", name } };
    // The counts must agree with the rest: one track, described under "Track 0", with one layer,
    // which is where the item's Track and Layer of 0 place it.
    const Dictionary project { { "FileFormatVersion", qint64(300) }, { "NumberOfTracks", qint64(1) },
        { "Track 0",
            Dictionary { { "NumberOfLayers", qint64(1) }, { "LayerTypes", qint64(0) },
                { "LayerActive", qint64(1) }, { "LayerTitles", QVariantList { "Media Track 1" } } } },
        { "Items", QVariantList { albumItem } } };
    const QString projectPath = m_dir.filePath("album.quillmere");
    ASSERT_TRUE(PropertyList::writeFile(projectPath, project));

    // The option comes last, so nothing is left to serve as its value.
    const clitest::Run missing = cli({ "state", projectPath, "--photo-library" });
    EXPECT_EQ(missing.status, QMCliExitUsage);
    EXPECT_TRUE(missing.err.contains("Missing value after '--photo-library'")) << missing.err.toStdString();

    // A folder that is not there is bad usage; one without a description runs, but says so.
    const clitest::Run nowhere = cli({ "state", projectPath, "--photo-library", m_dir.filePath("nowhere") });
    EXPECT_EQ(nowhere.status, QMCliExitUsage);
    EXPECT_TRUE(nowhere.err.contains(
        ("the photo library folder '" + m_dir.filePath("nowhere") + "' does not exist").toUtf8()))
        << nowhere.err.toStdString();
    QDir(m_dir.path()).mkdir("empty");
    const clitest::Run empty = cli({ "state", projectPath, "--photo-library", m_dir.filePath("empty") });
    EXPECT_EQ(empty.status, QMCliExitSuccess) << empty.err.toStdString();
    EXPECT_TRUE(empty.err.contains(("'" + m_dir.filePath("empty") + "' holds no AlbumData.xml").toUtf8()))
        << empty.err.toStdString();

    // Here the option stands before the project path and in the runs above after it; both orders
    // must work.
    const clitest::Run state = cli({ "state", "--photo-library", libraryFolder(), projectPath });
    ASSERT_EQ(state.status, QMCliExitSuccess) << state.err.toStdString();
    EXPECT_FALSE(state.err.contains("Error Importing iPhoto Album")) << state.err.toStdString();
    const QJsonArray tracks = QJsonDocument::fromJson(state.out).object().value("tracks").toArray();
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks[0].toObject().value("objects").toArray().size(), photos.size());
}

} // namespace
