#pragma once

#include "platform/zip_reader.h"

namespace wf {

// ZIP archives through libzip.
class LibzipReader final : public ZipReader {
  public:
    Result<std::unique_ptr<ZipArchive>> openFile(const std::filesystem::path& file) override;
    Result<std::unique_ptr<ZipArchive>> openBytes(std::string bytes) override;
};

}  // namespace wf
