// The media browser opening an album of 2,000 photos: the thumbnails (240 x 180 JPEGs made with
// libvips, with a library description naming them) are decoded off the interface thread while
// the grid fills, page by page to the album's end. A 1-ms timer on the interface thread records
// the longest gap between its ticks: the longest time the window could not answer.
//   bench_browser [--benchmark_...]          (QT_QPA_PLATFORM defaults to offscreen)
// Counters: max_ui_block_ms (the longest gap), select_ms (the album click itself),
// first_page_ms (from the click until the cells on screen show their pictures), fill_ms (until
// every page was scrolled to and shown), pages.
// libvips first: glib names a field "signals", which Qt defines away.
#include <vips/vips8>

#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/SystemClock.h"
#include "media/QMIPhotoController.h"
#include "ui/browser/QMMediaBrowserPane.h"
#include "ui/browser/QMMediaListModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kPhotos = 2000;

struct Library {
    QTemporaryDir dir;
    bool ok = false;
};

// The library folder: Thumbs/N.jpg and Originals/N.jpg paths in AlbumData.xml, one album "Big"
// of every photo and a small one before it.
Library& library()
{
    static Library* made = [] {
        auto* lib = new Library;
        if (!lib->dir.isValid())
            return lib;
        const QString thumbs = lib->dir.filePath("Thumbs");
        QDir().mkpath(thumbs);
        Dictionary master;
        QVariantList keys;
        for (int n = 0; n < kPhotos; ++n) {
            const QString key = QString::number(n + 1);
            const QString path = thumbs + "/" + key + ".jpg";
            // Noise over a colour of its own, so each file decodes like a photograph, not a flat field.
            vips::VImage noise
                = vips::VImage::gaussnoise(240, 180, vips::VImage::option()->set("sigma", 40.0));
            vips::VImage picture = (noise.bandjoin(noise).bandjoin(noise)
                + std::vector<double> { double(n % 200), 90.0, double(255 - n % 200) })
                                       .cast(VIPS_FORMAT_UCHAR);
            picture.jpegsave(QFile::encodeName(path).constData(), vips::VImage::option()->set("Q", 85));
            master.insert(key,
                Dictionary {
                    { "ImagePath", path }, { "ThumbPath", path }, { "ModDateAsTimerInterval", 100.0 } });
            keys.append(key);
        }
        QVariantList albums;
        albums.append(Dictionary { { "AlbumId", 1 }, { "AlbumName", "Library" }, { "KeyList", keys } });
        albums.append(Dictionary { { "AlbumId", 2 }, { "AlbumName", "Small" }, { "Album Type", "Regular" },
            { "KeyList", keys.mid(0, 4) } });
        albums.append(Dictionary {
            { "AlbumId", 3 }, { "AlbumName", "Big" }, { "Album Type", "Regular" }, { "KeyList", keys } });
        lib->ok = PropertyList::writeFile(lib->dir.filePath("AlbumData.xml"),
            Dictionary { { "List of Albums", albums }, { "Master Image List", master } });
        return lib;
    }();
    return *made;
}

bool pageShown(QMMediaBrowserPane& pane)
{
    const auto [first, last] = pane.photoTableView()->visibleRange();
    for (int i = first; i <= last; ++i) {
        const std::optional<QString> path = pane.controller().thumbnailPathOfPhotoAtIndex(i);
        if (!path || pane.thumbnails().stateOf(*path) == QMThumbnailLoader::State::notLoaded
            || pane.thumbnails().stateOf(*path) == QMThumbnailLoader::State::loading)
            return false;
    }
    return true;
}

void BM_OpenLargeAlbum(benchmark::State& state)
{
    Library& lib = library();
    if (!lib.ok) {
        state.SkipWithError("the library could not be written");
        return;
    }
    QMIPhotoController::setLibraryFolderForThisRun(lib.dir.path());
    SystemClock clock;
    NotificationCenter center;
    QMIPhotoController photos(clock, &center);
    double worstBlock = 0, worstSelect = 0, worstFirstPage = 0, worstFill = 0;
    int pages = 0;
    for (auto _ : state) {
        // A new pane each time: nothing decoded yet.
        QMMediaBrowserPane pane(&photos, nullptr, &center);
        pane.resize(270, 640);
        pane.show();
        QApplication::processEvents();

        QElapsedTimer since;
        double longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, since.nsecsElapsed() / 1e6);
            since.restart();
        });
        since.start();
        ticker.start(1);

        QElapsedTimer total;
        total.start();
        QMMediaTable* grid = pane.photoTableView();
        // The click on "Big".
        QTimer::singleShot(5, [&] {
            QElapsedTimer select;
            select.start();
            pane.albumTableView()->setCurrentIndex(pane.albumModel()->index(1));
            worstSelect = std::max(worstSelect, select.nsecsElapsed() / 1e6);
        });
        double firstPage = -1;
        pages = 0;
        QEventLoop loop;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (grid->numberOfItems() != kPhotos || !pageShown(pane))
                return;
            if (firstPage < 0)
                firstPage = total.nsecsElapsed() / 1e6;
            ++pages;
            QScrollBar* bar = grid->verticalScrollBar();
            if (bar->value() >= bar->maximum())
                loop.quit();
            else
                bar->setValue(bar->value() + bar->pageStep());
        });
        driver.start(2);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        ticker.stop();
        driver.stop();
        const double fill = total.nsecsElapsed() / 1e6;
        if (grid->verticalScrollBar()->value() < grid->verticalScrollBar()->maximum()) {
            state.SkipWithError("the grid did not fill within two minutes");
            return;
        }
        worstBlock = std::max(worstBlock, longest);
        worstFirstPage = std::max(worstFirstPage, firstPage);
        worstFill = std::max(worstFill, fill);
    }
    state.counters["max_ui_block_ms"] = worstBlock;
    state.counters["select_ms"] = worstSelect;
    state.counters["first_page_ms"] = worstFirstPage;
    state.counters["fill_ms"] = worstFill;
    state.counters["pages"] = pages;
    QMIPhotoController::setLibraryFolderForThisRun(QString());
}
BENCHMARK(BM_OpenLargeAlbum)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (VIPS_INIT(argv[0]))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
