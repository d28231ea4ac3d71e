#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/time.h"
#include "platform/libzip_reader.h"

namespace wf::test {

// The real libzip reader, except that real time moves only while entries are written, by a fixed
// amount per entry, so how many frames an unpacking takes follows from the numbers alone.
class ClockedZipReader final : public ZipReader {
  public:
    ClockedZipReader(ManualClock& clock, double perEntry) : m_clock(clock), m_perEntry(perEntry) {}
    Result<std::unique_ptr<ZipArchive>> openFile(const std::filesystem::path& file) override {
        return wrap(m_real.openFile(file));
    }
    Result<std::unique_ptr<ZipArchive>> openBytes(std::string bytes) override {
        return wrap(m_real.openBytes(std::move(bytes)));
    }
    // Entries written through every archive this reader opened.
    int extracted = 0;

  private:
    class Archive final : public ZipArchive {
      public:
        Archive(std::unique_ptr<ZipArchive> inner, ClockedZipReader& reader)
            : m_inner(std::move(inner)), m_reader(reader) {}
        const std::vector<ZipEntry>& entries() const override { return m_inner->entries(); }
        std::uint64_t byteSize() const override { return m_inner->byteSize(); }
        Result<std::filesystem::path> extract(std::size_t index,
                                              const std::filesystem::path& folder) override {
            m_reader.m_clock.advance(m_reader.m_perEntry);
            ++m_reader.extracted;
            return m_inner->extract(index, folder);
        }

      private:
        std::unique_ptr<ZipArchive> m_inner;
        ClockedZipReader& m_reader;
    };

    Result<std::unique_ptr<ZipArchive>> wrap(Result<std::unique_ptr<ZipArchive>> opened) {
        if (opened)
            *opened = std::make_unique<Archive>(std::move(*opened), *this);
        return opened;
    }

    LibzipReader m_real;
    ManualClock& m_clock;
    double m_perEntry;
};

}  // namespace wf::test
