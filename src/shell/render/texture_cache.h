#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <utility>

#include "engine/image.h"
#include "engine/math.h"

namespace wf {

// Cairo surfaces made from engine textures, with the tint already multiplied in, so a frame with
// many covers converts each picture once instead of every frame. Entries whose texture has been
// freed are dropped on the next sweep.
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
    };
    std::map<Key, Entry> m_entries;
};

}  // namespace wf
