#include "rendering/QMTextureDecodeQueue.h"

#include "media/QMImageDecoder.h"
#include "media/QMJpegDecoder.h"
#include "media/QMPngDecoder.h"
#include "media/QMTiffDecoder.h"
#include "rendering/QMTexture.h"

#include <QFile>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

QMTextureDecodeQueue::QMTextureDecodeQueue(
    std::vector<Job> jobs, const QMTextureOptions& options, int threads, std::int64_t memoryBudget)
    : m_jobs(std::move(jobs))
    , m_options(options)
    , m_results(m_jobs.size())
    , m_reasons(m_jobs.size())
    , m_done(m_jobs.size(), 0)
    , m_started(m_jobs.size(), 0)
    , m_bytes(m_jobs.size(), 0)
    , m_budget(std::max<std::int64_t>(memoryBudget, 1))
{
    if (threads <= 0 || m_jobs.empty())
        return;
    // libvips must be started before the threads that use it, not by the first of them.
    QMImageDecoder::initialize();
    // Buffers of a megabyte or more (coefficients, reduced pictures) go straight to the system
    // and back. Otherwise each decoding thread's heap keeps the largest it ever held, and the
    // budget below would bound only what is in use, not what stays resident.
    static std::once_flag largeBuffersUnmapped;
    std::call_once(largeBuffersUnmapped, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
    int largest = 0;
    for (const Job& job : m_jobs)
        largest = std::max(largest, job.size);
    // Run two pictures ahead per thread, fewer when the textures alone would fill the budget;
    // the budget itself then decides how many of them decode at once.
    const long long byMemory = m_budget / std::max<std::int64_t>(1, textureBytes(largest));
    m_window = static_cast<int>(std::clamp<long long>(byMemory, 1, 2LL * threads));
    m_threads.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No room for another thread (an address-space or process limit): the ones made
            // do the work, and with none take() decodes in the caller's thread.
            break;
        }
    }
}

QMTextureDecodeQueue::~QMTextureDecodeQueue()
{
    stop();
    for (std::thread& thread : m_threads)
        thread.join();
}

void QMTextureDecodeQueue::stop()
{
    {
        // Setting the flag under the mutex keeps a waiter from checking its condition, missing the
        // wake-up and sleeping on.
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

int QMTextureDecodeQueue::defaultThreadCount(int jobCount)
{
    const int cores = usableCores();
    if (jobCount < 2 || cores < 2)
        return 0;
    return std::min(cores, jobCount);
}

int QMTextureDecodeQueue::coresUnderCpuMax(const std::string& cpuMax, int cores)
{
    std::istringstream in(cpuMax);
    std::string quota;
    long long period = 0;
    if (!(in >> quota >> period) || quota == "max" || period <= 0)
        return cores;
    long long allowed = 0;
    try {
        size_t used = 0;
        allowed = std::stoll(quota, &used);
        if (used != quota.size())
            return cores;
    } catch (const std::exception&) {
        return cores;
    }
    if (allowed <= 0)
        return cores;
    // A quota of 1.5 periods lets two threads run most of the time.
    const long long byQuota = (allowed + period - 1) / period;
    return static_cast<int>(std::clamp<long long>(byQuota, 1, cores));
}

int QMTextureDecodeQueue::usableCores()
{
    int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cores = std::max(1, CPU_COUNT(&set));
    // cgroup v2 (the process's own group is mounted at the root in a container).
    std::ifstream file("/sys/fs/cgroup/cpu.max");
    std::string text;
    if (file && std::getline(file, text))
        cores = coresUnderCpuMax(text, cores);
    return cores;
}

std::int64_t QMTextureDecodeQueue::defaultMemoryBudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::int64_t physical = pages > 0 && pageSize > 0 ? std::int64_t { pages } * pageSize : 0;
    return std::clamp<std::int64_t>(physical / 16, 32LL << 20, 112LL << 20);
}

std::int64_t QMTextureDecodeQueue::jpegDecodeBytesEstimate(
    const std::uint8_t* data, std::size_t length, int size, bool rectangleTextures)
{
    int orientation = 1;
    bool exifSeen = false;
    if (!data || length < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return -1;
    auto be16 = [&](std::size_t at) { return (int(data[at]) << 8) | int(data[at + 1]); };
    std::size_t at = 2;
    while (at + 4 <= length) {
        if (data[at] != 0xFF)
            return -1;
        const int marker = data[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        const int segment = be16(at + 2);
        if (segment < 2 || marker == 0xDA || marker == 0xD9)
            return -1; // image data or the end before any frame header
        const bool frame
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            // The texture's proportions follow the picture as its first EXIF segment turns it.
            if (!exifSeen && marker == 0xE1 && segment >= 8 && at + 2 + std::size_t(segment) <= length
                && std::memcmp(data + at + 4, "Exif\0\0", 6) == 0) {
                orientation = QMJpegDecoder::orientationFromExif(data + at + 4, std::size_t(segment) - 2);
                exifSeen = true;
            }
            at += 2 + std::size_t(segment);
            continue;
        }
        const std::size_t body = at + 4;
        if (body + 6 > length)
            return -1;
        const std::int64_t height = be16(body + 1);
        const std::int64_t width = be16(body + 3);
        const int components = data[body + 5];
        if (width <= 0 || height <= 0 || components <= 0 || body + 6 + 3 * std::size_t(components) > length)
            return -1;
        int hMax = 1;
        int vMax = 1;
        for (int c = 0; c < components; ++c) {
            const int sampling = data[body + 6 + 3 * c + 1];
            if ((sampling >> 4) == 0 || (sampling & 15) == 0)
                return -1;
            hMax = std::max(hMax, sampling >> 4);
            vMax = std::max(vMax, sampling & 15);
        }
        // The reduced picture as the decoder makes it: the largest of 1/8, 1/4, 1/2 that keeps
        // both sides at least the texture's (as stored, before the EXIF turn).
        const bool turned = orientation >= 5;
        const QSize upright = turned ? QSize(int(height), int(width)) : QSize(int(width), int(height));
        QSize target = rectangleTextures
            ? QMTexture::textureSizeForPixelSize(upright.width(), upright.height(), size, true)
            : QSize(size, size);
        if (turned)
            target.transpose();
        int shrink = 1;
        for (int candidate : { 8, 4, 2 }) {
            if (size > 0 && width / candidate >= target.width() && height / candidate >= target.height()) {
                shrink = candidate;
                break;
            }
        }
        const std::int64_t reduced = ((width + shrink - 1) / shrink) * ((height + shrink - 1) / shrink) * 3;
        std::int64_t bytes = reduced + textureBytes(size);
        const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        if (progressive) {
            // libjpeg keeps every coefficient of the whole picture until the last scan: 64 of 2
            // bytes per block, blocks padded to whole units of the component's sampling. At 1/8
            // the DC route (luma up to 2x2, chroma 1x1, or grey) keeps one a block instead, and
            // whole blocks only of chroma halved both ways.
            bool dcRoute = shrink == 8 && (components == 1 || components == 3);
            for (int c = 1; c < components; ++c)
                dcRoute = dcRoute && data[body + 6 + 3 * c + 1] == 0x11;
            dcRoute = dcRoute && hMax <= 2 && vMax <= 2;
            for (int c = 0; c < components; ++c) {
                const int sampling = data[body + 6 + 3 * c + 1];
                const int h = sampling >> 4;
                const int v = sampling & 15;
                const std::int64_t unitsWide = (width + 8LL * hMax - 1) / (8LL * hMax);
                const std::int64_t unitsHigh = (height + 8LL * vMax - 1) / (8LL * vMax);
                const int terms = !dcRoute || (c > 0 && hMax == 2 && vMax == 2) ? 64 : 1;
                bytes += unitsWide * h * unitsHigh * v * terms * 2;
            }
        }
        return bytes;
    }
    return -1;
}

namespace {

std::uint32_t tiffNumber(const std::uint8_t* at, int bytes, bool bigEndian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint32_t(at[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return value;
}

void setTiffNumber(std::uint8_t* at, std::uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        at[bigEndian ? i : 3 - i] = std::uint8_t(value >> (8 * (3 - i)));
}

// The bytes of a SHORT (3) or LONG (4) directory entry's values; 0 for other types.
std::uint32_t tiffValueBytes(std::uint32_t type, std::uint32_t count)
{
    return type == 3 ? 2 * count : type == 4 ? 4 * count : 0;
}

// A TIFF names its first directory's place in its header, usually past its pixels, at the end:
// that directory and what follows it, read from there, follow the header in `head`, which then
// names it at byte 8; the entries' values past the directory are named where they moved.
void tiffDirectoryToHead(int file, std::vector<std::uint8_t>& head, std::size_t& length)
{
    const bool little = length >= 8 && std::memcmp(head.data(), "II*\0", 4) == 0;
    const bool big = length >= 8 && std::memcmp(head.data(), "MM\0*", 4) == 0;
    if (!little && !big)
        return;
    const std::uint32_t offset = tiffNumber(head.data() + 4, 4, big);
    constexpr std::size_t kDirectoryBytes = 4096;
    if (offset >= 8 && offset + kDirectoryBytes <= length)
        return;
    std::uint8_t directory[kDirectoryBytes];
    const ssize_t got = ::pread(file, directory, sizeof directory, off_t(offset));
    if (got < 2 || head.size() < 8 + std::size_t(got))
        return;
    std::uint8_t* moved = head.data() + 8;
    std::memcpy(moved, directory, std::size_t(got));
    length = 8 + std::size_t(got);
    setTiffNumber(head.data() + 4, 8, big);
    const std::uint32_t entries = tiffNumber(moved, 2, big);
    for (std::uint32_t i = 0; i < entries && 2 + 12 * std::size_t(i + 1) <= std::size_t(got); ++i) {
        std::uint8_t* entry = moved + 2 + 12 * std::size_t(i);
        const std::uint32_t bytes
            = tiffValueBytes(tiffNumber(entry + 2, 2, big), tiffNumber(entry + 4, 4, big));
        const std::uint32_t at = tiffNumber(entry + 8, 4, big);
        if (bytes > 4 && at >= offset && std::size_t(at - offset) + bytes <= std::size_t(got))
            setTiffNumber(entry + 8, 8 + (at - offset), big);
    }
}

// What a TIFF's first directory, when within the bytes given, says of its first picture.
struct TiffLayout {
    bool found = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int samples = 1;
    int photometric = -1;
    int planar = 1;
    int sampleFormat = 1;
    bool extraSamples = false;
    bool tiled = false;
    int compression = 1;
    std::int64_t rowsPerStrip = -1;
    std::int64_t largestStrip = -1; // of the strips' byte counts, when all are within the bytes

    // An alpha channel: extra samples, grey with one more, or colour with a fourth.
    bool hasAlpha() const { return extraSamples || samples == 2 || (samples == 4 && photometric != 5); }
    // Read scanline by scanline: strips of grey or colour unsigned samples.
    bool readsRowByRow() const
    {
        return found && !tiled && !hasAlpha() && planar == 1 && sampleFormat == 1
            && ((photometric == 1 && samples == 1) || (photometric == 2 && samples == 3));
    }
};

TiffLayout tiffLayoutOf(const std::uint8_t* data, std::size_t length)
{
    TiffLayout layout;
    if (length < 8)
        return layout;
    const bool big = data[0] == 'M';
    const std::uint32_t offset = tiffNumber(data + 4, 4, big);
    if (offset < 8 || std::size_t(offset) + 2 > length)
        return layout;
    const std::uint32_t entries = tiffNumber(data + offset, 2, big);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t at = std::size_t(offset) + 2 + 12 * std::size_t(i);
        if (at + 12 > length)
            return layout;
        const std::uint32_t tag = tiffNumber(data + at, 2, big);
        const std::uint32_t type = tiffNumber(data + at + 2, 2, big);
        const std::uint32_t count = tiffNumber(data + at + 4, 4, big);
        // The first value: in the entry itself when the values fit there; -1 when not known.
        const std::uint32_t bytes = tiffValueBytes(type, count);
        const std::size_t from = bytes > 4 ? std::size_t(tiffNumber(data + at + 8, 4, big)) : at + 8;
        std::int64_t value = -1;
        if (bytes > 0 && from + bytes <= length)
            value = type == 4 ? tiffNumber(data + from, 4, big) : tiffNumber(data + from, 2, big);
        switch (tag) {
        case 256:
            layout.width = value;
            break;
        case 257:
            layout.height = value;
            break;
        case 262:
            layout.photometric = int(value);
            break;
        case 277:
            layout.samples = int(value);
            break;
        case 284:
            layout.planar = int(value);
            break;
        case 322:
        case 323:
            layout.tiled = true;
            break;
        case 338:
            layout.extraSamples = count > 0;
            break;
        case 339:
            layout.sampleFormat = int(value);
            break;
        case 259:
            layout.compression = int(value);
            break;
        case 278:
            layout.rowsPerStrip = value;
            break;
        case 279:
            if (bytes > 0 && from + bytes <= length) {
                for (std::uint32_t strip = 0; strip < count; ++strip) {
                    const std::size_t place = from + std::size_t(strip) * (type == 4 ? 4 : 2);
                    layout.largestStrip = std::max<std::int64_t>(layout.largestStrip,
                        type == 4 ? tiffNumber(data + place, 4, big) : tiffNumber(data + place, 2, big));
                }
            }
            break;
        default:
            break;
        }
    }
    layout.found = true;
    return layout;
}

} // namespace

std::int64_t QMTextureDecodeQueue::decodeBytesEstimate(const QString& path, int size, bool rectangleTextures)
{
    // Only a regular file is read: opening a pipe or a device could wait for ever. The decoder
    // refuses those itself.
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return textureBytes(size);
    struct stat status { };
    const bool regular = fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    const std::int64_t fileBytes = regular ? std::int64_t(status.st_size) : 0;
    // Room for the usual metadata segments before the frame header.
    std::vector<std::uint8_t> head(regular ? 256 * 1024 : 0);
    std::size_t length = 0;
    while (length < head.size()) {
        const ssize_t got = ::read(file, head.data() + length, head.size() - length);
        if (got <= 0)
            break;
        length += std::size_t(got);
    }
    if (regular)
        tiffDirectoryToHead(file, head, length);
    ::close(file);
    if (!regular)
        return textureBytes(size);
    if (const std::int64_t jpeg = jpegDecodeBytesEstimate(head.data(), length, size, rectangleTextures);
        jpeg > 0)
        return jpeg;
    if (const std::optional<QSize> pixels = QMImageDecoder::pixelSizeOfFile(path))
        return otherDecodeBytesEstimate(
            head.data(), length, pixels->width(), pixels->height(), size, rectangleTextures, fileBytes);
    return textureBytes(size);
}

std::int64_t QMTextureDecodeQueue::otherDecodeBytesEstimate(const std::uint8_t* data, std::size_t length,
    int width, int height, int size, bool rectangleTextures, std::int64_t fileBytes)
{
    const std::int64_t w = std::max(width, 1);
    const std::int64_t h = std::max(height, 1);
    const std::int64_t texture = textureBytes(size);
    const std::int64_t whole = 4 * w * h + texture;
    const auto startsWith = [&](std::size_t at, const char* text, std::size_t n) {
        return data && length >= at + n && std::memcmp(data + at, text, n) == 0;
    };
    const bool png = startsWith(0, "\x89PNG\r\n\x1a\n", 8) && startsWith(12, "IHDR", 4) && length > 28;
    const bool tiff = startsWith(0, "II*\0", 4) || startsWith(0, "MM\0*", 4);
    int pngWidth = 0;
    int pngHeight = 0;
    if (png && QMPngDecoder::readsRowByRow(data, length, &pngWidth, &pngHeight)) {
        // Read row by row: a few rows, the reduced picture, and the texture made of it.
        QSize target = rectangleTextures ? QMTexture::textureSizeForPixelSize(int(w), int(h), size, true)
                                         : QSize(size, size);
        if (pngWidth != w)
            target.transpose(); // turned by its orientation
        const std::int64_t rows
            = QMPngDecoder::heldBytesEstimate(pngWidth, pngHeight, target.width(), target.height());
        if (rows > 0)
            return rows + texture;
    }
    const TiffLayout tiffLayout = tiff ? tiffLayoutOf(data, length) : TiffLayout {};
    if (tiffLayout.readsRowByRow() && tiffLayout.width > 0 && tiffLayout.height > 0) {
        // Read scanline by scanline: a few rows, the reduced picture, and the texture made of it.
        QSize target = rectangleTextures ? QMTexture::textureSizeForPixelSize(int(w), int(h), size, true)
                                         : QSize(size, size);
        if (tiffLayout.width != w)
            target.transpose(); // turned by its orientation
        // A compressed strip is read whole: its byte count, or at most its rows of 16-bit colour.
        const std::int64_t stripRows = tiffLayout.rowsPerStrip > 0
            ? std::min(tiffLayout.rowsPerStrip, tiffLayout.height)
            : tiffLayout.height;
        std::int64_t strip = 0;
        if (tiffLayout.compression != 1)
            strip = tiffLayout.largestStrip >= 0 ? tiffLayout.largestStrip : stripRows * 6 * tiffLayout.width;
        const std::int64_t rows = QMTiffDecoder::heldBytesEstimate(
            int(std::min<std::int64_t>(tiffLayout.width, 1 << 30)),
            int(std::min<std::int64_t>(tiffLayout.height, 1 << 30)), target.width(), target.height(), strip);
        if (rows > 0)
            return rows + texture;
    }
    if ((png && QMPngDecoder::hasTransparency(data, length)) || tiffLayout.hasAlpha()) {
        // libvips premultiplies the alpha in floats and resizes those: it held 5 to 6.4 bytes a
        // pixel of the whole picture (PNG and TIFF of 12 and 24 megapixels, 8 and 16 bits).
        return 7 * w * h + 2 * texture;
    }
    if (png || tiff) {
        // Sixteen-bit samples, four of them at most, a row; the reduced picture and its copy.
        const int bytesPerSample = png ? (data[24] == 16 ? 2 : 1) : 2;
        const bool interlaced = png && data[28] != 0;
        if (interlaced)
            return 4LL * bytesPerSample * w * h + texture;
        return 4LL * bytesPerSample * w * std::min(h, kSequentialRows) + 2 * texture;
    }
    if (startsWith(0, "RIFF", 4) && startsWith(8, "WEBP", 4)) {
        // Scaled while it decodes to the texture's size, never enlarged.
        const QSize target = rectangleTextures
            ? QMTexture::textureSizeForPixelSize(int(w), int(h), size, true)
            : QSize(size, size);
        const double scale = std::min(1.0, std::max(double(target.width()) / w, double(target.height()) / h));
        // libvips reads the whole file into memory, and libwebp's scaler keeps about three times
        // the scaled picture besides it (measured: 7 to 11.5 MB from 0.1 to 2.4 MB files).
        const std::int64_t scaled = std::lround(double(w) * scale) * std::lround(double(h) * scale);
        return std::max<std::int64_t>(fileBytes, 0) + 12 * scaled + 2 * texture + (1LL << 20);
    }
    return whole;
}

std::int64_t QMTextureDecodeQueue::peakBytesInFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_peakBytesInFlight;
}

std::unique_ptr<QMTexture> QMTextureDecodeQueue::decode(const Job& job, QString& reason) const
{
    auto texture = std::make_unique<QMTexture>(m_options);
    if (!texture->loadImageFile(job.path, job.size)) {
        reason = texture->failureReason();
        return nullptr;
    }
    return texture;
}

std::unique_ptr<QMTexture> QMTextureDecodeQueue::take(int index, QString* reason)
{
    if (index < 0 || index >= static_cast<int>(m_jobs.size()))
        return nullptr;
    const auto slot = static_cast<std::size_t>(index);
    QString why;
    if (m_threads.empty()) {
        std::unique_ptr<QMTexture> texture = decode(m_jobs[slot], why);
        if (reason)
            *reason = why;
        return texture;
    }
    std::unique_lock lock(m_mutex);
    m_nextTake = std::max(m_nextTake, index);
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_done[slot] != 0 || (m_stopped && m_started[slot] == 0); });
    if (m_done[slot] == 0)
        return nullptr; // stopped before it started
    m_nextTake = std::max(m_nextTake, index + 1);
    std::unique_ptr<QMTexture> result = std::move(m_results[slot]);
    m_bytesInFlight -= m_bytes[slot];
    m_bytes[slot] = 0;
    if (reason)
        *reason = m_reasons[slot];
    lock.unlock();
    m_changed.notify_all();
    return result;
}

bool QMTextureDecodeQueue::isDone(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_jobs.size()) || m_threads.empty())
        return true;
    const auto slot = static_cast<std::size_t>(index);
    std::lock_guard lock(m_mutex);
    return m_done[slot] != 0 || (m_stopped && m_started[slot] == 0);
}

void QMTextureDecodeQueue::work()
{
    const int count = static_cast<int>(m_jobs.size());
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(
            lock, [&] { return m_stopped || m_nextJob >= count || m_nextJob < m_nextTake + m_window; });
        if (m_stopped || m_nextJob >= count)
            return;
        const int index = m_nextJob++;
        const auto slot = static_cast<std::size_t>(index);
        const Job& job = m_jobs[slot];
        lock.unlock();
        const std::int64_t bytes = std::max(
            decodeBytesEstimate(job.path, job.size, m_options.rectangleTextures), textureBytes(job.size));
        lock.lock();
        // Within the budget; the picture the pool waits for starts anyway, or nothing would.
        m_changed.wait(
            lock, [&] { return m_stopped || index <= m_nextTake || m_bytesInFlight + bytes <= m_budget; });
        if (m_stopped) {
            m_changed.notify_all(); // take() of this job sees that it never started
            return;
        }
        m_started[slot] = 1;
        m_bytes[slot] = bytes;
        m_bytesInFlight += bytes;
        m_peakBytesInFlight = std::max(m_peakBytesInFlight, m_bytesInFlight);
        lock.unlock();
        QString why;
        std::unique_ptr<QMTexture> texture = decode(job, why);
        lock.lock();
        // Once decoded only the texture stays until the pool takes it.
        const std::int64_t kept = texture ? std::min(bytes, textureBytes(job.size)) : 0;
        m_bytesInFlight -= bytes - kept;
        m_bytes[slot] = kept;
        m_results[slot] = std::move(texture);
        m_reasons[slot] = std::move(why);
        m_done[slot] = 1;
        m_changed.notify_all();
    }
}
