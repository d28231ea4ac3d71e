#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "home/reader_library.h"
#include "services/base_utils_mono.h"

namespace wf {

class GameObject;
class Text;
struct AppServices;
class HomeScreenView;

// The settings panel's Library page, for the grown-ups who look after a device: per level the
// readers installed and the room they take, the free space left, a whole level downloaded at
// once, every reader removed at once, and a check that finds readers whose files went missing.
// It sits on the panel's root, which stays active, so a whole-level download goes on while the
// panel is closed. What it shows is read from the disk each time it is filled.
class UILibraryPage : public Cloneable<UILibraryPage, BaseUtilsMono> {
  public:
    // A whole level downloads this many readers at a time, each on its own cover as a tap does.
    static constexpr std::size_t MAX_PARALLEL_DOWNLOADS = 2;

    // ---- scene ----------------------------------------------------------------------------------
    Ref<GameObject> m_page;
    // One row per level, copies of the template (a summary text and a "Download all" button).
    Ref<GameObject> m_levelRows;
    Ref<GameObject> m_levelRowTemplate;
    Ref<Text> m_freeSpaceTxt;
    Ref<Text> m_downloadsTxt;
    // The catalogue, the installations and the removals are the home screen's.
    Ref<HomeScreenView> homeScreen;

    // Takes the services (the data root is read through them); before the first frame.
    void configure(const AppServices& services);

    // Reads the disk and the catalogue again and fills the page.
    void refresh();
    // The "Download all" button of the level row at `row`.
    void downloadAllPressed(int row);
    void removeAllPressed();
    void checkReadersPressed();

    // Readers of a whole-level download still waiting for their turn.
    std::size_t queued() const { return m_queue.size(); }

    void update() override;
    void visitRefs(RefVisitor& visitor) override;

  private:
    GameObject* rowAt(std::size_t index);
    void fillRow(GameObject* row, const LibraryLevel& level, std::size_t index);
    // Starts queued readers while fewer than MAX_PARALLEL_DOWNLOADS run.
    void startQueued();
    void removeNext(std::vector<std::string> folders);
    void downloadAgain(std::vector<LibraryReader> readers);

    const AppServices* m_services = nullptr;
    std::vector<LibraryLevel> m_levels;
    std::deque<LibraryReader> m_queue;
    // What the page showed last about running downloads, to fill it again when that changes.
    std::size_t m_runningShown = 0;
};

}  // namespace wf
