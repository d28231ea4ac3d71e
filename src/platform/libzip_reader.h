#pragma once

#include "platform/zip_reader.h"

namespace wf {

// ZIP archives through libzip. Extractions spread over steps (beginExtract) inflate their entry on
// one thread shared by every archive, and commit it on the disk thread.
class LibzipReader final : public ZipReader {
  public:
    // Waits up to `seconds` until every entry handed to the inflating thread so far has been
    // written; true once they have.
    static bool waitUntilInflated(double seconds);

    Result<std::unique_ptr<ZipArchive>> openFile(const std::filesystem::path& file) override;
    Result<std::unique_ptr<ZipArchive>> openBytes(std::string bytes) override;
};

}  // namespace wf
