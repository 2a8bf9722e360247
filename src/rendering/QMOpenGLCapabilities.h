#pragma once
// One capability record per active display: its geometry and mode, and the limits, strings and
// extensions of the renderer that drives it, read in a temporary context. The records let the
// scene view choose texture target and size, and tell when a display change asks for a new look.
#include "foundation/Dictionary.h"

#include <cstdint>
#include <type_traits>

class QMDisplayServices;

inline constexpr int kQMExtensionFlagCount = 89;
inline constexpr uint32_t kQMMaxDisplays = 32;

struct QMDisplayCaps {
    uint32_t displayID;
    uint32_t deviceDisplayID;
    const void* screenDevice;
    uint32_t displayMask;
    int32_t width, height;
    int32_t originX, originY;
    int16_t depth;
    int16_t refresh;
    uint32_t videoMemory;
    uint32_t textureMemory;
    uint32_t rendererID;
    char rendererName[256];
    char vendorName[256];
    char versionString[256];
    uint8_t fullScreenCapable;
    int32_t textureUnits;
    int32_t maxTextureSize;
    int32_t max3DTextureSize;
    int32_t maxCubeMapTextureSize;
    int32_t maxRectTextureSize;
    uint16_t glVersion;
    uint8_t extensionFlags[kQMExtensionFlagCount];
};
static_assert(std::is_trivially_copyable_v<QMDisplayCaps>);

// One entry of the extension list, in record order: the extension, up to two other names that
// also set the flag, and the OpenGL version (as read by QMOpenGLVersionFromString) from which
// the flag is set regardless (0 for none).
struct QMExtensionFlagInfo {
    const char* name;
    const char* alternatives[2];
    uint16_t minimumVersion;
};
const QMExtensionFlagInfo& QMExtensionFlagAt(int index);
// The flag's index in the record, or -1 for a name not in the list.
int QMExtensionFlagIndex(const char* name);
inline constexpr int kQMTextureRectangleFlag = 49;

// The version text read as hexadecimal digits from its start: "1.5 ATI" gives 0x0150,
// "4.5 (Compatibility Profile) Mesa 22.3.6" 0x0450. Full stops are skipped; anything else, or a
// fourth digit, ends the reading.
uint16_t QMOpenGLVersionFromString(const char* version);
// Sets every extension flag of caps from the extension string and caps.glVersion.
void QMSetExtensionFlags(QMDisplayCaps& caps, const char* extensions);
// Fills strings, version, limits and flags of caps from the current context.
void QMReadCapsFromCurrentContext(QMDisplayCaps& caps);

// With maxDisplays 0 (or no array) only counts the active displays (at most 32); otherwise fills
// one zeroed record per active display, at most maxDisplays, and sets the count.
void CheckOpenGLCaps(
    QMDisplayServices& platform, uint32_t maxDisplays, QMDisplayCaps* displayCaps, uint32_t* displayCount);
// True when displayCaps is missing or no longer describes the active displays and renderers.
bool HaveOpenGLCapsChanged(
    QMDisplayServices& platform, const QMDisplayCaps* displayCaps, uint32_t displayCount);

// Leading underscores are reserved in the global namespace, so the mode readers live in qm.
namespace qm {
// The entry as a signed long; -1 when missing or not a number.
long _getDictLong(const Dictionary& dictionary, const QString& key);
// The entry as a double; -1.0 when missing or not a number.
double _getDictDouble(const Dictionary& dictionary, const QString& key);
} // namespace qm
