#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "home/reader_library.h"
#include "services/app_services.h"
#include "services/effects.h"

namespace wf {

class GameObject;
class Text;
class HomeScreenView;

// The settings panel's Library page, for the grown-ups who look after a device: per level the
// readers installed and the room they take, the free space left, a whole level downloaded at
// once, the downloads running now with a Stop for each, every reader removed at once, and a check
// that finds readers whose files went missing. It sits on the panel's root, which stays active,
// so a whole-level download goes on while the panel is closed. What it shows is read from the disk
// each time it is filled, away from the frames; until the first reading is in, the page says so.
class UILibraryPage : public Cloneable<UILibraryPage, Effects> {
  public:
    // A whole level downloads this many readers at a time, each on its own cover as a tap does.
    static constexpr std::size_t MAX_PARALLEL_DOWNLOADS = 2;

    // ---- scene ----------------------------------------------------------------------------------
    Ref<GameObject> m_page;
    // One row per level, copies of the template (a summary text, a "Download all" button and, in
    // its place while that level's download runs, a "Stop"), in a list that scrolls.
    Ref<GameObject> m_levelRows;
    Ref<GameObject> m_levelRowTemplate;
    // One row per download running now, copies of the template (the reader, how far it has come,
    // a "Stop"), in a list that scrolls.
    Ref<GameObject> m_downloadRows;
    Ref<GameObject> m_downloadRowTemplate;
    Ref<Text> m_freeSpaceTxt;
    Ref<Text> m_downloadsTxt;
    // The catalogue, the installations and the removals are the home screen's.
    Ref<HomeScreenView> homeScreen;

    // Takes the services (the data root is read through them, the disk on their background
    // work); before the first frame.
    void configure(const AppServices& services);

    // Reads the disk and the catalogue again and fills the page when the reading is in; then runs
    // `then`. A refresh asked while one reads waits for a reading of its own.
    void refresh(Callback then = nullptr);
    // The "Download all" button of the level row at `row`.
    void downloadAllPressed(int row);
    // The "Stop" of the level row at `row`: the readers its Download all started stop, keeping
    // what they received for the next download, and those still waiting are dropped.
    void stopLevelPressed(int row);
    // The "Stop" of the download row at `row`: that download stops, keeping what it received; a
    // whole level's download goes on with its next reader.
    void stopPressed(int row);
    void removeAllPressed();
    void checkReadersPressed();

    // Readers of a whole-level download still waiting for their turn.
    std::size_t queued() const { return m_queue.size(); }

    void update() override;
    void visitRefs(RefVisitor& visitor) override;

  private:
    struct Reading;

    GameObject* rowAt(std::size_t index);
    GameObject* downloadRowAt(std::size_t index);
    void showReading(const Reading& reading);
    void fillRow(GameObject* row, const LibraryLevel& level, std::size_t index);
    // What changes while downloads run, from ReaderInstalls alone: every frame the page shows.
    void fillDownloads();
    // Whether readers of the level wait in the queue or run from its Download all.
    bool levelDownloading(const LibraryLevel& level) const;
    // Starts queued readers while fewer than MAX_PARALLEL_DOWNLOADS run.
    void startQueued();
    // Stops every download, waits for them to have undone their writes, drops what they and
    // earlier broken downloads kept, then removes every installed reader.
    Routine removeAll();
    void removeNext(std::vector<std::string> folders);
    // The check's popup over what the last reading found.
    void showCheckResult();
    void downloadAgain(std::vector<LibraryReader> readers);

    NotNull<const AppServices> m_services{noServices()};
    std::vector<LibraryLevel> m_levels;
    bool m_haveRead = false;
    bool m_reading = false;
    bool m_readAgain = false;
    std::vector<Callback> m_afterReading;
    std::deque<LibraryReader> m_queue;
    // The readers that a Download all started and that still run: id -> level name.
    std::map<std::string, std::string> m_started;
    // The readers of the download rows, in order.
    std::vector<std::string> m_downloadsShown;
    // What the page showed last about running downloads, to read the disk again when that changes.
    std::size_t m_runningShown = 0;
};

}  // namespace wf
