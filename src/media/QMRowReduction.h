#pragma once
// Makes an 8-bit RGB picture smaller while its rows arrive, top row first, to the pixels that
// libvips's resize gives at its defaults: on each side a box shrink by the whole factor above 2,
// then Lanczos 3, the vertical passes first, each rounded to 8 bits. Only the rows the vertical
// kernel still needs are kept, never the whole picture.
#include "media/QMImage.h"
#include "media/QMLanczosKernel.h"

#include <cstdint>
#include <vector>

class QMRowReduction {
public:
    // Prepares for a width x height picture to become outWidth x outHeight; false when libvips
    // would take another way (enlarging a side).
    bool start(int width, int height, int outWidth, int outHeight);
    // The next row of the picture, width * 3 bytes. Rows past the last are ignored.
    void addRow(const std::uint8_t* row);
    // After the last row: the reduced picture (empty when rows were missing).
    QMImage finish();

    // The bytes a reduction between those sizes keeps at most, its result included; -1 when it
    // would not start.
    static std::int64_t heldBytes(int width, int height, int outWidth, int outHeight);
    // What this one keeps now.
    std::int64_t bytesKept() const;

private:
    void addBoxedRow(const std::uint8_t* row);
    void emitRow(const std::uint8_t* row);
    const std::uint8_t* ringRow(int boxedRow) const;

    int m_width = 0;
    int m_height = 0;
    int m_outWidth = 0;
    int m_outHeight = 0;
    bool m_down = false;
    bool m_across = false;
    qmlanczos::Axis m_vertical;
    qmlanczos::Axis m_horizontal;
    qmlanczos::Combine m_combine = nullptr;
    std::vector<std::uint32_t> m_sums; // the vertical box's column sums
    std::vector<std::uint8_t> m_averages; // each sum's rounded average
    int m_rowsInBox = 0;
    int m_rowsIn = 0;
    int m_boxedRows = 0; // rows out of the vertical box
    std::vector<std::uint8_t> m_ring; // the latest boxed rows, as many as the kernel spans
    int m_ringRows = 0;
    std::vector<int> m_firstRow; // per output row: the boxed row its first tap reads
    std::vector<int> m_rowPosition; // per output row: its weights
    std::vector<int> m_firstColumn;
    std::vector<int> m_columnPosition;
    std::vector<std::uint8_t> m_reducedRow; // one row after the vertical passes
    std::vector<std::uint8_t> m_boxedColumns; // that row after the horizontal box
    int m_rowsOut = 0;
    QMImage m_result;
};
