#pragma once
// Fixtures shared by the texture and pool tests: picture files written with QImage, a movie
// source that serves plain frames, a progress panel that records and can cancel, and log capture.
#include "foundation/Log.h"
#include "rendering/QMProgressPanel.h"
#include "rendering/QMTexture.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

inline QString writePicture(
    const QString& path, int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, format);
    image.fill(colour);
    const bool saved = image.save(path, "PNG");
    return saved ? path : QString();
}

inline QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

// A movie of the given length whose every frame is a grey picture of the given size.
class FakeMovieSource : public QMTextureMovieSource {
public:
    FakeMovieSource(int width, int height, int duration)
        : m_width(width)
        , m_height(height)
        , m_duration(duration)
    {
    }
    int movieDuration() const override { return m_duration; }
    int movieScaleForOneMillisecondUsingFps(int fps) const override
    {
        askedFps = fps;
        return 600 / fps;
    }
    std::optional<QMImage> movieImageForTime(int movieTime) override
    {
        askedTimes.push_back(movieTime);
        QMImage image;
        image.width = m_width;
        image.height = m_height;
        image.pixels.assign(static_cast<std::size_t>(m_width) * m_height * 3, 90);
        return image;
    }

    mutable int askedFps = 0;
    std::vector<int> askedTimes;

private:
    int m_width;
    int m_height;
    int m_duration;
};

// Installs a movie opener for one test; every opened path is recorded.
class ScopedMovieOpener {
public:
    explicit ScopedMovieOpener(int width = 320, int height = 240, int duration = 6000)
    {
        QMTexture::setMovieOpener([this, width, height, duration](const QString& path) {
            opened.push_back(path);
            auto source = std::make_unique<FakeMovieSource>(width, height, duration);
            last = source.get();
            return source;
        });
    }
    ~ScopedMovieOpener() { QMTexture::setMovieOpener(nullptr); }

    std::vector<QString> opened;
    FakeMovieSource* last = nullptr;
};

class ScopedLogCapture {
public:
    ScopedLogCapture()
    {
        qmSetLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~ScopedLogCapture() { qmSetLogSink(nullptr); }

    std::vector<std::string> lines;
};

class RecordingProgressPanel : public QMProgressPanel {
public:
    void begin(const QString& title) override { titles.push_back(title); }
    void progress(int index, int count) override { steps.emplace_back(index, count); }
    bool cancelled() override { return ++checks == cancelAtCheck; }
    void end() override { ++ends; }

    int cancelAtCheck = 0; // 0: never
    int checks = 0;
    int ends = 0;
    std::vector<QString> titles;
    std::vector<std::pair<int, int>> steps;
};
