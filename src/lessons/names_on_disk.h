#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace wf {

// What a package's names find under the data root, for the record an installation writes before
// a byte is: asking the disk once per name made the frame that records tens of thousands of names
// last a second. The root is listed once, and each of its folders the names reach once, as they
// are first reached; a plain name ("a/b/c.html") is judged from those listings alone. A name that
// is not plain (".", "..", empty parts), that passes through a link, or that ends in "/" below an
// existing folder is judged on the disk as pathInsideRoot and a lookup judge it. The listings are
// taken as they are when first made: the judgement holds for the moment of the record.
class NamesOnDisk {
  public:
    explicit NamesOnDisk(std::string root);

    // Whether `relative` lands inside the root (pathInsideRoot) on nothing that is there yet, not
    // even a link. Never for a name with a ".." part, which the unpacker refuses to write.
    bool isNewInside(std::string_view relative);

  private:
    // Names relative to the root, with what each is, links not followed.
    using Listing = std::unordered_map<std::string, std::filesystem::file_type>;
    // The names below the top folder `top`, listed the first time it is asked for. Nothing when it could not
    // be listed whole.
    const std::optional<Listing>& folderListing(const std::string& top);

    std::string m_root;
    // The root's own names; nothing when it could not be listed, and every name is then judged
    // on the disk.
    std::optional<Listing> m_top;
    std::unordered_map<std::string, std::optional<Listing>> m_folders;
};

}  // namespace wf
