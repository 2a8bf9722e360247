#pragma once
// Pictures shown one after another over an item: picture k of n has the frames
// [k * duration / n, (k + 1) * duration / n), or, where the item names them ("TurnStarts", the
// first frames of pictures 1 … n - 1, as a show made on the beats of its music does), from its
// own start to the next one's. Pan-and-zoom "in turn" and transitions share it, so a picture's
// pan runs exactly while it is the one on show.
#include "foundation/Dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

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

inline const QString& turnStartsKey()
{
    static const QString key = QStringLiteral("TurnStarts");
    return key;
}

// Named starts apply when there is one for each picture after the first, increasing from after
// frame 0 to before the end; otherwise the even shares do.
inline bool namedStartsApply(std::span<const int> starts, int n, int duration)
{
    if (n <= 1 || starts.size() != static_cast<std::size_t>(n - 1))
        return false;
    int previous = 0;
    for (int start : starts) {
        if (start <= previous || start >= duration)
            return false;
        previous = start;
    }
    return true;
}

inline int firstFrameOfTurn(int k, int n, int duration, std::span<const int> starts)
{
    if (!namedStartsApply(starts, n, duration))
        return firstFrameOfTurn(k, n, duration);
    if (k <= 0)
        return 0;
    return k >= n ? std::max(duration, 0) : starts[static_cast<std::size_t>(k - 1)];
}

inline int turnAtFrame(int time, int n, int duration, std::span<const int> starts)
{
    if (!namedStartsApply(starts, n, duration))
        return turnAtFrame(time, n, duration);
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), time) - starts.begin());
}

// The length of the shortest turn.
inline int shortestTurn(int n, int duration, std::span<const int> starts)
{
    if (!namedStartsApply(starts, n, duration))
        return n > 0 ? duration / n : duration;
    int shortest = duration;
    for (int k = 0; k < n; ++k)
        shortest = std::min(shortest,
            firstFrameOfTurn(k + 1, n, duration, starts) - firstFrameOfTurn(k, n, duration, starts));
    return shortest;
}

// Reads the named starts (whole frames); a value that is no list of numbers leaves them.
inline void readTurnStarts(const Dictionary& d, std::vector<int>& starts)
{
    const std::optional<QVariantList> list = dict::array(d, turnStartsKey());
    if (!list)
        return;
    std::vector<int> read;
    for (const QVariant& entry : *list) {
        const std::optional<double> value = dict::toReal(entry);
        if (!value || !std::isfinite(*value) || std::abs(*value) > 1e9)
            return;
        read.push_back(static_cast<int>(*value));
    }
    starts = std::move(read);
}

// Written only when there are any, so items without them keep their file form.
inline void writeTurnStarts(Dictionary& d, const std::vector<int>& starts)
{
    if (starts.empty())
        return;
    QVariantList list;
    for (int start : starts)
        list.append(static_cast<qint64>(start));
    d.insert(turnStartsKey(), list);
}

// The starts for a new duration, in proportion, as seize points follow it.
inline void scaleTurnStarts(std::vector<int>& starts, int oldDuration, int newDuration)
{
    if (oldDuration <= 0)
        return;
    for (int& start : starts)
        start = static_cast<int>(std::lround(static_cast<double>(start) * newDuration / oldDuration));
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
