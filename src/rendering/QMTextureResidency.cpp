/*
 * Holds decoded pictures to a byte budget with a running total and a list of the textures that
 * hold bytes. Textures enter through manage, report through changed, and are collected by used
 * while a frame is open. endFrame walks from those to their followers, whose decodings wait in
 * m_pending until takeFinished or takeDecoded passes them to adopt. makeRoom drops what victim
 * picks by frame numbers. The lists hold raw pointers, so forget must run before a texture is
 * destroyed; pending ones are owned.
 */
#include "rendering/QMTextureResidency.h"

#include "rendering/QMTexture.h"
#include "rendering/QMTextureDecodeQueue.h"

#include <unistd.h>

#include <algorithm>

namespace {
// Decodings ahead at once: a jump across a show asks for many pictures, of which the next
// frames need only a few.
constexpr std::size_t kMostDecoding = 6;
} // namespace

QMTextureResidency& QMTextureResidency::shared()
{
    // Never destroyed: textures held by process-wide caches go after it at exit.
    static QMTextureResidency* residency = new QMTextureResidency;
    return *residency;
}

QMTextureResidency::QMTextureResidency()
{
    m_residents.reserve(256);
    m_usedThisFrame.reserve(64);
    m_pending.reserve(kMostDecoding);
}

// With 2,097,152 pages of 4,096 bytes (8 GiB) this gives 2 GiB. A failed sysconf gives 0, which
// makeRoom takes as no limit.
std::int64_t QMTextureResidency::defaultBudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return std::int64_t { pages } * pageSize / 4;
}

void QMTextureResidency::setBudget(std::int64_t bytes)
{
    m_budget = std::max<std::int64_t>(bytes, 0);
}

void QMTextureResidency::setLookAhead(int pictures, int frames)
{
    m_lookAheadPictures = std::max(pictures, 0);
    m_lookAheadFrames = std::max(frames, 0);
}

void QMTextureResidency::resetFigures()
{
    m_peakResidentBytes = m_residentBytes;
    m_proxiesDrawn = 0;
    m_dropped = 0;
    m_decodedAhead = 0;
}

void QMTextureResidency::beginFrame(bool proxiesAllowed)
{
    // A frame drawn inside another (a composition's own drawing) belongs to the outer one.
    if (m_inFrame)
        return;
    ++m_frame;
    m_inFrame = true;
    m_proxiesAllowed = proxiesAllowed;
    m_usedThisFrame.clear();
    // Needs m_inFrame set first: adopt passes it on as glCurrent, which lets makeRoom drop
    // pictures on the GPU. The share group must therefore be current when a frame begins.
    takeFinished();
}

void QMTextureResidency::endFrame()
{
    if (!m_inFrame)
        return;
    // The pictures after those drawn are wanted soon: kept, or decoded ahead.
    for (QMTexture* texture : m_usedThisFrame) {
        // With three pictures ahead, drawing A wants B, C and D. The walk stops where the chain
        // ends or comes back to A.
        QMTexture* next = texture;
        for (int i = 0; i < m_lookAheadPictures; ++i) {
            next = next->firstFollower();
            if (!next || next == texture)
                break;
            want(*next);
        }
    }
    takeFinished();
    // Follows takeFinished so that pictures just adopted are counted, and precedes the clearing of
    // m_inFrame so that victim still spares those drawn in this frame.
    makeRoom(0, nullptr, true);
    m_inFrame = false;
}

void QMTextureResidency::want(QMTexture& texture)
{
    if (!texture.m_managed)
        return;
    // Wanted in frame 100 with 75 frames ahead, it is spared through frame 175 unless makeRoom
    // finds nothing else to drop.
    texture.m_wantedUntil = m_frame + std::uint64_t(m_lookAheadFrames);
    decodeAhead(texture);
}

void QMTextureResidency::manage(QMTexture& texture)
{
    if (texture.m_managed)
        return;
    texture.m_managed = true;
    texture.m_countedBytes = 0;
    // A show loaded over the budget keeps its first pictures: one that does not fit waits in its
    // file. Loading holds pictures in memory only, so the share group need not be current.
    if (m_budget > 0 && texture.m_textureName == 0 && m_residentBytes + texture.residentBytes() > m_budget) {
        // Swapping with an empty vector gives the memory back; clear would keep the capacity.
        std::vector<std::uint8_t>().swap(texture.m_bitmap);
        ++m_dropped;
    }
    texture.recount();
}

void QMTextureResidency::forget(QMTexture& texture)
{
    if (texture.m_residentSlot >= 0) {
        const auto slot = static_cast<std::size_t>(texture.m_residentSlot);
        // The last resident fills the gap: of five, removing slot 2 moves slot 4 there. The slot
        // is set to -1 after the move, which also covers a texture that was itself last.
        m_residents[slot] = m_residents.back();
        m_residents[slot]->m_residentSlot = static_cast<int>(slot);
        m_residents.pop_back();
        texture.m_residentSlot = -1;
    }
    m_residentBytes -= texture.m_countedBytes;
    texture.m_countedBytes = 0;
    texture.m_managed = false;
    // endFrame follows these raw pointers, so a forgotten texture must not stay among them.
    m_usedThisFrame.erase(
        std::remove(m_usedThisFrame.begin(), m_usedThisFrame.end(), &texture), m_usedThisFrame.end());
}

// The total stays right only if the caller passes the bytes last counted. A texture that gains its
// first bytes joins the list with a new order number; a change of size while resident keeps both
// slot and order.
void QMTextureResidency::changed(QMTexture& texture, std::int64_t before)
{
    const std::int64_t now = texture.residentBytes();
    texture.m_countedBytes = now;
    m_residentBytes += now - before;
    if (now > 0 && texture.m_residentSlot < 0) {
        texture.m_residentSlot = static_cast<int>(m_residents.size());
        texture.m_residentOrder = ++m_order;
        m_residents.push_back(&texture);
    } else if (now == 0 && texture.m_residentSlot >= 0) {
        const auto slot = static_cast<std::size_t>(texture.m_residentSlot);
        m_residents[slot] = m_residents.back();
        m_residents[slot]->m_residentSlot = static_cast<int>(slot);
        m_residents.pop_back();
        texture.m_residentSlot = -1;
    }
    m_peakResidentBytes = std::max(m_peakResidentBytes, m_residentBytes);
}

void QMTextureResidency::used(QMTexture& texture)
{
    if (texture.m_lastUsed == m_frame)
        return;
    texture.m_lastUsed = m_frame;
    if (m_inFrame)
        m_usedThisFrame.push_back(&texture);
}

QMTexture* QMTextureResidency::victim(const QMTexture* keep, bool glCurrent, bool evenWanted) const
{
    // The least lately drawn; among those never drawn, the last made resident, so a show
    // loaded over the budget keeps its first pictures.
    QMTexture* best = nullptr;
    for (QMTexture* texture : m_residents) {
        if (texture == keep || (m_inFrame && texture->m_lastUsed == m_frame)
            || (!glCurrent && texture->m_textureName != 0)
            || (!evenWanted && texture->m_wantedUntil >= m_frame))
            continue;
        if (!best || texture->m_lastUsed < best->m_lastUsed
            || (texture->m_lastUsed == best->m_lastUsed && texture->m_residentOrder > best->m_residentOrder))
            best = texture;
    }
    return best;
}

void QMTextureResidency::drop(QMTexture& texture)
{
    // makeRoom relies on dropPicture to report the smaller size through changed; otherwise its
    // loop would not end.
    texture.dropPicture();
    ++m_dropped;
}

bool QMTextureResidency::makeRoom(std::int64_t bytes, const QMTexture* keep, bool glCurrent)
{
    if (m_budget <= 0)
        return true;
    // Budget 100, held 95, asked 20: dropping 10 leaves 105, dropping 10 more leaves 95 and ends
    // the loop. Wanted pictures go when no others are left. On false, what was dropped stays
    // dropped.
    while (m_residentBytes + bytes > m_budget) {
        QMTexture* texture = victim(keep, glCurrent, false);
        if (!texture)
            texture = victim(keep, glCurrent, true);
        if (!texture)
            return false;
        drop(*texture);
    }
    return true;
}

void QMTextureResidency::decodeAhead(QMTexture& texture)
{
    if (!texture.m_managed || texture.m_decoding || texture.residentBytes() > 0
        || !texture.readsItsFileAgain() || m_pending.size() >= kMostDecoding)
        return;
    // The pending entry owns the texture while it is decoded, so one not held by a shared pointer
    // is skipped.
    std::shared_ptr<QMTexture> owner = texture.weak_from_this().lock();
    if (!owner)
        return;
    std::vector<QMTextureDecodeQueue::Job> jobs { { texture.filename(), texture.textureSize() } };
    auto queue = std::make_unique<QMTextureDecodeQueue>(std::move(jobs), texture.options(), 1);
    texture.m_decoding = true;
    m_pending.push_back({ std::move(owner), std::move(queue) });
    ++m_decodedAhead;
}

// With wait, the picture is adopted even over the budget; without, one that does not fit is thrown
// away. A texture that has regained its bytes meanwhile keeps them, and the call still returns
// true.
bool QMTextureResidency::adopt(Pending& pending, bool wait)
{
    QMTexture& texture = *pending.texture;
    std::unique_ptr<QMTexture> decoded = pending.queue->take(0);
    // Cleared before the early returns, so a picture not taken can be asked for again.
    texture.m_decoding = false;
    if (!decoded || texture.residentBytes() > 0)
        return decoded != nullptr;
    // A picture decoded ahead that would pass the budget waits in its file instead.
    if (!makeRoom(decoded->residentBytes(), &texture, m_inFrame) && !wait)
        return false;
    texture.adoptDecoded(*decoded);
    return true;
}

bool QMTextureResidency::takeDecoded(QMTexture& texture, bool wait)
{
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i].texture.get() != &texture)
            continue;
        if (!wait && !m_pending[i].queue->isDone(0))
            return false;
        Pending pending = std::move(m_pending[i]);
        m_pending.erase(m_pending.begin() + std::ptrdiff_t(i));
        return adopt(pending, wait) && texture.residentBytes() > 0;
    }
    return false;
}

void QMTextureResidency::takeFinished()
{
    for (std::size_t i = 0; i < m_pending.size();) {
        if (!m_pending[i].queue->isDone(0)) {
            ++i;
            continue;
        }
        Pending pending = std::move(m_pending[i]);
        m_pending.erase(m_pending.begin() + std::ptrdiff_t(i));
        adopt(pending, false);
    }
}

void QMTextureResidency::cancelDecoding()
{
    // Moved out first, so m_pending is already empty while the queues, and perhaps the last owners
    // of textures, are destroyed at the end. With m_decoding left set, decodeAhead would refuse
    // these textures.
    std::vector<Pending> pending = std::move(m_pending);
    m_pending.clear();
    m_pending.reserve(kMostDecoding);
    for (Pending& entry : pending)
        entry.texture->m_decoding = false;
}
