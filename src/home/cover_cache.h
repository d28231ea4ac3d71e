#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/ref.h"

namespace wf {

class Engine;
class PictureLoader;
class UIMenuIcon;

// The cover pictures of the grid by file path, shared by every cell. A picture is decoded once
// (by the picture loader, away from the main thread) and served from here while it is kept; it
// is handed to the cells that asked for it at the start of a frame. Above `limitBytes`, pictures
// that no cell shows are dropped, the one shown longest ago first, and decoded again when a cell
// asks for them again.
class CoverCache {
  public:
    // Registers its hand-over at the start of every frame of `engine`; `loader` may be null (then
    // every cover stays a placeholder). Both outlive the cache.
    CoverCache(Engine& engine, PictureLoader* loader, std::size_t limitBytes);
    ~CoverCache();
    CoverCache(const CoverCache&) = delete;
    CoverCache& operator=(const CoverCache&) = delete;

    // The picture of `path` if it is kept (and marks it as just shown); otherwise null, and `icon`
    // gets the picture through UIMenuIcon::coverReady once it is decoded, if it still wants it.
    std::shared_ptr<const Texture> show(const std::string& path, UIMenuIcon* icon);
    // Forgets the pictures of the files under `folder` (a refreshed covers folder has replaced
    // them); a cell that shows one keeps it until it is filled again.
    void dropUnder(const std::string& folder);

    // Hands finished pictures to the cells waiting for them; run at the start of each frame.
    void handOver();

    std::size_t keptBytes() const { return m_keptBytes; }
    std::size_t keptCount() const;
    bool isKept(const std::string& path) const;
    std::size_t limitBytes() const { return m_limitBytes; }

  private:
    struct Entry {
        std::shared_ptr<const Texture> picture;
        uint64_t lastShown = 0;
        bool loading = false;
        bool stale = false;  // dropped while its decode was under way
        std::vector<Ref<UIMenuIcon>> waiting;
    };
    void evict();

    Engine& m_engine;
    PictureLoader* m_loader;
    std::size_t m_limitBytes;
    std::size_t m_keptBytes = 0;
    uint64_t m_showCount = 0;
    int m_hook = 0;
    std::map<std::string, Entry> m_entries;
};

}  // namespace wf
