/*
 * Fills one capability record per active display and later tells whether the displays still match
 * those records. Display and renderer data come from the platform services, while names, limits
 * and extension flags are read with a temporary context current on each display. The flags follow
 * a fixed table and depend on the version number parsed before them. Both the filling and the
 * comparison use the same conversion helpers, so an unchanged display gives equal values. Missing
 * data ends up as 0, or as -1 for an unknown depth.
 */
#include "rendering/QMOpenGLCapabilities.h"

#include "rendering/QMDisplayServices.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Versions use one hexadecimal digit per part, the form QMOpenGLVersionFromString returns: 0x0120
// is 1.2. They can therefore be compared as plain integers.
constexpr uint16_t v12 = 0x0120;
constexpr uint16_t v13 = 0x0130;
constexpr uint16_t v14 = 0x0140;
constexpr const char* kImaging = "GL_ARB_imaging";

// Record order; changing it changes the meaning of every stored flag.
constexpr QMExtensionFlagInfo kExtensionFlags[kQMExtensionFlagCount] = {
    { "GL_APPLE_specular_vector", {}, 0 },
    { "GL_APPLE_transform_hint", {}, 0 },
    { "GL_APPLE_packed_pixels", { "GL_APPLE_packed_pixel" }, v12 },
    { "GL_APPLE_client_storage", {}, 0 },
    { "GL_APPLE_ycbcr_422", {}, 0 },
    { "GL_APPLE_texture_range", {}, 0 },
    { "GL_APPLE_fence", {}, 0 },
    { "GL_APPLE_vertex_array_range", {}, 0 },
    { "GL_APPLE_vertex_array_object", {}, 0 },
    { "GL_APPLE_element_array", {}, 0 },
    { "GL_APPLE_vertex_program_evaluators", {}, 0 },
    { "GL_APPLE_float_pixels", {}, 0 },
    { "GL_APPLE_flush_render", {}, 0 },
    { "GL_APPLE_pixel_buffer", {}, 0 },
    { "GL_ARB_imaging", {}, 0 },
    { "GL_ARB_transpose_matrix", {}, v13 },
    { "GL_ARB_multitexture", {}, v13 },
    { "GL_ARB_texture_env_add", { "GL_EXT_texture_env_add" }, v13 },
    { "GL_ARB_texture_env_combine", {}, v13 },
    { "GL_ARB_texture_env_dot3", {}, v13 },
    { "GL_ARB_texture_env_crossbar", {}, v14 },
    { "GL_ARB_texture_cube_map", {}, v13 },
    { "GL_ARB_texture_compression", {}, v13 },
    { "GL_ARB_multisample", {}, v13 },
    { "GL_ARB_texture_border_clamp", {}, v13 },
    { "GL_ARB_point_parameters", {}, v14 },
    { "GL_ARB_vertex_program", {}, 0 },
    { "GL_ARB_fragment_program", {}, 0 },
    { "GL_ARB_texture_mirrored_repeat", {}, v14 },
    { "GL_ARB_depth_texture", {}, v14 },
    { "GL_ARB_shadow", {}, v14 },
    { "GL_ARB_shadow_ambient", {}, 0 },
    { "GL_ARB_vertex_blend", {}, 0 },
    { "GL_ARB_window_pos", {}, v14 },
    { "GL_EXT_texture3D", {}, v12 },
    { "GL_EXT_clip_volume_hint", {}, 0 },
    { "GL_EXT_rescale_normal", {}, v12 },
    { "GL_EXT_blend_color", { kImaging }, 0 },
    { "GL_EXT_blend_minmax", { kImaging }, 0 },
    { "GL_EXT_blend_subtract", { kImaging }, 0 },
    { "GL_EXT_compiled_vertex_array", {}, 0 },
    { "GL_EXT_texture_lod_bias", {}, v14 },
    { "GL_EXT_abgr", {}, 0 },
    { "GL_EXT_bgra", {}, v12 },
    { "GL_EXT_texture_filter_anisotropic", {}, 0 },
    { "GL_EXT_paletted_texture", {}, 0 },
    { "GL_EXT_shared_texture_palette", {}, 0 },
    { "GL_EXT_secondary_color", {}, v14 },
    { "GL_EXT_texture_compression_s3tc", {}, 0 },
    // Drivers here may name rectangle textures only by their ARB or NV extension.
    { "GL_EXT_texture_rectangle", { "GL_ARB_texture_rectangle", "GL_NV_texture_rectangle" }, 0 },
    { "GL_EXT_fog_coord", {}, 0 },
    { "GL_EXT_draw_range_elements", {}, 0 },
    { "GL_EXT_stencil_wrap", {}, v14 },
    { "GL_EXT_blend_func_separate", {}, v14 },
    { "GL_EXT_multi_draw_arrays", {}, v14 },
    { "GL_EXT_shadow_funcs", {}, 0 },
    { "GL_EXT_stencil_two_side", {}, v14 },
    { "GL_EXT_color_subtable", { kImaging }, 0 },
    { "GL_EXT_convolution", { kImaging }, 0 },
    { "GL_EXT_histogram", { kImaging }, 0 },
    { "GL_SGI_color_table", { kImaging }, 0 },
    { "GL_SGI_color_matrix", { kImaging }, 0 },
    { "GL_SGIS_texture_edge_clamp", {}, v12 },
    { "GL_SGIS_generate_mipmap", {}, 0 },
    { "GL_SGIS_texture_lod", {}, v12 },
    { "GL_ATI_point_cull_mode", {}, 0 },
    { "GL_ATI_texture_mirror_once", {}, 0 },
    { "GL_ATI_pn_triangles", { "GL_ATIX_pn_triangles" }, 0 },
    { "GL_ATI_text_fragment_shader", {}, 0 },
    { "GL_ATI_blend_equation_separate", {}, 0 },
    { "GL_ATI_blend_weighted_minmax", {}, 0 },
    { "GL_ATI_texture_env_combine3", {}, 0 },
    { "GL_ATI_separate_stencil", {}, 0 },
    { "GL_ATI_array_rev_comps_in_4_bytes", {}, 0 },
    { "GL_NV_point_sprite", {}, 0 },
    { "GL_NV_register_combiners", {}, 0 },
    { "GL_NV_register_combiners2", {}, 0 },
    { "GL_NV_texture_env_combine4", {}, 0 },
    { "GL_NV_blend_square", {}, v14 },
    { "GL_NV_fog_distance", {}, 0 },
    { "GL_NV_multisample_filter_hint", {}, 0 },
    { "GL_NV_texgen_reflection", {}, 0 },
    { "GL_NV_texture_shader", {}, 0 },
    { "GL_NV_texture_shader2", {}, 0 },
    { "GL_NV_texture_shader3", {}, 0 },
    { "GL_NV_depth_clamp", {}, 0 },
    { "GL_NV_light_max_exponent", {}, 0 },
    { "GL_HP_convolution_border_modes", { kImaging }, 0 },
    { "GL_IBM_rasterpos_clip", {}, 0 },
};

// Null for either string means absent, which lets callers pass unfilled alternatives and a missing
// extension list. gluCheckExtension compares whole names, where a plain substring search would
// find GL_EXT_texture inside GL_EXT_texture3D.
bool hasExtension(const char* name, const char* extensions)
{
    return name && extensions
        && gluCheckExtension(
               reinterpret_cast<const GLubyte*>(name), reinterpret_cast<const GLubyte*>(extensions))
        == GL_TRUE;
}

void copyGLString(char (&destination)[256], GLenum name)
{
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    // The buffer is cleared first and at most 255 characters are copied, so the text always ends
    // in a zero byte. A null from glGetString leaves an empty string.
    std::memset(destination, 0, sizeof destination);
    if (text)
        std::strncpy(destination, text, sizeof destination - 1);
}

// Converting a double outside the integer's range is undefined in C++, so values are held at the
// limits: 70000 becomes 32767 for int16_t, NaN becomes 0, and -3.7 becomes -3.
template <typename Int> Int truncated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (value >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(value);
}

// An unknown depth is -1, the lookup's answer for a missing key.
int16_t depthOf(const Dictionary& mode)
{
    return int16_t(qm::_getDictLong(mode, QStringLiteral("BitsPerPixel")));
}

int16_t refreshOf(const Dictionary& mode)
{
    // Adding 0.5 rounds to the nearest whole rate: 59.94 becomes 60. A missing rate comes as -1.0,
    // gives -0.5 and is cut to 0, so unknown is 0 here, unlike the depth.
    return truncated<int16_t>(qm::_getDictDouble(mode, QStringLiteral("RefreshRate")) + 0.5);
}

// The result points into the caller's vector, so the caller must keep that vector alive while
// using it. Null covers an unreadable list, an empty one and one with no accelerated renderer.
const QMRendererDescription* firstAccelerated(
    const std::optional<std::vector<QMRendererDescription>>& renderers)
{
    if (!renderers)
        return nullptr;
    for (const QMRendererDescription& r : *renderers) {
        if (r.accelerated)
            return &r;
    }
    return nullptr;
}

std::optional<qint64> numberAsInteger(const QVariant& value)
{
    // A boolean is not a number, whatever QVariant would make of it.
    if (value.typeId() == QMetaType::Bool)
        return std::nullopt;
    return dict::toInteger(value);
}
} // namespace

const QMExtensionFlagInfo& QMExtensionFlagAt(int index)
{
    // The index is not checked; it must lie between 0 and kQMExtensionFlagCount - 1.
    return kExtensionFlags[index];
}

// Finds an entry by its main name only, never by an alternative. The result is also the position
// in extensionFlags; -1, for an unknown or null name, must not be used as an index.
int QMExtensionFlagIndex(const char* name)
{
    for (int i = 0; i < kQMExtensionFlagCount; ++i) {
        if (name && std::strcmp(kExtensionFlags[i].name, name) == 0)
            return i;
    }
    return -1;
}

uint16_t QMOpenGLVersionFromString(const char* version)
{
    if (!version)
        return 0;
    // Each digit goes four bits lower, starting at bit 8: "1.4.0" gives 0x0100 + 0x0040 + 0 =
    // 0x0140. Dots are skipped and any other character ends the number, so "2.1 Mesa" gives 0x0210
    // and a text without a leading digit gives 0.
    uint16_t result = 0;
    int shift = 8;
    for (const char* p = version; *p; ++p) {
        if (*p == '.')
            continue;
        // A fourth digit has no place left in the four hexadecimal digits.
        if (*p < '0' || *p > '9' || shift < 0)
            break;
        result = uint16_t(result + ((*p - '0') << shift));
        shift -= 4;
    }
    return result;
}

// The version must already be in caps.glVersion. A flag is set when the main name or an
// alternative is listed, or when the version has the feature built in: at 0x0140 GL_ARB_shadow
// counts as present even if the driver does not list it. A minimum of 0 means that no version
// implies the extension.
void QMSetExtensionFlags(QMDisplayCaps& caps, const char* extensions)
{
    for (int i = 0; i < kQMExtensionFlagCount; ++i) {
        const QMExtensionFlagInfo& info = kExtensionFlags[i];
        const bool present = hasExtension(info.name, extensions)
            || hasExtension(info.alternatives[0], extensions)
            || hasExtension(info.alternatives[1], extensions)
            || (info.minimumVersion != 0 && caps.glVersion >= info.minimumVersion);
        caps.extensionFlags[i] = present ? 1 : 0;
    }
}

// Needs a current context. The order matters: the version is parsed before the flags that compare
// with it, and the flags are set before the rectangle limit that depends on one of them.
void QMReadCapsFromCurrentContext(QMDisplayCaps& caps)
{
    copyGLString(caps.rendererName, GL_RENDERER);
    copyGLString(caps.vendorName, GL_VENDOR);
    copyGLString(caps.versionString, GL_VERSION);
    caps.glVersion = QMOpenGLVersionFromString(caps.versionString);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));

    // A limit the renderer does not know raises an error and leaves the field at 0.
    GLint value = 0;
    auto limit = [&value](GLenum name) {
        // Reset for each query, because a failed glGetIntegerv leaves the variable untouched and
        // the previous limit would be reported again.
        value = 0;
        glGetIntegerv(name, &value);
        return int32_t(value);
    };
    caps.textureUnits = limit(GL_MAX_TEXTURE_UNITS);
    caps.maxTextureSize = limit(GL_MAX_TEXTURE_SIZE);
    caps.max3DTextureSize = limit(GL_MAX_3D_TEXTURE_SIZE);
    caps.maxCubeMapTextureSize = limit(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    QMSetExtensionFlags(caps, extensions);
    caps.maxRectTextureSize
        = caps.extensionFlags[kQMTextureRectangleFlag] ? limit(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB) : 0;
    // Clears the errors that unknown limits raised, so that later code does not take them for its
    // own. The bound of 16 ends the loop even if the driver keeps reporting an error.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) { }
}

// Works in two ways. With no array or a maximum of 0 it only counts the displays, so a caller can
// size its array; otherwise it fills up to maxDisplays records and reports how many. displayCount
// may be null in both.
void CheckOpenGLCaps(
    QMDisplayServices& platform, uint32_t maxDisplays, QMDisplayCaps* displayCaps, uint32_t* displayCount)
{
    if (maxDisplays == 0 || !displayCaps) {
        const auto displays = platform.activeDisplays(kQMMaxDisplays);
        if (displayCount)
            *displayCount = displays ? uint32_t(displays->size()) : 0;
        return;
    }
    const auto displays = platform.activeDisplays(maxDisplays);
    // Set before the early return, so a failed or empty list reports 0 and leaves the array
    // untouched.
    if (displayCount)
        *displayCount = 0;
    if (!displays || displays->empty())
        return;
    // Clears the whole array, so the caller must provide room for maxDisplays records, not just
    // for the displays found. The steps below rely on the zeros wherever they have nothing to
    // store.
    std::memset(static_cast<void*>(displayCaps), 0, sizeof(QMDisplayCaps) * maxDisplays);
    // Keeps the loop inside the array even if the platform returns more displays than it was asked
    // for.
    const uint32_t count = std::min<uint32_t>(maxDisplays, uint32_t(displays->size()));
    for (uint32_t i = 0; i < count; ++i) {
        const QMDisplayDescription& display = (*displays)[i];
        QMDisplayCaps& caps = displayCaps[i];
        caps.displayID = display.displayID;
        caps.displayMask = display.displayMask;
        caps.width = truncated<int32_t>(display.width);
        caps.height = truncated<int32_t>(display.height);
        caps.originX = truncated<int32_t>(display.originX);
        caps.originY = truncated<int32_t>(display.originY);
        caps.depth = depthOf(display.mode);
        caps.refresh = refreshOf(display.mode);
        caps.screenDevice = display.screenDevice;
        caps.deviceDisplayID = display.screenDevice ? display.deviceDisplayID : 0;

        const auto renderers = platform.renderers(display.displayMask);
        // Without an accelerated renderer the renderer ID, memory sizes and full-screen flag stay
        // 0.
        if (const QMRendererDescription* renderer = firstAccelerated(renderers)) {
            caps.rendererID = renderer->rendererID;
            caps.fullScreenCapable = renderer->fullScreenCapable ? 1 : 0;
            caps.videoMemory = renderer->videoMemory;
            caps.textureMemory = renderer->textureMemory;
        }
        // The result is not needed: if no context can be made, the body does not run and the
        // names, limits and flags stay zero.
        platform.withContextForDisplay(display.displayMask, [&caps] { QMReadCapsFromCurrentContext(caps); });
    }
    if (displayCount)
        *displayCount = count;
}

// Compares the present displays with the stored records position by position, so the same displays
// in another order count as a change. It makes no context and looks only at platform data, not at
// limits or extensions. Missing records or an unreadable display list also count as changed.
bool HaveOpenGLCapsChanged(
    QMDisplayServices& platform, const QMDisplayCaps* displayCaps, uint32_t displayCount)
{
    if (!displayCaps)
        return true;
    const auto displays = platform.activeDisplays(kQMMaxDisplays);
    // Equal counts are what make indexing both lists up to displayCount valid below.
    if (!displays || displays->size() != displayCount)
        return true;
    for (uint32_t i = 0; i < displayCount; ++i) {
        const QMDisplayDescription& display = (*displays)[i];
        const QMDisplayCaps& caps = displayCaps[i];
        // Sizes must pass through the same truncation as when they were stored: a width of 1440.5
        // is kept as 1440 and, compared directly, would look changed every time.
        if (display.displayID != caps.displayID || display.displayMask != caps.displayMask
            || truncated<int32_t>(display.width) != caps.width
            || truncated<int32_t>(display.height) != caps.height
            || truncated<int32_t>(display.originX) != caps.originX
            || truncated<int32_t>(display.originY) != caps.originY || depthOf(display.mode) != caps.depth
            || refreshOf(display.mode) != caps.refresh)
            return true;
        const auto renderers = platform.renderers(display.displayMask);
        if (const QMRendererDescription* renderer = firstAccelerated(renderers)) {
            if (renderer->rendererID != caps.rendererID || renderer->videoMemory != caps.videoMemory)
                return true;
        }
    }
    return false;
}

// Gives -1 for a missing key, a boolean or a value that is no integer, so a stored -1 cannot be
// told from a missing entry.
long qm::_getDictLong(const Dictionary& dictionary, const QString& key)
{
    const auto it = dictionary.constFind(key);
    if (it == dictionary.constEnd())
        return -1;
    const auto number = numberAsInteger(*it);
    return number ? long(*number) : -1;
}

double qm::_getDictDouble(const Dictionary& dictionary, const QString& key)
{
    const auto it = dictionary.constFind(key);
    // Booleans are refused here as in the integer lookup, before the conversion could turn true
    // into a number.
    if (it == dictionary.constEnd() || it->typeId() == QMetaType::Bool)
        return -1.0;
    const auto number = dict::toReal(*it);
    return number ? *number : -1.0;
}
