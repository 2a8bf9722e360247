#pragma once
// Pictures shown one after another over an item: picture k of n has the frames
// [k * duration / n, (k + 1) * duration / n). Pan-and-zoom "in turn" and transitions share it, so
// a picture's pan runs exactly while it is the one on show.
#include <algorithm>
#include <cstdint>

namespace QMPictureTurns {

inline int firstFrameOfTurn(int k, int n, int duration)
{
    return n > 0 ? static_cast<int>(static_cast<int64_t>(k) * std::max(duration, 0) / n) : 0;
}

// The turn that holds frame time; 0 before the first, n - 1 after the last.
inline int turnAtFrame(int time, int n, int duration)
{
    if (n <= 1 || duration <= 0)
        return 0;
    const int64_t k = (static_cast<int64_t>(std::clamp(time, 0, duration - 1)) * n + n - 1) / duration;
    int turn = static_cast<int>(std::clamp<int64_t>(k, 0, n - 1));
    // Integer division makes k at most one too large at a boundary.
    while (turn > 0 && firstFrameOfTurn(turn, n, duration) > time)
        --turn;
    return turn;
}

// Progress 0 … 1 of frame time through frames first … last (both shown): 0 at first, 1 at last.
inline float progressThrough(int time, int first, int last)
{
    if (last <= first)
        return time >= first ? 1.0f : 0.0f;
    return std::clamp(static_cast<float>(time - first) / static_cast<float>(last - first), 0.0f, 1.0f);
}

// A well-mixed number 0 … 1 for (seed, index, salt): the same in every frame and every run.
inline float stableRandom(uint32_t seed, uint32_t index, uint32_t salt)
{
    uint64_t z
        = (static_cast<uint64_t>(seed) << 32 | index) * 0x9E3779B97F4A7C15ull + salt * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
}

} // namespace QMPictureTurns
