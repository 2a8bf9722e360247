/*
 * Copies a scan's entropy-coded data in runs between 0xFF bytes, recording where each restart
 * interval ends in the output; 12 FF 00 34 FF D9 with one interval gives 12 FF 34, end 3, marker
 * 5.
 */
#include "media/QMJpegEighthEntropy.h"

namespace qmjpegeighth {

bool unstuff(const std::uint8_t* data, std::size_t size, std::uint8_t* out, int intervals,
    std::vector<std::size_t>& ends, std::size_t& marker)
{
    std::size_t in = 0;
    std::size_t written = 0;
    int restart = 0;
    for (;;) {
        const void* found = std::memchr(data + in, 0xFF, size - in);
        if (!found)
            return false;
        const std::size_t at = std::size_t(static_cast<const std::uint8_t*>(found) - data);
        // Equal pointers mean decoding in place with nothing dropped yet; after that the output
        // trails the input, so unread bytes stay intact.
        if (out + written != data + in)
            std::memmove(out + written, data + in, at - in);
        written += at - in;
        std::size_t next = at + 1;
        while (next < size && data[next] == 0xFF)
            ++next;
        if (next >= size)
            return false;
        const std::uint8_t code = data[next];
        in = next + 1;
        if (code == 0x00) {
            if (next != at + 1)
                return false; // fill bytes inside the data: left to libjpeg
            out[written++] = 0xFF;
        } else if (code >= 0xD0 && code <= 0xD7) {
            // Restart codes cycle D0 to D7, and the last interval has none: 3 intervals admit two.
            if (code != 0xD0 + restart || int(ends.size()) + 1 >= intervals)
                return false;
            ends.push_back(written);
            restart = (restart + 1) & 7;
        } else {
            if (int(ends.size()) + 1 != intervals)
                return false;
            ends.push_back(written);
            // An offset into the input, unlike the ends.
            marker = next;
            return true;
        }
    }
}

} // namespace qmjpegeighth
