#pragma once
// A photo library whose pictures exist on disk, for the album pools and the relays: each photo
// is a small JPEG under the library folder plus its thumbnail in "Thumbs", while the description
// names them under the old library folder, as after moving a library. The album pools read this
// library's controller. Album pools and cached pictures are process-wide, so every test gets photo
// keys of its own and drops the pools of its albums when it ends.
#include "media/test_iphoto_support.h"
#include "rendering/QMTexturePool.h"
#include "test_texture_fakes.h"

#include <QColor>
#include <QImage>
#include <set>

class AlbumLibraryTest : public IPhotoTest {
public:
    // Thumbnails are landscape, pictures portrait, so a texture tells which one it came from.
    static constexpr int thumbWidth = 32, thumbHeight = 24;
    static constexpr int imageWidth = 96, imageHeight = 128;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        static int run = 0;
        m_prefix = QStringLiteral("t%1k").arg(++run);
        QMTexturePool::setProgressPanel(&m_panel);
    }
    void TearDown() override
    {
        for (const QString& album : m_albums)
            QMTexturePool::removeTexturePoolForAlbum(album);
        QMTexturePool::setIPhotoController(nullptr);
        QMTexturePool::setProgressPanel(nullptr);
        IPhotoTest::TearDown();
    }

    QString key(int n) const { return m_prefix + QString::number(n); }
    QStringList keys(std::initializer_list<int> ns) const
    {
        QStringList list;
        for (int n : ns)
            list << key(n);
        return list;
    }
    QString imagePath(const QString& photoKey) const
    {
        return libraryFolder() + "/2005/03/12/" + photoKey + ".jpg";
    }
    QString thumbPath(const QString& photoKey) const
    {
        return libraryFolder() + "/2005/03/12/Thumbs/" + photoKey + ".jpg";
    }

    // The picture and thumbnail of a photo; `turned` swaps their sides, as an edit in the photo
    // program might.
    void writePhoto(const QString& photoKey, bool turned = false)
    {
        writeJpeg(imagePath(photoKey), turned ? imageHeight : imageWidth, turned ? imageWidth : imageHeight);
        writeJpeg(thumbPath(photoKey), turned ? thumbHeight : thumbWidth, turned ? thumbWidth : thumbHeight);
    }
    static void writeJpeg(const QString& path, int width, int height)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        ASSERT_TRUE(image.save(path, "JPG")) << path.toStdString();
    }

    // An album of the given photos, each written to disk, with the album's pools dropped at the end.
    TestAlbum album(const QString& name, const QStringList& photoKeys, qint64 id)
    {
        m_albums.insert(name);
        for (const QString& k : photoKeys)
            writePhoto(k);
        return TestAlbum { name, QStringLiteral("Regular"), id, std::nullopt, photoKeys };
    }
    static void describe(TestLibrary& lib, const QStringList& photoKeys)
    {
        for (const QString& k : photoKeys)
            lib.photos[k] = TestPhoto {};
    }

    // Writes the library and starts a controller that the album pools read. Nothing records
    // every notification here: relayed ones carry objects of other kinds.
    QMIPhotoController& startLibrary(const TestLibrary& lib)
    {
        write(lib);
        QMIPhotoController::setLibraryFolderForThisRun(libraryFolder());
        m_controller = std::make_unique<QMIPhotoController>(m_clock, &m_center);
        QMTexturePool::setIPhotoController(m_controller.get());
        return *m_controller;
    }

    static QStringList filenames(const QMTexturePool& pool)
    {
        QStringList names;
        for (int i = 0; i < pool.count(); ++i)
            names << pool.objectAtIndex(i)->filename();
        return names;
    }

    QString m_prefix;
    std::set<QString> m_albums;
    RecordingProgressPanel m_panel;
    ScopedLogCapture m_log;
};
