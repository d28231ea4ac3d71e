#include "shell/render/texture_cache.h"

#include <algorithm>
#include <cstdint>

namespace wf {

namespace {

uint8_t channel(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f);
}

bool opaqueWhite(Color tint) {
    return tint.r == 1 && tint.g == 1 && tint.b == 1 && tint.a == 1;
}

// A picture already in cairo's layout, drawn as it is: the surface reads the texture's own pixels,
// and keeps the texture alive for as long as it exists.
cairo_surface_t* wrapSurface(const std::shared_ptr<const Texture>& t) {
    const int stride = t->width * 4;
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, t->width) != stride)
        return nullptr;
    // Cairo only reads a source surface; the cast is for its C signature.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(t->premultiplied.data()));
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, t->width, t->height, stride);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    static cairo_user_data_key_t owner;
    cairo_surface_set_user_data(s, &owner, new std::shared_ptr<const Texture>(t),
                                [](void* p) { delete static_cast<std::shared_ptr<const Texture>*>(p); });
    return s;
}

// The texture times the tint into cairo's premultiplied native-endian ARGB32.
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
        if (!t.premultiplied.empty()) {
            const uint32_t* src =
                t.premultiplied.data() + static_cast<size_t>(y) * static_cast<size_t>(t.width);
            for (int x = 0; x < t.width; ++x) {
                const uint32_t p = src[x];
                auto scaled = [](uint32_t v, float f) {
                    return channel(static_cast<float>(v & 0xFF) / 255.f * f);
                };
                row[x] = (scaled(p >> 24, tint.a) << 24) | (scaled(p >> 16, tint.r * tint.a) << 16) |
                         (scaled(p >> 8, tint.g * tint.a) << 8) | scaled(p, tint.b * tint.a);
            }
            continue;
        }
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
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return nullptr;
    const bool premultiplied = !texture->premultiplied.empty();
    if (premultiplied ? texture->premultiplied.size() < texture->pixelCount()
                      : texture->rgba.size() < texture->pixelCount() * 4)
        return nullptr;
    const Key key{texture.get(), tint.r, tint.g, tint.b, tint.a};
    auto it = m_entries.find(key);
    // A freed texture's address can be reused by a new one; the weak pointer tells them apart.
    if (it != m_entries.end() && it->second.texture.lock() == texture) {
        it->second.lastUsed = m_frame;
        return it->second.surface;
    }
    if (it != m_entries.end()) {
        cairo_surface_destroy(it->second.surface);
        m_entries.erase(it);
    }
    const bool wrapped = premultiplied && opaqueWhite(tint);
    cairo_surface_t* s = wrapped ? wrapSurface(texture) : makeSurface(*texture, tint);
    if (s)
        m_entries.emplace(key, Entry{texture, s, wrapped, m_frame});
    return s;
}

void TextureCache::sweep() {
    ++m_frame;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // A wrapped surface holds its texture: it goes once a frame has not drawn it, so that it
        // never keeps a picture alive that the scene has let go of.
        const bool unused = it->second.wrapped && it->second.lastUsed + 1 < m_frame;
        if (unused || it->second.texture.expired()) {
            cairo_surface_destroy(it->second.surface);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace wf
