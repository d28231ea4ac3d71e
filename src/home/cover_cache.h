#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/ref.h"
#include "platform/image_decoder.h"

namespace wf {

class Engine;
class PictureLoader;
class UIMenuIcon;

// The cover pictures of the grid by file path, shared by every cell. A picture is decoded once
// (by the picture loader, away from the main thread) and served from here while it is kept; it
// is handed to the cells that asked for it at the start of a frame. Above `limitBytes`, pictures
// that no cell shows are dropped, the one shown longest ago first, and decoded again when a cell
// asks for them again.
// Pictures are kept at the size the cells draw them (`drawnFit`, read at each decode), not at the
// file's: once the window has grown past that size by a quarter, cells that ask again get the
// picture they show and a sharper one when it is decoded.
class CoverCache {
  public:
    // Registers its hand-over at the start of every frame of `engine`. Both outlive the cache.
    // Without `drawnFit` pictures are kept whole.
    CoverCache(Engine& engine, PictureLoader& loader, std::size_t limitBytes,
               std::function<PictureFit()> drawnFit = {});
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
    // Whether the cells are now drawn a quarter larger than the pictures last decoded, once per
    // growth: the grid then asks again for the covers it shows.
    bool takeGrown();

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
        // What the picture kept (or the decode under way) was scaled to fit.
        PictureFit fit;
        std::vector<Ref<UIMenuIcon>> waiting;
    };
    void evict();
    void decode(const std::string& path, Entry& entry);
    PictureFit fitNow() const { return m_drawnFit ? m_drawnFit() : PictureFit{}; }

    Engine& m_engine;
    PictureLoader& m_loader;
    std::size_t m_limitBytes;
    std::function<PictureFit()> m_drawnFit;
    // The fit of the latest decode; a quarter larger is a growth.
    PictureFit m_decodedFit;
    bool m_grown = false;
    std::size_t m_keptBytes = 0;
    uint64_t m_showCount = 0;
    int m_hook = 0;
    std::map<std::string, Entry> m_entries;
};

}  // namespace wf
