/*
 * Supplies the default stepwise extraction for archives that can only extract an entry whole.
 * beginExtract() wraps the archive, index and folder in an object whose first step() runs
 * extract() and reports the end at once.
 */
#include "platform/zip_reader.h"

namespace wf {

namespace {

// An extraction done in one piece, for archives that only know the whole entry.
class WholeEntryExtraction final : public ZipEntryExtraction {
  public:
    WholeEntryExtraction(ZipArchive& archive, std::size_t index, std::filesystem::path folder)
        : m_archive(archive), m_index(index), m_folder(std::move(folder)) {}
    // True even when extract() fails: the entry is finished, and result() tells how.
    bool step() override {
        m_result = m_archive.extract(m_index, m_folder);
        return true;
    }
    const Result<std::filesystem::path>& result() const override { return m_result; }

  private:
    // Held by reference, so the archive must outlive the extraction.
    ZipArchive& m_archive;
    std::size_t m_index;
    std::filesystem::path m_folder;
    Result<std::filesystem::path> m_result = Error{"Not extracted yet"};
};

}  // namespace

std::unique_ptr<ZipEntryExtraction> ZipArchive::beginExtract(std::size_t index,
                                                             const std::filesystem::path& folder) {
    return std::make_unique<WholeEntryExtraction>(*this, index, folder);
}

}  // namespace wf
