#pragma once
// Keeps the whole pictures of still textures read from files within a memory budget. Each frame
// drawn marks the pictures it binds; the pictures that follow them in their pools are decoded
// ahead on decoding threads. When the pictures held (on the GPU or in memory) would pass the
// budget, those not drawn lately and not wanted soon are dropped to a small proxy and read from
// their files again when needed. A drawing that may not show a proxy (export, frames on the
// command line) waits for the whole picture; a playing window shows the proxy meanwhile.
// Main thread only; textures report their own changes.
#include <cstdint>
#include <memory>
#include <vector>

class QMTexture;
class QMTextureDecodeQueue;

class QMTextureResidency {
public:
    static QMTextureResidency& shared();

    // A quarter of the physical memory.
    static std::int64_t defaultBudget();
    // Bytes the pictures may hold together; 0 or less: no limit.
    void setBudget(std::int64_t bytes);
    std::int64_t budget() const { return m_budget; }
    // How many pictures after each one drawn are decoded ahead, and for how many frames a
    // picture asked for ahead is kept from being dropped.
    void setLookAhead(int pictures, int frames);
    int lookAheadPictures() const { return m_lookAheadPictures; }
    int lookAheadFrames() const { return m_lookAheadFrames; }
    // The picture is wanted soon: kept from being dropped for the look-ahead frames, and decoded
    // ahead when it is not held.
    void want(QMTexture& texture);

    // Bracket one frame's drawing. A frame that may show proxies shows them for pictures not yet
    // decoded again; one that may not waits for them.
    void beginFrame(bool proxiesAllowed);
    void endFrame();
    bool proxiesAllowed() const { return m_inFrame && m_proxiesAllowed; }

    // --- For the textures ---
    // Takes the texture into the budget; its pictures count from now on.
    void manage(QMTexture& texture);
    void forget(QMTexture& texture);
    // The texture's bytes changed from `before` to what it holds now.
    void changed(QMTexture& texture, std::int64_t before);
    // The texture is drawn in this frame.
    void used(QMTexture& texture);
    // Makes room for `bytes` more, dropping pictures not needed soon (those on the GPU only
    // while the share group is current). False when the budget cannot be kept.
    bool makeRoom(std::int64_t bytes, const QMTexture* keep, bool glCurrent);
    // Decodes the texture's picture on a decoding thread (when not resident or already asked).
    void decodeAhead(QMTexture& texture);
    // Puts a picture decoded ahead into its texture: false when none was asked for. With wait,
    // waits for one still decoding; without, takes it only when done.
    bool takeDecoded(QMTexture& texture, bool wait);
    // Drops every decoding in progress (the pictures are read again when needed).
    void cancelDecoding();

    // --- Figures, for tests and benchmarks ---
    std::int64_t residentBytes() const { return m_residentBytes; }
    int residentCount() const { return static_cast<int>(m_residents.size()); }
    std::int64_t peakResidentBytes() const { return m_peakResidentBytes; }
    // Pictures drawn as proxies, pictures dropped, and decodings ahead started, since the reset.
    int proxiesDrawn() const { return m_proxiesDrawn; }
    int dropped() const { return m_dropped; }
    int decodedAhead() const { return m_decodedAhead; }
    void countProxyDrawn() { ++m_proxiesDrawn; }
    void resetFigures();

private:
    QMTextureResidency();
    struct Pending {
        std::shared_ptr<QMTexture> texture;
        std::unique_ptr<QMTextureDecodeQueue> queue;
    };
    void takeFinished();
    bool adopt(Pending& pending, bool wait);
    void drop(QMTexture& texture);
    QMTexture* victim(const QMTexture* keep, bool glCurrent, bool evenWanted) const;

    std::int64_t m_budget = 0;
    std::int64_t m_residentBytes = 0;
    std::int64_t m_peakResidentBytes = 0;
    int m_lookAheadPictures = 3;
    int m_lookAheadFrames = 75;
    std::uint64_t m_frame = 1;
    std::uint64_t m_order = 0;
    bool m_inFrame = false;
    bool m_proxiesAllowed = false;
    std::vector<QMTexture*> m_residents;
    std::vector<QMTexture*> m_usedThisFrame;
    std::vector<Pending> m_pending;
    int m_proxiesDrawn = 0;
    int m_dropped = 0;
    int m_decodedAhead = 0;
};
