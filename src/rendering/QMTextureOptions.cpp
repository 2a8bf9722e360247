#include "rendering/QMTextureOptions.h"

#include <atomic>

namespace {
// Read by decoding threads while a pool loads; set only at start-up (or by a test).
std::atomic<bool> g_rectangleTextures { true };
std::atomic<int> g_textureUnits { 8 };
std::atomic<bool> g_pictures { true };
} // namespace

QMTextureOptions QMTextureOptions::current()
{
    QMTextureOptions options;
    options.rectangleTextures = g_rectangleTextures.load(std::memory_order_relaxed);
    options.textureUnits = g_textureUnits.load(std::memory_order_relaxed);
    options.pictures = g_pictures.load(std::memory_order_relaxed);
    return options;
}

void QMTextureOptions::setCurrent(const QMTextureOptions& options)
{
    g_rectangleTextures.store(options.rectangleTextures, std::memory_order_relaxed);
    g_textureUnits.store(options.textureUnits, std::memory_order_relaxed);
    g_pictures.store(options.pictures, std::memory_order_relaxed);
}
