#pragma once
// Scratch bytes a thread keeps from one picture to the next, up to a size: decoding many photos
// in a row then maps and faults in their megabytes once per thread instead of once per photo
// (large buffers go straight to the system, see the decode queue). Each Slot is one buffer, so
// at most one QMThreadBuffer of a slot may be alive on a thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

// The slots in use, one per buffer, so that no two users share one by accident.
enum class QMThreadBufferSlot {
    JpegFile,
    JpegLuma,
    JpegBlue,
    JpegRed,
    ReductionDown,
    ReductionTurned,
    ReductionAcross
};

template <QMThreadBufferSlot Slot> class QMThreadBuffer {
public:
    static constexpr std::size_t keptBytes = std::size_t(16) << 20;

    QMThreadBuffer()
        : m_bytes(storage())
    {
        m_bytes.clear();
    }
    ~QMThreadBuffer()
    {
        if (m_bytes.capacity() > keptBytes)
            std::vector<std::uint8_t>().swap(m_bytes);
    }
    QMThreadBuffer(const QMThreadBuffer&) = delete;
    QMThreadBuffer& operator=(const QMThreadBuffer&) = delete;

    std::vector<std::uint8_t>& bytes() { return m_bytes; }

private:
    static std::vector<std::uint8_t>& storage()
    {
        thread_local std::vector<std::uint8_t> bytes;
        return bytes;
    }
    std::vector<std::uint8_t>& m_bytes;
};
