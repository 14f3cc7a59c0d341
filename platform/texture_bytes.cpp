#include "platform/texture_bytes.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_peak{0};

} // namespace

void TextureBytes::add(std::size_t bytes) {
    const std::size_t now = g_held.fetch_add(bytes) + bytes;
    std::size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void TextureBytes::remove(std::size_t bytes) {
    // Never below zero, whatever order holders go in.
    std::size_t held = g_held.load();
    while (!g_held.compare_exchange_weak(held, held > bytes ? held - bytes : 0)) {
    }
}

std::size_t TextureBytes::held() {
    return g_held.load();
}

std::size_t TextureBytes::peak() {
    return g_peak.load();
}

std::size_t TextureBytes::of(int width, int height, int bytesPerTexel, bool mipmaps) {
    if (width <= 0 || height <= 0 || bytesPerTexel <= 0)
        return 0;
    const std::size_t base = std::size_t(width) * std::size_t(height) * std::size_t(bytesPerTexel);
    // The levels below halve each side: together a third of the base, rounded up.
    return mipmaps ? base + (base + 2) / 3 : base;
}

} // namespace platform
