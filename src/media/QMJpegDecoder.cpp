#include "media/QMJpegDecoder.h"

#include "media/QMJpegEighthScale.h"
#include "media/QMThreadBuffer.h"

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Larger pictures are left to the general loader, which can stream them.
constexpr std::size_t kMaxOutputBytes = std::size_t(512) << 20;

struct ErrorManager {
    jpeg_error_mgr manager; // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
};

[[noreturn]] void jumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// A warning means damaged data (truncation, corrupt entropy codes, a bogus progression); the
// general loader has the policy for those, so this decoder gives up at the first one.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        jumpOut(info);
}

void keepQuiet(j_common_ptr) { }

// Zero-initialised, so destroying it is safe however far creation got.
struct Session {
    jpeg_decompress_struct info;
    ErrorManager errors;
};

enum class Outcome { Decoded, Declined, Failed };

std::uint16_t read16(const std::uint8_t* p, bool bigEndian)
{
    return bigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
}

std::uint32_t read32(const std::uint8_t* p, bool bigEndian)
{
    return bigEndian
        ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
        : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

bool readFile(const QString& path, Bytes& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::uint8_t start[3] = {};
    if (file.read(reinterpret_cast<char*>(start), 3) != 3 || start[0] != 0xFF || start[1] != 0xD8
        || start[2] != 0xFF)
        return false;
    const qint64 size = file.size();
    if (size < 4 || size > qint64(1) << 31)
        return false;
    // Room for the DC route's padding, so that growing into it later does not move the bytes.
    bytes.reserve(static_cast<std::size_t>(size) + QMJpegEighthScale::padding);
    bytes.resize(static_cast<std::size_t>(size));
    std::memcpy(bytes.data(), start, 3);
    return file.read(reinterpret_cast<char*>(bytes.data()) + 3, size - 3) == size - 3;
}

struct Scan {
    std::size_t begin = 0; // its SOS marker
    std::size_t end = 0; // the marker after its entropy-coded data
    std::uint8_t components[4] = {};
    int componentCount = 0;
    int spectralStart = 0; // 0 for a DC scan
};

// Every scan up to EOI, or false when the file is cut short or its segments do not add up.
bool findScans(const Bytes& bytes, std::vector<Scan>& scans)
{
    const std::size_t size = bytes.size();
    std::size_t at = 2; // after SOI
    for (;;) {
        std::uint8_t marker = 0;
        if (!QMJpegEighthScale::markerAt(bytes.data(), size, at, marker))
            return false;
        if (marker == 0xD9)
            return true;
        if (marker == 0x01) {
            at += 2; // TEM: a marker without parameters, which libjpeg passes over
            continue;
        }
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD8) || at + 4 > size)
            return false;
        const std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        const std::size_t afterSegment = at + 2 + length;
        if (length < 2 || afterSegment > size)
            return false;
        if (marker != 0xDA) {
            at = afterSegment;
            continue;
        }
        Scan scan;
        scan.begin = at;
        const std::uint8_t* header = bytes.data() + at + 4;
        scan.componentCount = length >= 3 ? header[0] : 0;
        if (scan.componentCount < 1 || scan.componentCount > 4
            || length != std::size_t(6 + 2 * scan.componentCount))
            return false;
        for (int i = 0; i < scan.componentCount; ++i)
            scan.components[i] = header[1 + 2 * i];
        scan.spectralStart = header[1 + 2 * scan.componentCount];
        scan.end = QMJpegEighthScale::endOfEntropyData(bytes.data(), bytes.size(), afterSegment);
        if (scan.end == 0)
            return false;
        scans.push_back(scan);
        at = scan.end;
    }
}

// Every scan is decoded, even those that cannot change a picture this small: damage in them is
// damage all the same, and the verdict on a file must not depend on the size it is shown at.
// False when the file is incomplete.
bool countScans(const Bytes& bytes, QMJpegDecoder::Picture& picture)
{
    std::vector<Scan> scans;
    if (!findScans(bytes, scans))
        return false;
    picture.scansInFile = static_cast<int>(scans.size());
    picture.scansDecoded = picture.scansInFile;
    return true;
}

void configure(jpeg_decompress_struct& info, int denominator)
{
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(denominator);
    info.out_color_space = JCS_RGB;
    // A progressive file whose later scans are left out is smoothed, as libvips reads it.
    info.do_block_smoothing = TRUE;
}

bool readRows(jpeg_decompress_struct& info, QMImage& image)
{
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.hasAlpha = false;
    image.pixels.resize(image.byteCount());
    const std::size_t stride = std::size_t(image.width) * 3;
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[4];
        const JDIMENSION count = std::min<JDIMENSION>(4, info.output_height - info.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = image.pixels.data() + (info.output_scanline + i) * stride;
        if (jpeg_read_scanlines(&info, rows, count) == 0)
            return false;
    }
    return true;
}

// Trims the image to its first width x height pixels, in place.
void keepWhole(QMImage& image, int width, int height)
{
    width = std::min(width, image.width);
    height = std::min(height, image.height);
    const std::size_t from = std::size_t(image.width) * 3;
    const std::size_t to = std::size_t(width) * 3;
    if (to != from) {
        for (int y = 1; y < height; ++y)
            std::memmove(image.pixels.data() + y * to, image.pixels.data() + y * from, to);
    }
    image.width = width;
    image.height = height;
    image.pixels.resize(image.byteCount());
}

// The frame's size, components and restart interval as libjpeg has read them, for either route.
template <class Frame> void readFrameHeader(const jpeg_decompress_struct& info, Frame& frame)
{
    frame.width = static_cast<int>(info.image_width);
    frame.height = static_cast<int>(info.image_height);
    frame.componentCount = info.num_components;
    frame.restartInterval = static_cast<int>(info.restart_interval);
}

// A component's sampling and quantisation as libjpeg has read them; false without its table.
bool readComponent(const jpeg_decompress_struct& info, const jpeg_component_info& component,
    QMJpegEighthScale::Component& to)
{
    to.horizontal = component.h_samp_factor;
    to.vertical = component.v_samp_factor;
    if (component.quant_tbl_no < 0 || component.quant_tbl_no >= NUM_QUANT_TBLS)
        return false;
    const JQUANT_TBL* quantisation = info.quant_tbl_ptrs[component.quant_tbl_no];
    if (!quantisation)
        return false;
    std::copy(std::begin(quantisation->quantval), std::end(quantisation->quantval), to.quantisation.begin());
    return true;
}

// The headers libjpeg has read, for the DC route; false when this file is not one for it.
bool eighthScaleFrame(jpeg_decompress_struct& info, Bytes& bytes, QMJpegEighthScale::Frame& frame)
{
    if (info.progressive_mode || info.arith_code || info.data_precision != 8
        || info.comps_in_scan != info.num_components || info.num_components > 3 || info.Ss != 0
        || info.Se != 63 || info.Ah != 0 || info.Al != 0 || !info.src || !info.src->next_input_byte)
        return false;
    readFrameHeader(info, frame);
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        QMJpegEighthScale::Component& to = frame.components[std::size_t(c)];
        if (!readComponent(info, component, to) || component.dc_tbl_no < 0
            || component.dc_tbl_no >= NUM_HUFF_TBLS || component.ac_tbl_no < 0
            || component.ac_tbl_no >= NUM_HUFF_TBLS)
            return false;
        const JHUFF_TBL* dc = info.dc_huff_tbl_ptrs[component.dc_tbl_no];
        const JHUFF_TBL* ac = info.ac_huff_tbl_ptrs[component.ac_tbl_no];
        if (!dc || !ac) // libjpeg's stand-in tables: its own business
            return false;
        to.dc = { dc->bits, dc->huffval };
        to.ac = { ac->bits, ac->huffval };
    }
    for (int i = 0; i < info.comps_in_scan; ++i)
        frame.scanOrder[std::size_t(i)] = info.cur_comp_info[i]->component_index;
    const std::size_t at = static_cast<std::size_t>(info.src->next_input_byte - bytes.data());
    if (at >= bytes.size())
        return false;
    frame.size = bytes.size() - at;
    frame.data = bytes.data() + at;
    if (!QMJpegEighthScale::handles(frame))
        return false;
    // Within the capacity readFile reserved, so libjpeg's pointer into the bytes stays good.
    bytes.resize(bytes.size() + QMJpegEighthScale::padding);
    return true;
}

// The headers libjpeg has read of a progressive file, for the DC route; false when this file is
// not one for it.
bool progressiveFrame(
    const jpeg_decompress_struct& info, const Bytes& bytes, QMJpegEighthScale::ProgressiveFrame& frame)
{
    if (!info.progressive_mode || info.arith_code || info.data_precision != 8 || info.num_components > 3
        || info.comps_in_scan < 1 || !info.src || !info.src->next_input_byte)
        return false;
    readFrameHeader(info, frame);
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        if (!readComponent(info, component, frame.components[std::size_t(c)]))
            return false;
        frame.identifiers[std::size_t(c)] = component.component_id;
    }
    for (int t = 0; t < NUM_HUFF_TBLS && t < 4; ++t) {
        if (const JHUFF_TBL* dc = info.dc_huff_tbl_ptrs[t])
            frame.dc[std::size_t(t)] = { dc->bits, dc->huffval };
        if (const JHUFF_TBL* ac = info.ac_huff_tbl_ptrs[t])
            frame.ac[std::size_t(t)] = { ac->bits, ac->huffval };
    }
    // libjpeg stands after the first SOS segment: the route reads from its marker on.
    const std::size_t after = static_cast<std::size_t>(info.src->next_input_byte - bytes.data());
    const std::size_t segment = 2 + 6 + 2 * std::size_t(info.comps_in_scan);
    if (after > bytes.size() || after < segment || bytes[after - segment] != 0xFF
        || bytes[after - segment + 1] != 0xDA)
        return false;
    frame.data = bytes.data() + (after - segment);
    frame.size = bytes.size() - (after - segment);
    return true;
}

// Starts the session again on other bytes. Called from within decodeSession, whose setjmp catches
// libjpeg's errors here too.
bool readHeaderAgain(jpeg_decompress_struct& info, const Bytes& bytes, int denominator)
{
    jpeg_abort_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    configure(info, denominator);
    return true;
}

// Every libjpeg call happens here (or in readHeaderAgain), after setjmp: an error returns through
// the setjmp with Failed. Nothing in this frame needs destroying; the buffers belong to the caller.
Outcome decodeSession(Session& session, const QString& path, Bytes& bytes,
    const QMJpegDecoder::ScaleChoice& chooseScale, QMJpegDecoder::Route route,
    QMJpegDecoder::Picture& picture)
{
    jpeg_decompress_struct& info = session.info;
    if (setjmp(session.errors.jump))
        return Outcome::Failed;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return Outcome::Failed;

    picture.header.width = static_cast<int>(info.image_width);
    picture.header.height = static_cast<int>(info.image_height);
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6
            && std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            picture.header.orientation
                = QMJpegDecoder::orientationFromExif(marker->data, marker->data_length);
            break;
        }
    }
    // CMYK, YCCK and odd component counts need colour handling that belongs to the general loader.
    const bool plain = (info.jpeg_color_space == JCS_YCbCr && info.num_components == 3)
        || (info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1);
    if (!plain)
        return Outcome::Declined;
    const int denominator = chooseScale(picture.header);
    if (denominator != 2 && denominator != 4 && denominator != 8)
        return Outcome::Declined;
    configure(info, denominator);
    jpeg_calc_output_dimensions(&info);
    if (std::size_t(info.output_width) * info.output_height * 3 > kMaxOutputBytes)
        return Outcome::Declined;

    picture.progressive = info.progressive_mode;
    QMJpegEighthScale::Frame frame;
    QMJpegEighthScale::ProgressiveFrame progressive;
    if (denominator == 8 && route == QMJpegDecoder::Route::Fastest && eighthScaleFrame(info, bytes, frame)) {
        if (QMJpegEighthScale::decode(frame, picture.image)) {
            picture.fromDcTerms = true;
            return Outcome::Decoded;
        }
        // Declined part way: the data was unstuffed in place, so libjpeg reads the file afresh.
        if (!readFile(path, bytes) || !readHeaderAgain(info, bytes, denominator))
            return Outcome::Failed;
    }
    if (denominator == 8 && route == QMJpegDecoder::Route::Fastest
        && progressiveFrame(info, bytes, progressive)) {
        QMJpegEighthScale::Scans scans;
        if (QMJpegEighthScale::decodeProgressive(progressive, picture.image, scans)) {
            picture.fromDcTerms = true;
            picture.scansInFile = scans.inFile;
            picture.scansDecoded = scans.decoded;
            return Outcome::Decoded;
        }
    }
    if (info.progressive_mode && !countScans(bytes, picture))
        return Outcome::Failed;

    if (!jpeg_start_decompress(&info) || info.output_components != 3)
        return Outcome::Failed;
    if (!readRows(info, picture.image))
        return Outcome::Failed;
    jpeg_finish_decompress(&info);
    // libjpeg rounds a partial block up to a whole pixel; libvips, whose pictures these must
    // equal, leaves it out.
    keepWhole(picture.image, std::max(1, picture.header.width / denominator),
        std::max(1, picture.header.height / denominator));
    return Outcome::Decoded;
}

} // namespace

int QMJpegDecoder::orientationFromExif(const std::uint8_t* data, std::size_t size)
{
    // "Exif\0\0", then a TIFF header: byte order, 42, offset of the first directory.
    constexpr std::size_t tiff = 6;
    if (!data || size < tiff + 8 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 1;
    const std::uint8_t* header = data + tiff;
    const std::size_t length = size - tiff;
    bool bigEndian = false;
    if (header[0] == 'M' && header[1] == 'M')
        bigEndian = true;
    else if (header[0] != 'I' || header[1] != 'I')
        return 1;
    if (read16(header + 2, bigEndian) != 42)
        return 1;
    const std::size_t directory = read32(header + 4, bigEndian);
    if (directory > length || length - directory < 2)
        return 1;
    const std::size_t entries = read16(header + directory, bigEndian);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * 12;
        if (entry + 12 > length)
            return 1;
        const std::uint8_t* p = header + entry;
        if (read16(p, bigEndian) != 0x0112)
            continue;
        // SHORT, one value, held in the first two bytes of the value field.
        if (read16(p + 2, bigEndian) != 3 || read32(p + 4, bigEndian) != 1)
            return 1;
        const int orientation = read16(p + 8, bigEndian);
        return orientation >= 1 && orientation <= 8 ? orientation : 1;
    }
    return 1;
}

std::optional<QMJpegDecoder::Picture> QMJpegDecoder::decodeFile(
    const QString& path, const ScaleChoice& chooseScale, Route route)
{
    QMThreadBuffer<QMThreadBufferSlot::JpegFile> buffer;
    Bytes& bytes = buffer.bytes();
    if (!readFile(path, bytes))
        return std::nullopt;
    Picture picture;
    Session session {};
    session.info.err = jpeg_std_error(&session.errors.manager);
    session.errors.manager.error_exit = jumpOut;
    session.errors.manager.emit_message = onMessage;
    session.errors.manager.output_message = keepQuiet;
    const Outcome outcome = decodeSession(session, path, bytes, chooseScale, route, picture);
    jpeg_destroy_decompress(&session.info);
    if (outcome != Outcome::Decoded || !picture.image.isValid())
        return std::nullopt;
    return picture;
}
