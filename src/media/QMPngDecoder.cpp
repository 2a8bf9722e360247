#include "media/QMPngDecoder.h"

#include "media/QMRowReduction.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
// What libpng and zlib hold besides their two raw rows: the inflate window and state, the
// structures and a palette, with room to spare (measured: about 45 KB).
constexpr std::int64_t kLibpngBytes = 96 * 1024;

std::uint32_t be32(const std::uint8_t* at)
{
    return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8)
        | std::uint32_t(at[3]);
}

// libpng's memory, counted so that a decode can say what it held.
struct Memory {
    std::int64_t current = 0;
    std::int64_t peak = 0;
};

png_voidp countedMalloc(png_structp png, png_alloc_size_t size)
{
    auto* memory = static_cast<Memory*>(png_get_mem_ptr(png));
    auto* block = static_cast<std::int64_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        return nullptr;
    *block = std::int64_t(size);
    memory->current += std::int64_t(size);
    memory->peak = std::max(memory->peak, memory->current);
    return reinterpret_cast<std::uint8_t*>(block) + sizeof(std::max_align_t);
}

void countedFree(png_structp png, png_voidp pointer)
{
    if (!pointer)
        return;
    auto* memory = static_cast<Memory*>(png_get_mem_ptr(png));
    auto* block
        = reinterpret_cast<std::int64_t*>(static_cast<std::uint8_t*>(pointer) - sizeof(std::max_align_t));
    memory->current -= *block;
    std::free(block);
}

struct Errors {
    bool warned = false;
};

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// A warning is a fault too: libvips, asked to fail on errors, may refuse what libpng only warns of.
void onWarning(png_structp png, png_const_charp)
{
    static_cast<Errors*>(png_get_error_ptr(png))->warned = true;
}

// Everything a read changes lives here, outside the frame that libpng's errors jump back to.
struct Read {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> row;
    QMRowReduction reduction;
    Memory memory;
    Errors errors;
};

enum class Outcome { Read, Declined, Failed };

// Reads the header, then the rows through the reduction; the only frame libpng jumps back to.
Outcome readRows(Read& read)
{
    png_structp png = read.png;
    png_infop info = read.info;
    if (setjmp(png_jmpbuf(png)))
        return Outcome::Failed;
    png_init_io(png, read.file);
    png_read_info(png, info);
    // Checked as soon as it can be, so that a file libvips must read costs little here.
    if (read.errors.warned)
        return Outcome::Failed;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int type = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE || png_get_valid(png, info, PNG_INFO_tRNS)
        || (type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_PALETTE))
        return Outcome::Declined;
    // As libvips's loader sets them: palettes and small grey depths expanded, 16 bits cut to
    // their high byte, grey repeated in three bands as its conversion to sRGB does.
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY)
        png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 3 || png_get_rowbytes(png, info) != std::size_t(width) * 3
        || int(width) != read.width || int(height) != read.height)
        return Outcome::Declined;
    for (png_uint_32 y = 0; y < height && !read.errors.warned; ++y) {
        png_read_row(png, read.row.data(), nullptr);
        read.reduction.addRow(read.row.data());
    }
    png_read_end(png, nullptr);
    return read.errors.warned ? Outcome::Failed : Outcome::Read;
}

// The stored size from the header, when the kind and layout are read here (transparency aside).
bool headerReadRowByRow(const std::uint8_t* head, std::size_t length, int& width, int& height)
{
    if (!head || length < 33 || std::memcmp(head, kSignature, 8) != 0 || be32(head + 8) != 13
        || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const std::uint32_t w = be32(head + 16);
    const std::uint32_t h = be32(head + 20);
    const int type = head[25];
    const int interlace = head[28];
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff || interlace != 0
        || (type != 0 && type != 2 && type != 3))
        return false;
    width = int(w);
    height = int(h);
    return true;
}

} // namespace

bool QMPngDecoder::hasTransparency(const std::uint8_t* head, std::size_t length)
{
    if (!head || length < 33 || std::memcmp(head, kSignature, 8) != 0
        || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    if (head[25] == PNG_COLOR_TYPE_GRAY_ALPHA || head[25] == PNG_COLOR_TYPE_RGB_ALPHA)
        return true;
    for (std::size_t at = 33; at + 8 <= length;) {
        const std::uint8_t* name = head + at + 4;
        if (std::memcmp(name, "IDAT", 4) == 0)
            return false;
        if (std::memcmp(name, "tRNS", 4) == 0)
            return true;
        at += 12 + std::size_t(be32(head + at));
    }
    return false;
}

bool QMPngDecoder::readsRowByRow(const std::uint8_t* head, std::size_t length, int* width, int* height)
{
    int w = 0;
    int h = 0;
    if (!headerReadRowByRow(head, length, w, h))
        return false;
    // The chunks before the pixels: transparency sends the picture to libvips.
    std::size_t at = 33;
    while (at + 8 <= length) {
        const std::uint32_t size = be32(head + at);
        const std::uint8_t* name = head + at + 4;
        if (std::memcmp(name, "IDAT", 4) == 0) {
            if (width)
                *width = w;
            if (height)
                *height = h;
            return true;
        }
        if (std::memcmp(name, "tRNS", 4) == 0 || size > length)
            return false;
        at += 12 + std::size_t(size);
    }
    return false; // no pixels within the bytes given
}

std::int64_t QMPngDecoder::heldBytesEstimate(int pngWidth, int pngHeight, int width, int height)
{
    const std::int64_t reduction = QMRowReduction::heldBytes(pngWidth, pngHeight, width, height);
    if (reduction < 0)
        return -1;
    // Two raw rows of libpng's (16-bit colour at most), and the row handed over.
    return reduction + 2 * (6LL * pngWidth + 1) + 3LL * pngWidth + kLibpngBytes;
}

std::optional<QMImage> QMPngDecoder::decodeFile(
    const char* fileName, int width, int height, std::int64_t* heldBytes)
{
    std::uint8_t head[33];
    std::FILE* file = std::fopen(fileName, "rbe");
    if (!file)
        return std::nullopt;
    const std::size_t length = std::fread(head, 1, sizeof head, file);
    auto read = std::make_unique<Read>();
    if (!headerReadRowByRow(head, length, read->width, read->height)
        || !read->reduction.start(read->width, read->height, width, height)) {
        std::fclose(file);
        return std::nullopt;
    }
    std::rewind(file);
    read->file = file;
    read->row.assign(std::size_t(read->width) * 3, 0);
    read->png = png_create_read_struct_2(
        PNG_LIBPNG_VER_STRING, &read->errors, onError, onWarning, &read->memory, countedMalloc, countedFree);
    if (read->png)
        read->info = png_create_info_struct(read->png);
    Outcome outcome = Outcome::Failed;
    if (read->png && read->info)
        outcome = readRows(*read);
    png_destroy_read_struct(&read->png, read->info ? &read->info : nullptr, nullptr);
    std::fclose(file);
    if (outcome != Outcome::Read)
        return std::nullopt;
    const std::int64_t held
        = read->memory.peak + read->reduction.bytesKept() + std::int64_t(read->row.capacity());
    QMImage result = read->reduction.finish();
    if (!result.isValid())
        return std::nullopt;
    if (heldBytes)
        *heldBytes = held;
    return result;
}
