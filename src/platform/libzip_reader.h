#pragma once

#include "platform/zip_reader.h"

namespace wf {

// ZIP archives through libzip.
class LibzipReader final : public ZipReader {
  public:
    ZipOpenResult openFile(const std::filesystem::path& file) override;
    ZipOpenResult openBytes(std::vector<std::uint8_t> bytes) override;
};

}  // namespace wf
