#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wf {

// The root-level pages of one unpacked package, made one entry at a time so that a package of
// thousands of pages is spread over frames (MainO::autoGenerateRootLevelHtmls makes them in one
// go). Every page deeper than its lesson's top folder gets a copy directly in the top folder with
// its relative links pointed back into the folders it came from. Names that would leave `root` are
// neither read nor written; a copy never replaces a file unless `ownedBefore` (the package's
// earlier list) names it, nor lands on the app's own files.
class RootLevelPages {
  public:
    RootLevelPages(std::string root, std::vector<std::string> filePaths,
                   std::vector<std::string> ownedBefore);

    bool done() const { return m_next >= m_filePaths.size(); }
    // Handles the next entry: a page of the list as it is, a copy written, or a failure logged.
    void step();
    // The lesson's page list, in the order of the entries.
    std::vector<std::string> takePages() { return std::move(m_pages); }

  private:
    std::string m_root;
    std::vector<std::string> m_filePaths;
    std::vector<std::string> m_ownedBefore;
    std::vector<std::string> m_readerFolders;
    std::vector<std::string> m_pages;
    std::size_t m_next = 0;
};

}  // namespace wf
