// quillmere-cli make: a folder and music become the same project the maker makes, and what is
// wrong with the input is said.
#include "document/ShowMakerTestSupport.h"
#include "test_cli_support.h"

#include "document/QMShowMaker.h"
#include "media/QMResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using ShowMakerTest = ShowMakerTestBase;

// Builds a show twice from the same three photos and music, once with the command and once through
// QMShowMaker directly, and wants both projects the same byte for byte. Then it runs make with
// faulty arguments and with unusable input, and checks the exit status and the words on standard
// error.
TEST_F(ShowMakerTest, MakeWritesTheMakersProjectAndSaysWhatIsWrong)
{
    QDir().mkpath(dir.filePath(QStringLiteral("photos")));
    // The copies are named 0.jpg to 2.jpg, so --sort name puts them in the order in which the
    // request below lists them.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QFile::copy(photos[i], dir.filePath(QStringLiteral("photos/%1.jpg").arg(i))));
    // This empty text file serves three times: as a file to leave out of the folder, as music
    // without sound, and as the sole input of a run that finds no pictures.
    QFile note(dir.filePath(QStringLiteral("photos/notes.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    const QString out = dir.filePath(QStringLiteral("show.quillmere"));
    const clitest::Run run = clitest::cli({ QStringLiteral("make"), dir.filePath(QStringLiteral("photos")),
        QStringLiteral("--music"), music, QStringLiteral("--style"), QStringLiteral("Carousel"),
        QStringLiteral("--seconds"), QStringLiteral("2"), QStringLiteral("--sort"), QStringLiteral("name"),
        QStringLiteral("-o"), out });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("3 photos")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("notes.txt is left out")) << run.err.toStdString();

    // The request has to repeat what the command was given: the same photos in the same order
    // under absolute paths, the music, 2 seconds a photo, and the folder's name as the title. A
    // difference in one of these can fail the comparison below.
    QMShowRequest request;
    for (int i = 0; i < 3; ++i)
        request.photos << QFileInfo(dir.filePath(QStringLiteral("photos/%1.jpg").arg(i))).absoluteFilePath();
    request.music = music;
    request.secondsPerPhoto = 2;
    request.title = QStringLiteral("photos");
    const std::optional<QMBeats> beats = QMShowMaker::beatsOf(music);
    const std::optional<Dictionary> made
        = QMShowMaker::project(request, *QMShowStyle::named(QStringLiteral("carousel")), &*beats);
    ASSERT_TRUE(made);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), xml(*made));

    // Wrong usage, which ends with status 2. The first case lacks -o; the others each carry one
    // bad value.
    const std::pair<QStringList, const char*> refused[] = {
        { { QStringLiteral("make"), dir.filePath(QStringLiteral("photos")) },
            "-o SHOW.quillmere are needed" },
        { { QStringLiteral("make"), photos[0], QStringLiteral("--style"), QStringLiteral("nonesuch"),
              QStringLiteral("-o"), out },
            "no style \"nonesuch\"" },
        { { QStringLiteral("make"), photos[0], QStringLiteral("--seconds"), QStringLiteral("0"),
              QStringLiteral("-o"), out },
            "--seconds takes" },
        { { QStringLiteral("make"), photos[0], QStringLiteral("--sort"), QStringLiteral("size"),
              QStringLiteral("-o"), out },
            "--sort takes" },
    };
    for (const auto& [arguments, words] : refused) {
        const clitest::Run bad = clitest::cli(arguments);
        EXPECT_EQ(bad.status, 2) << words;
        EXPECT_TRUE(bad.err.contains(words)) << bad.err.toStdString();
    }
    // Here the command line is well formed and the input itself is unusable, which gives status 1
    // instead of 2.
    const clitest::Run silent = clitest::cli({ QStringLiteral("make"), photos[0], QStringLiteral("--music"),
        dir.filePath(QStringLiteral("photos/notes.txt")), QStringLiteral("-o"), out });
    EXPECT_EQ(silent.status, 1);
    EXPECT_TRUE(silent.err.contains("has no sound that can be read")) << silent.err.toStdString();
    const clitest::Run empty = clitest::cli({ QStringLiteral("make"),
        dir.filePath(QStringLiteral("photos/notes.txt")), QStringLiteral("-o"), out });
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.contains("no photos or movies were found")) << empty.err.toStdString();
}

TEST_F(ShowMakerTest, TheProgramTakesEveryArgumentAsItsOwn)
{
    // Qt's application object takes options such as -style from the arguments it is handed.
    QProcess make;
    // Qt's application object knows -reverse as well. If Qt took it out of the arguments, make
    // would not see it and the run would not be refused with status 2.
    make.start(QStringLiteral(QM_CLI_PATH),
        { QStringLiteral("make"), photos[0], photos[1], QStringLiteral("--style"), QStringLiteral("carousel"),
            QStringLiteral("-reverse"), QStringLiteral("-o"),
            dir.filePath(QStringLiteral("show.quillmere")) });
    ASSERT_TRUE(make.waitForFinished(60000));
    const QByteArray out = make.readAllStandardOutput();
    const QByteArray err = make.readAllStandardError();
    EXPECT_EQ(make.exitCode(), 2) << "-reverse is no option of make: " << err.toStdString();
    // The same command without -reverse has to succeed, which shows that this option alone caused
    // the refusal above.
    make.start(QStringLiteral(QM_CLI_PATH),
        { QStringLiteral("make"), photos[0], photos[1], QStringLiteral("--style"), QStringLiteral("carousel"),
            QStringLiteral("-o"), dir.filePath(QStringLiteral("show.quillmere")) });
    ASSERT_TRUE(make.waitForFinished(60000));
    EXPECT_EQ(make.exitCode(), 0);
    // The reported style shows that --style and its value reached make.
    EXPECT_TRUE(make.readAllStandardOutput().contains("style \"Carousel\"")) << out.toStdString();
    EXPECT_EQ(make.readAllStandardError(), QByteArray()) << "nothing but the program's own words";
}

} // namespace
