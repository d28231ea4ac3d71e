#include "home/cover_cache.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "home/ui_menu_icon.h"
#include "platform/picture_loader.h"

namespace wf {

CoverCache::CoverCache(Engine& engine, PictureLoader* loader, std::size_t limitBytes)
    : m_engine(engine), m_loader(loader), m_limitBytes(limitBytes) {
    if (m_loader)
        m_hook = m_engine.addPollHook([this] { handOver(); }, Engine::HookStage::FrameStart);
}

CoverCache::~CoverCache() {
    if (m_hook)
        m_engine.removePollHook(m_hook);
}

std::shared_ptr<const Texture> CoverCache::show(const std::string& path, UIMenuIcon* icon) {
    Entry& entry = m_entries[path];
    entry.lastShown = ++m_showCount;
    if (entry.picture)
        return entry.picture;
    if (icon)
        entry.waiting.emplace_back(icon);
    if (!entry.loading && m_loader) {
        Log::info("Create thumbnail sprite w=" + std::to_string(UIMenuIcon::COVER_WIDTH) +
                  " h=" + std::to_string(UIMenuIcon::COVER_HEIGHT));
        entry.loading = true;
        m_loader->request(path);
    }
    return nullptr;
}

void CoverCache::dropUnder(const std::string& folder) {
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (auto it = m_entries.lower_bound(prefix); it != m_entries.end() && it->first.starts_with(prefix);) {
        if (it->second.picture)
            m_keptBytes -= it->second.picture->byteSize();
        if (it->second.loading) {
            // The decode under way may have read the old file: its result is not kept.
            it->second.picture.reset();
            it->second.stale = true;
            ++it;
        } else {
            it = m_entries.erase(it);
        }
    }
}

void CoverCache::handOver() {
    if (!m_loader)
        return;
    std::vector<LoadedPicture> finished = m_loader->takeFinished();
    if (finished.empty())
        return;
    for (LoadedPicture& loaded : finished) {
        auto it = m_entries.find(loaded.path);
        if (it == m_entries.end())
            continue;
        Entry& entry = it->second;
        if (entry.stale) {
            entry.stale = false;
            if (entry.waiting.empty()) {
                m_entries.erase(it);
            } else {
                m_loader->request(loaded.path);  // once more, from the file as it is now
            }
            continue;
        }
        entry.loading = false;
        std::vector<Ref<UIMenuIcon>> waiting = std::move(entry.waiting);
        entry.waiting.clear();
        if (!loaded.texture) {
            // Not kept: the covers folder may be refreshed with a good file under the same name.
            Log::warning("Cover cannot be decoded: " + loaded.path + " (" + loaded.error + ")");
            m_entries.erase(it);
            continue;
        }
        entry.picture = std::move(loaded.texture);
        m_keptBytes += entry.picture->byteSize();
        for (const Ref<UIMenuIcon>& ref : waiting) {
            if (UIMenuIcon* icon = ref.get())
                icon->coverReady(loaded.path, entry.picture);
        }
    }
    evict();
}

void CoverCache::evict() {
    if (m_keptBytes <= m_limitBytes)
        return;
    std::vector<std::map<std::string, Entry>::iterator> idle;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // Held by the cache alone: no cell shows it.
        if (it->second.picture && it->second.picture.use_count() == 1)
            idle.push_back(it);
    }
    std::sort(idle.begin(), idle.end(),
              [](auto a, auto b) { return a->second.lastShown < b->second.lastShown; });
    for (auto it : idle) {
        if (m_keptBytes <= m_limitBytes)
            break;
        m_keptBytes -= it->second.picture->byteSize();
        m_entries.erase(it);
    }
}

std::size_t CoverCache::keptCount() const {
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                                  [](const auto& e) { return e.second.picture != nullptr; }));
}

bool CoverCache::isKept(const std::string& path) const {
    auto it = m_entries.find(path);
    return it != m_entries.end() && it->second.picture;
}

}  // namespace wf
