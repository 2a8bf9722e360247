#pragma once
// A picture frame: square artwork with a transparent middle, stretched to exactly one photo
// texture's size so that its edges keep their thickness, laid over the photo on a second texture
// unit. One frame per title and size for the whole process, kept in a pool.
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct QMOpenGLGlobals;

class QMBorder {
public:
    ~QMBorder(); // deletes its texture when it has a valid one
    QMBorder(const QMBorder&) = delete;
    QMBorder& operator=(const QMBorder&) = delete;

    // The pooled frame of that title and exact size, made on first request; none for no title or
    // artwork that cannot be found or read. Valid until deallocAllBorders.
    static QMBorder* borderNamed(const QString& title, const QSizeF& size);
    // Drops every frame; the frame-texture counter of the globals becomes 0.
    static void deallocAllBorders(QMOpenGLGlobals& globals);
    // Frames made so far.
    static int pooledBorderCount();

    // The artwork folders, searched in order: the resources' "Borders", then the user's frames.
    static QStringList borderFolders();
    // Loads and stretches the artwork; none when no folder has "<title>.tif" or it is unreadable.
    static std::unique_ptr<QMBorder> initWithTitle(const QString& title, const QSizeF& size);
    // A new image of exactly that size holding the image scaled to it.
    static QImage scaledImage(const QImage& image, const QSize& size);
    // The stretched frame for artwork at W x H, as a premultiplied ARGB image.
    static QImage stretchedArtwork(const QImage& artwork, int width, int height);

    // The texture, made on first use (the target of the globals); its bytes are counted once.
    unsigned bindBorderTexture(QMOpenGLGlobals& globals);

    const QString& title() const { return m_title; }
    QSizeF size() const { return m_size; }
    // RGBA, top row first, width x height.
    const std::vector<std::uint8_t>& bitmap() const { return m_bitmap; }
    unsigned borderName() const { return m_borderName; }

private:
    QMBorder() = default;

    QString m_title;
    QSizeF m_size;
    std::vector<std::uint8_t> m_bitmap;
    unsigned m_borderName = 0;
};
