#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "lessons/lesson_download.h"
#include "platform/background_commit.h"

namespace wf {

class Time;

// The root-level pages of one unpacked package, made one entry at a time so that a package of
// thousands of pages is spread over frames (MainO::autoGenerateRootLevelHtmls makes them in one
// go). Every page deeper than its lesson's top folder gets a copy directly in the top folder with
// its relative links pointed back into the folders it came from. Names that would leave `root` are
// neither read nor written; a copy never replaces a file unless the package's earlier list names
// it, nor lands on the app's own files or in a level folder of the catalogue.
class RootLevelPages {
  public:
    RootLevelPages(std::string root, std::vector<std::string> filePaths, PackageGround ground);
    // A copy whose sync has not started is dropped, one under way waited for: nothing lands after.
    ~RootLevelPages();
    RootLevelPages(const RootLevelPages&) = delete;
    RootLevelPages& operator=(const RootLevelPages&) = delete;

    bool done() const { return m_next >= m_filePaths.size() && m_writing.empty(); }
    // Handles entries until the budget on `time`'s budget clock is spent, at least one; true, doing
    // nothing else, once every entry has been handled. A copy is written in the frame, and synced to
    // disk by itself (BackgroundCommit) while the next ones are written, at most MAX_WRITING at once;
    // a page joins the list, in the order of the entries, once its copy is on disk.
    bool step(const Time& time);
    // Every entry not handled yet, with no budget.
    void runToEnd();
    // True when no copy is syncing any more, so that this goes without waiting for a sync.
    bool settled() const;
    // The lesson's page list, in the order of the entries.
    std::vector<std::string> takePages() { return std::move(m_pages); }

    // Enough copies syncing that the disk thread always has work while a frame writes, few enough
    // that open files stay bounded.
    static constexpr std::size_t MAX_WRITING = 32;

  private:
    // A page of the list in the making: its copy, while it syncs; none for a page listed as it is.
    struct Page {
        std::string name;
        std::unique_ptr<BackgroundCommit> copy;
    };

    // One piece of work: lists the page at the front if it can, or else starts the next entry, or
    // else waits up to `waitSeconds` for the front's copy.
    void advance(double waitSeconds);
    // Reads the next entry and writes its copy, or takes it as a page of the list as it is.
    void startNext();
    // Lists the page at the front once its copy is on disk; false while it syncs.
    bool finishFront();
    void waitForFront(double seconds) const;

    std::string m_root;
    std::vector<std::string> m_filePaths;
    std::vector<std::string> m_ownedBefore;
    std::vector<std::string> m_levelFolders;
    std::deque<Page> m_writing;
    std::vector<std::string> m_pages;
    std::size_t m_next = 0;
};

}  // namespace wf
