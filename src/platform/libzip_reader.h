#pragma once

#include "platform/zip_reader.h"

namespace wf {

// ZIP archives through libzip.
class LibzipReader final : public ZipReader {
  public:
    Result<std::unique_ptr<ZipArchive>> openFile(const std::filesystem::path& file) override;
    Result<std::unique_ptr<ZipArchive>> openBytes(std::vector<std::uint8_t> bytes) override;
};

}  // namespace wf
