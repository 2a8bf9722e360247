#pragma once
// One picture of a media track, a still image or a movie, held as a bitmap sized for the project's
// photo size. Pools create and share textures; scene objects point to them. The OpenGL side
// (upload, lazy creation and binding for an object, in QMTextureGL.cpp) builds on the bitmap kept here.
#include "animation/QMObjectInterfaces.h"
#include "media/QMImage.h"
#include "rendering/QMTextureMovieSource.h"
#include "rendering/QMTextureOptions.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

enum class QMTextureFileKind { None, Image, Movie };

class QMBorder;
class QMTexture;
struct QMOpenGLGlobals;

// Renders an object's compositions over a picture; installed by the composition module when
// compositions are available. Without one every texture binds its plain picture.
class QMTextureCompositor {
public:
    virtual ~QMTextureCompositor() = default;
    // The name of the texture holding the result, or 0 when no composer of the texture's size
    // could be made.
    virtual unsigned renderTexture(const QMTexture& texture, const QMTextureDateType& data) = 0;
};

class QMTexture : public QMObjectTexture, public std::enable_shared_from_this<QMTexture> {
public:
    explicit QMTexture(const QMTextureOptions& options = QMTextureOptions::current()); // init
    ~QMTexture() override;
    QMTexture(const QMTexture&) = delete;
    QMTexture& operator=(const QMTexture&) = delete;

    // Movie endings first, so a name merely ending in "dv" is a movie; an unknown ending is None.
    static QMTextureFileKind fileKindForPath(const QString& path);
    // The bitmap size for a picture of the given pixel size at the photo size (0 keeps the
    // picture's own size, its width rounded down to a multiple of 8). 0 x 0 when nothing fits.
    static QSize textureSizeForPixelSize(int pixelWidth, int pixelHeight, int size, bool rectangleTextures);

    // Reads an image or opens a movie; false (and no texture) on failure.
    bool initWithFile(const QString& path, int size);
    bool initWithMovieFile(const QString& path, int size);
    // Renders the image into the bitmap at the texture size; false leaves no bitmap.
    bool buildOpenGLTextureForImage(const QMImage& image, int size);
    // The image part of initWithFile, without its log line: pools run it on decoding threads
    // and report failures in order themselves. Without the pictures option it reads only the
    // picture's header: the texture gets its size and no bitmap.
    bool loadImageFile(const QString& path, int size);
    // The log line of an image file that could not be decoded, then a line with the reason.
    static void reportUnreadableImage(const QString& path, const QString& reason = {});
    // Why the last initWithFile, initWithMovieFile or loadImageFile failed.
    const QString& failureReason() const { return m_failureReason; }

    // Installed by the movie reader's start-up; with none, movie files do not open.
    static void setMovieOpener(QMTextureMovieOpener opener);

    const QString& filename() const { return m_filename; }
    int textureSize() const { return m_textureSize; }
    int textureWidth() const override { return static_cast<int>(m_width); }
    int textureHeight() const override { return static_cast<int>(m_height); }
    int textureDepth() const { return static_cast<int>(m_width); }
    int mediaType() const override { return m_mediaType; }
    long long movieDuration() const override { return m_movieDuration; }
    int movieStep() const { return m_movieStep; }
    int movieTimeStep() const override { return m_movieStep; }
    float heightToWidthRatio() const override;
    float depthToWidthRatio() const;

    bool hasAlpha() const { return m_hasAlpha; }
    // The pixels in memory. A picture read from a file gives them up once they are on the GPU
    // (unless compositions read them), and reads its file again when they are needed.
    const std::vector<std::uint8_t>& bitmap() const { return m_bitmap; }
    // Read from an image file, so its pixels can be read again instead of kept.
    bool readsItsFileAgain() const { return m_fromImageFile; }
    // Makes the bitmap again from the file, when it has none; false when it cannot.
    bool restoreBitmap();
    unsigned textureName() const { return m_textureName; }
    int texArrayCount() const { return m_texArrayCount; }
    QMTextureMovieSource* movie() const { return m_movie.get(); }
    bool useCoreVideo() const { return m_useCoreVideo; }
    const QMTextureOptions& options() const { return m_options; }

    // --- OpenGL (shared context current) ---
    // Uploads the bitmap into a new texture of the globals' target; false when there is nothing
    // to upload or OpenGL reported an error (the name then stays assigned).
    bool createOpenGLTexture(QMOpenGLGlobals& globals);
    // Makes the texture current for one object: creates it when needed (movies read their frame),
    // then sets up the texture units and fills data.flipped and data.numMultiTextures.
    void bindTextureForData(QMTextureDateType& data, QMOpenGLGlobals& globals);
    void bindMultiTexturesForTextureForTextureData(QMTextureDateType& data, QMOpenGLGlobals& globals);
    // Adds the picture's texture to the frame's memory total.
    void countTextureMemory(QMOpenGLGlobals& globals) const;
    // The texture name to bind: the picture's own, or the compositions' result.
    unsigned renderCompositionsForTextureData(const QMTextureDateType& data) const;
    // Drops the OpenGL texture; the bitmap stays, so the next binding makes it again.
    void unbindTexture();
    // Drops texture and bitmap and reads the file again at the current width.
    bool reloadTexture();
    // The frame found at the last binding; valid only until the frames are dropped.
    QMBorder* border() const { return m_border; }

    static void setCompositor(QMTextureCompositor* compositor);
    static QMTextureCompositor* compositor();

    // --- Within the memory budget (QMTextureResidency) ---
    // The long side of a proxy: a picture held to the budget keeps one this small.
    static constexpr int kProxyEdge = 128;
    // What the whole picture holds now: its bitmap in memory and its texture on the GPU.
    std::int64_t residentBytes() const;
    bool hasProxy() const { return !m_proxy.empty(); }
    int proxyWidth() const { return m_proxyWidth; }
    int proxyHeight() const { return m_proxyHeight; }
    // What the last binding bound: the proxy's size while a proxy stands in for the picture.
    bool boundProxy() const { return m_proxyBound; }
    int boundWidth() const { return m_proxyBound ? m_proxyWidth : textureWidth(); }
    int boundHeight() const { return m_proxyBound ? m_proxyHeight : textureHeight(); }
    // A picture that follows this one in a pool; it is decoded ahead when this one is drawn.
    void addFollower(const std::shared_ptr<QMTexture>& follower);
    QMTexture* firstFollower() const;
    bool isManaged() const { return m_managed; }

private:
    friend class QMTextureResidency;
    // Tells the budget what the picture holds now.
    void recount();
    // Drops the whole picture, in memory and on the GPU; the proxy stays.
    void dropPicture();
    // Takes the pixels of the same picture decoded elsewhere.
    void adoptDecoded(QMTexture& decoded);
    // Binding a picture held to the budget: the whole picture, read again (or taken from a
    // decoding ahead) when needed, or its proxy where one may stand in.
    void bindWithinBudget(QMOpenGLGlobals& globals);
    void makeProxy(const QMImage& image);

    void deleteOwnTexture();

    void adoptImage(QMImage&& image);
    void freeBitmap();
    // Drops the pixels in memory, keeping the picture's size, once the GPU holds them.
    void dropHostCopy();

    QMTextureOptions m_options;
    int m_textureSize = 0;
    int m_mediaType = 0;
    bool m_hasAlpha = false;
    std::vector<std::uint8_t> m_bitmap;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_depth = 0;
    int m_texArrayCount = 0;
    unsigned m_textureName = 0;
    QMBorder* m_border = nullptr;
    bool m_readerTextureFlipped = false;
    bool m_fromImageFile = false;
    bool m_keepsBitmap = false; // compositions read it
    // Within the budget.
    bool m_managed = false;
    bool m_decoding = false; // asked for ahead, not yet taken
    bool m_proxyBound = false;
    bool m_proxyHasAlpha = false;
    std::int64_t m_countedBytes = 0;
    std::uint64_t m_lastUsed = 0; // frame stamp
    std::uint64_t m_wantedUntil = 0;
    std::uint64_t m_residentOrder = 0;
    int m_residentSlot = -1;
    std::vector<std::uint8_t> m_proxy;
    int m_proxyWidth = 0;
    int m_proxyHeight = 0;
    unsigned m_proxyName = 0;
    std::vector<std::weak_ptr<QMTexture>> m_followers;
    QString m_filename;
    QString m_failureReason;
    std::unique_ptr<QMTextureMovieSource> m_movie;
    int m_movieDuration = 0;
    int m_movieStep = 0;
    bool m_useCoreVideo = false;
};
