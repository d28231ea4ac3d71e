#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "engine/image.h"
#include "engine/math.h"

namespace wf {

// Cairo surfaces made from engine textures, with the tint already multiplied in, so a frame with
// many covers converts each picture once instead of every frame. A premultiplied texture drawn
// without a tint is not converted at all: its surface reads the texture's pixels. Entries whose
// texture has been freed, and such reading surfaces once a frame has not used them, are dropped
// on the next sweep.
class TextureCache {
  public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Owned by the cache; valid until the next sweep. Null for an empty texture.
    cairo_surface_t* surface(const std::shared_ptr<const Texture>& texture, Color tint);
    // Drops entries of textures that no longer exist; the renderer calls it once per frame.
    void sweep();
    size_t size() const { return m_entries.size(); }

  private:
    struct Key {
        const Texture* texture;
        float r, g, b, a;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    struct Entry {
        std::weak_ptr<const Texture> texture;
        cairo_surface_t* surface = nullptr;
        bool wrapped = false;  // reads the texture's own pixels
        uint64_t lastUsed = 0;
    };
    std::map<Key, Entry> m_entries;
    uint64_t m_frame = 0;
};

}  // namespace wf
