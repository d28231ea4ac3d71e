/*
 * Serves pictures by path and keeps a running total of their bytes. show returns what is kept, or
 * queues the icon and requests a decode; handOver collects finished decodes at the start of a
 * frame, passes them to the queued icons and then lets evict trim the map. dropUnder marks a
 * decode under way as stale instead of erasing its entry, and handOver resolves that mark.
 * m_keptBytes has to change wherever an entry's picture is set, replaced or dropped.
 */
#include "home/cover_cache.h"

#include <algorithm>
#include <utility>

#include "engine/engine.h"
#include "engine/log.h"
#include "home/ui_menu_icon.h"
#include "platform/picture_loader.h"

namespace wf {

namespace {

// `now` draws a quarter wider or taller than `then`, or whole where `then` scaled down.
bool outgrows(const PictureFit& now, const PictureFit& then) {
    // Integer form of now > then * 1.25: from a side of 200, 250 is no growth (1000 > 1000 fails)
    // but 251 is (1004 > 1000). A then side of 0 set no bound, so nothing can outgrow it.
    const auto grew = [](int nowSide, int thenSide) {
        return thenSide > 0 && (nowSide <= 0 || nowSide * 4 > thenSide * 5);
    };
    return grew(now.fitWidth, then.fitWidth) || grew(now.fitHeight, then.fitHeight);
}

// The picture was scaled down to `fit`: it reaches the box on one side.
bool scaledDownTo(const Texture& picture, const PictureFit& fit) {
    // One pixel short still counts, since scaling may round a side down. A picture smaller than
    // the box on both sides gains nothing from another decode.
    return (fit.fitWidth > 0 && picture.width >= fit.fitWidth - 1) ||
           (fit.fitHeight > 0 && picture.height >= fit.fitHeight - 1);
}

}  // namespace

CoverCache::CoverCache(Engine& engine, PictureLoader& loader, std::size_t limitBytes,
                       std::function<PictureFit()> drawnFit)
    : m_engine(engine), m_loader(loader), m_limitBytes(limitBytes), m_drawnFit(std::move(drawnFit)) {
    m_hook = m_engine.addPollHook([this] { handOver(); }, Engine::HookStage::FrameStart);
}

CoverCache::~CoverCache() {
    // The hook's lambda captures this, so it must not outlive the cache.
    if (m_hook)
        m_engine.removePollHook(m_hook);
}

std::shared_ptr<const Texture> CoverCache::show(const std::string& path, UIMenuIcon* icon) {
    Entry& entry = m_entries[path];
    entry.lastShown = ++m_showCount;
    if (entry.picture) {
        // Shown as it is until the sharper one comes.
        if (!entry.loading && scaledDownTo(*entry.picture, entry.fit) && outgrows(fitNow(), entry.fit))
            decode(path, entry);
        if (entry.loading && icon)
            entry.waiting.emplace_back(icon);
        return entry.picture;
    }
    if (icon)
        entry.waiting.emplace_back(icon);
    if (!entry.loading)
        decode(path, entry);
    return nullptr;
}

void CoverCache::decode(const std::string& path, Entry& entry) {
    Log::info("Create thumbnail sprite w=" + std::to_string(UIMenuIcon::COVER_WIDTH) +
              " h=" + std::to_string(UIMenuIcon::COVER_HEIGHT));
    entry.loading = true;
    // From here fit describes the decode under way, not the picture still kept; show therefore
    // checks loading before it compares them.
    entry.fit = fitNow();
    m_decodedFit = entry.fit;
    m_loader.request(path, entry.fit);
}

bool CoverCache::takeGrown() {
    return std::exchange(m_grown, false);
}

void CoverCache::dropUnder(const std::string& folder) {
    // The closing slash keeps "covers" from matching "covers2/a.png". An empty folder gives an
    // empty prefix, which matches every entry.
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (auto it = m_entries.lower_bound(prefix); it != m_entries.end() && it->first.starts_with(prefix);) {
        if (it->second.picture)
            m_keptBytes -= it->second.picture->byteSize();
        if (it->second.loading) {
            // The decode under way may have read the old file: its result is not kept.
            it->second.picture.reset();
            // The entry stays for its waiting icons. Were it erased, a new show would request a
            // second decode and could be handed the old file's result.
            it->second.stale = true;
            ++it;
        } else {
            it = m_entries.erase(it);
        }
    }
}

void CoverCache::handOver() {
    if (!m_grown && outgrows(fitNow(), m_decodedFit)) {
        m_grown = true;
        // The new fit becomes the base, so the same growth is not reported again after takeGrown
        // clears the flag.
        m_decodedFit = fitNow();
    }
    std::vector<LoadedPicture> finished = m_loader.takeFinished();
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
                decode(loaded.path, entry);  // once more, from the file as it is now
            }
            continue;
        }
        entry.loading = false;
        // Taken out of the entry first: a show called from coverReady would append to
        // entry.waiting, not to the vector being walked.
        std::vector<Ref<UIMenuIcon>> waiting = std::move(entry.waiting);
        entry.waiting.clear();
        if (!loaded.texture) {
            // Not kept: the covers folder may be refreshed with a good file under the same name.
            Log::warning("Cover cannot be decoded: " + loaded.path + " (" + loaded.error + ")");
            if (entry.picture)
                m_keptBytes -= entry.picture->byteSize();
            m_entries.erase(it);
            continue;
        }
        if (entry.picture)
            m_keptBytes -= entry.picture->byteSize();
        entry.picture = std::move(loaded.texture);
        m_keptBytes += entry.picture->byteSize();
        for (const Ref<UIMenuIcon>& ref : waiting) {
            if (UIMenuIcon* icon = ref.get())
                icon->coverReady(loaded.path, entry.picture);
        }
    }
    // Runs after the hand-over, so a picture that a cell has just taken counts as in use.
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
    // With a limit of 100, 130 kept and three idle pictures of 20, the two shown longest ago go
    // (110, then 90) and the third stays. Erasing from a std::map leaves the other collected
    // iterators valid.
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
