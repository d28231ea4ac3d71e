#include "shell/render/texture_cache.h"

#include <algorithm>
#include <cstdint>

namespace wf {

namespace {

uint8_t channel(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f);
}

// Straight RGBA times the tint into cairo's premultiplied native-endian ARGB32.
cairo_surface_t* makeSurface(const Texture& t, Color tint) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.width, t.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < t.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const uint8_t* src = t.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(t.width) * 4;
        for (int x = 0; x < t.width; ++x, src += 4) {
            const float a = src[3] / 255.f * tint.a;
            const uint32_t pa = channel(a);
            const uint32_t pr = channel(src[0] / 255.f * tint.r * a);
            const uint32_t pg = channel(src[1] / 255.f * tint.g * a);
            const uint32_t pb = channel(src[2] / 255.f * tint.b * a);
            row[x] = (pa << 24) | (pr << 16) | (pg << 8) | pb;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

}  // namespace

TextureCache::~TextureCache() {
    for (auto& [key, entry] : m_entries)
        cairo_surface_destroy(entry.surface);
}

cairo_surface_t* TextureCache::surface(const std::shared_ptr<const Texture>& texture, Color tint) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
        return nullptr;
    const Key key{texture.get(), tint.r, tint.g, tint.b, tint.a};
    auto it = m_entries.find(key);
    // A freed texture's address can be reused by a new one; the weak pointer tells them apart.
    if (it != m_entries.end() && it->second.texture.lock() == texture)
        return it->second.surface;
    if (it != m_entries.end()) {
        cairo_surface_destroy(it->second.surface);
        m_entries.erase(it);
    }
    cairo_surface_t* s = makeSurface(*texture, tint);
    if (s)
        m_entries.emplace(key, Entry{texture, s});
    return s;
}

void TextureCache::sweep() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.texture.expired()) {
            cairo_surface_destroy(it->second.surface);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace wf
