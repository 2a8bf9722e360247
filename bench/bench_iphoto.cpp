// Photo-library reader: a full read of a large library description, and the poll that finds the
// description unchanged (which must stay a single file-status call). The general property-list
// reader alone on the same file is measured beside them for comparison.
#include "foundation/PropertyList.h"
#include "foundation/Settings.h"
#include "media/QMIPhotoController.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {
// 100000 photos over 200 albums divide evenly into 500 each. With a remainder, the last photos
// would be in the Library entry but in no regular album.
constexpr int photoCount = 100000;
constexpr int albumCount = 200;

// Timers are only recorded: the benchmark drives the poll itself.
class IdleClock : public Clock {
public:
    double now() const override { return 0.0; }
    // Stores the callback without ever calling it and ignores the delay and repeat arguments, so a
    // timer set by the controller cannot fire inside a measured loop. The id still counts as
    // scheduled until it is cancelled.
    TimerId schedule(Callback callback, double, bool) override
    {
        m_timers[m_next] = std::move(callback);
        return m_next++;
    }
    void cancel(TimerId id) override { m_timers.erase(id); }
    bool isScheduled(TimerId id) const override { return m_timers.count(id) != 0; }

private:
    // Ids start at 1, so 0 is never handed out as a live timer.
    TimerId m_next = 1;
    std::map<TimerId, Callback> m_timers;
};

// A description shaped like the photo program's own: every photo with the keys it writes (about 500 bytes
// each), a library entry with every key, then albums of 500 photos each (every photo in one album).
QByteArray libraryDescription(const QString& root)
{
    const QByteArray lib = root.toUtf8();
    QByteArray xml;
    // Room for the whole text up front, so that appending 100000 entries does not keep moving a
    // buffer of tens of megabytes.
    xml.reserve(56 * 1024 * 1024);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>Application Version</key>\n\t<string>6.0.6 (6.0.6)</string>\n"
           "\t<key>Archive Path</key>\n\t<string>"
        + lib
        + "</string>\n"
          "\t<key>List of Albums</key>\n\t<array>\n";
    // Appends the keys from first up to, but not including, first + count: album 3 calls
    // keyList(1500, 500) and lists 1500 to 1999. These numbers must match the keys of the Master
    // Image List below, where each photo is entered under its own number.
    auto keyList = [&](int first, int count) {
        xml += "\t\t\t<key>KeyList</key>\n\t\t\t<array>\n";
        for (int k = first; k < first + count; ++k)
            xml += "\t\t\t\t<string>" + QByteArray::number(k) + "</string>\n";
        xml += "\t\t\t</array>\n";
    };
    xml += "\t\t<dict>\n\t\t\t<key>AlbumId</key>\n\t\t\t<integer>999000</integer>\n"
           "\t\t\t<key>AlbumName</key>\n\t\t\t<string>Library</string>\n"
           "\t\t\t<key>Master</key>\n\t\t\t<true/>\n";
    keyList(0, photoCount);
    xml += "\t\t</dict>\n";
    const int perAlbum = photoCount / albumCount;
    for (int a = 0; a < albumCount; ++a) {
        xml += "\t\t<dict>\n\t\t\t<key>AlbumId</key>\n\t\t\t<integer>" + QByteArray::number(1000 + a)
            + "</integer>\n"
              "\t\t\t<key>AlbumName</key>\n\t\t\t<string>Album "
            + QByteArray::number(a)
            + "</string>\n"
              "\t\t\t<key>Album Type</key>\n\t\t\t<string>Regular</string>\n"
              "\t\t\t<key>GUID</key>\n\t\t\t<string>A"
            + QByteArray::number(a).rightJustified(21, '0')
            + "</string>\n"
              "\t\t\t<key>PhotoCount</key>\n\t\t\t<integer>"
            + QByteArray::number(perAlbum) + "</integer>\n";
        keyList(a * perAlbum, perAlbum);
        xml += "\t\t</dict>\n";
    }
    xml += "\t</array>\n\t<key>Master Image List</key>\n\t<dict>\n";
    for (int p = 0; p < photoCount; ++p) {
        const QByteArray n = QByteArray::number(p);
        // Days cycle through 01 to 28, so the paths spread over 28 folders: photo 30 gives 1 + 30
        // % 28 = 3, hence 2009/03/03.
        const QByteArray day = "2009/03/" + QByteArray::number(1 + p % 28).rightJustified(2, '0');
        // Roll is an integer division, so photo 999 lands in roll 3 and the last photo in roll
        // 399. The two dates ask for fixed notation with six decimals, because the default of
        // QByteArray::number would shorten 258293984 to 2.58294e+08 and give neighbouring photos
        // the same date.
        xml += "\t\t<key>" + n
            + "</key>\n\t\t<dict>\n"
              "\t\t\t<key>Caption</key>\n\t\t\t<string>IMG_"
            + n
            + "</string>\n"
              "\t\t\t<key>Roll</key>\n\t\t\t<integer>"
            + QByteArray::number(p / 250)
            + "</integer>\n"
              "\t\t\t<key>ImagePath</key>\n\t\t\t<string>"
            + lib + "/Masters/" + day + "/IMG_" + n
            + ".JPG</string>\n"
              "\t\t\t<key>MediaType</key>\n\t\t\t<string>Image</string>\n"
              "\t\t\t<key>ModDateAsTimerInterval</key>\n\t\t\t<real>"
            + QByteArray::number(258293984.0 + p, 'f', 6)
            + "</real>\n"
              "\t\t\t<key>DateAsTimerInterval</key>\n\t\t\t<real>"
            + QByteArray::number(258290000.0 + p, 'f', 6)
            + "</real>\n"
              "\t\t\t<key>ThumbPath</key>\n\t\t\t<string>"
            + lib + "/Thumbnails/" + day + "/Thumbs/" + n
            + ".jpg</string>\n"
              "\t\t\t<key>ImageType</key>\n\t\t\t<string>JPEG</string>\n"
              "\t\t</dict>\n";
    }
    xml += "\t</dict>\n</dict>\n</plist>\n";
    return xml;
}

// One library on disk and private defaults for the whole run.
struct Fixture {
    // Declared first so that it is destroyed last: the settings file and the library both live in
    // this folder, which must outlast the destructor body.
    QTemporaryDir dir;
    qint64 bytes = 0;
    std::unique_ptr<Settings> previousSettings;

    // Swaps the process-wide settings and library folder, keeping the old settings for the
    // destructor. If the description cannot be opened for writing, bytes stays 0 and the MB
    // counter shows it.
    Fixture()
    {
        previousSettings
            = Settings::setStandardSettings(std::make_unique<Settings>(dir.filePath("defaults.ini")));
        QMIPhotoController::setLibraryFolderForThisRun(dir.path());
        QFile file(dir.filePath("AlbumData.xml"));
        if (file.open(QIODevice::WriteOnly))
            bytes = file.write(libraryDescription(dir.path()));
    }
    ~Fixture()
    {
        QMIPhotoController::setLibraryFolderForThisRun(QString());
        Settings::setStandardSettings(std::move(previousSettings));
    }
};

Fixture& fixture()
{
    // Built on the first call and kept until exit, so the benchmarks share one file. Each of them
    // calls this ahead of its timed loop, which keeps the generation out of the measurements.
    static Fixture f;
    return f;
}

void BM_GeneralReaderOnly(benchmark::State& state)
{
    const QString path = fixture().dir.filePath("AlbumData.xml");
    for (auto _ : state) {
        PropertyList::ReadResult read = PropertyList::readFile(path);
        benchmark::DoNotOptimize(read.value);
    }
    state.counters["MB"] = static_cast<double>(fixture().bytes) / 1e6;
}
BENCHMARK(BM_GeneralReaderOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullRead(benchmark::State& state)
{
    // Called for its side effects: the library folder must be redirected before the controller is
    // made, or it could look at the user's own library.
    fixture();
    IdleClock clock;
    QMIPhotoController controller(clock);
    for (auto _ : state)
        controller.updateIPhotoDataIgnoringFileDate(true);
    state.counters["albums"] = controller.iPhotoAlbumNames().size();
    // Expected to show 100000. A missing image list counts as 0 and so exposes a run that timed a
    // failed read.
    state.counters["photos"] = static_cast<double>(
        dict::dictionary(controller.iPhotoDict(), "Master Image List").value_or(Dictionary()).size());
}
BENCHMARK(BM_FullRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnchangedPoll(benchmark::State& state)
{
    fixture();
    IdleClock clock;
    QMIPhotoController controller(clock);
    for (auto _ : state)
        controller.updateIPhotoDataAndRescheduleTimer();
    state.counters["albums"] = controller.iPhotoAlbumNames().size();
}
BENCHMARK(BM_UnchangedPoll)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
