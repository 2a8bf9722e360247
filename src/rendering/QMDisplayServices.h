#pragma once
// What the graphics capability check asks of the platform: the active displays with their modes,
// the renderers that drive them, and a temporary context on a display. GLDisplayServices answers
// from the share group and Qt's screens; tests answer with fixed tables.
#include "foundation/Dictionary.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct QMDisplayDescription {
    uint32_t displayID = 0;
    uint32_t displayMask = 0;
    // Bounds in pixels, as the platform gives them (not yet truncated).
    double originX = 0, originY = 0, width = 0, height = 0;
    // The current mode: "BitsPerPixel" and "RefreshRate" where known.
    Dictionary mode;
    // The active screen device showing exactly these bounds, and its display-manager ID.
    const void* screenDevice = nullptr;
    uint32_t deviceDisplayID = 0;
};

struct QMRendererDescription {
    uint32_t rendererID = 0;
    bool accelerated = false;
    bool fullScreenCapable = false;
    // Bytes; 0 when the driver does not say.
    uint32_t videoMemory = 0;
    uint32_t textureMemory = 0;
};

class QMDisplayServices {
public:
    virtual ~QMDisplayServices();
    // At most maxCount active displays; nullopt when the list cannot be read.
    virtual std::optional<std::vector<QMDisplayDescription>> activeDisplays(uint32_t maxCount) = 0;
    // The renderers for the displays in displayMask; nullopt when they cannot be read.
    virtual std::optional<std::vector<QMRendererDescription>> renderers(uint32_t displayMask) = 0;
    // Runs body with a temporary context for the displays in displayMask current, then restores
    // the context that was current; false when no context could be made.
    virtual bool withContextForDisplay(uint32_t displayMask, const std::function<void()>& body) = 0;
    // The renderer behind the shared context.
    virtual uint32_t sharedRendererID() = 0;
};
