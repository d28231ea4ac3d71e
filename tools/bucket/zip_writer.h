#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace wf {

// Writes ZIP archives that come out byte for byte the same on every run: entries in name order,
// one fixed timestamp, fixed permissions, and a folder entry before the files inside it (as
// common archivers store them, so the app's unpacking meets folder entries too).
class ZipWriter {
  public:
    // `name` is the stored path with "/" separators; parent folders get entries of their own.
    void addFile(const std::string& name, std::string bytes);

    // Throws std::runtime_error when the archive cannot be written.
    void write(const std::filesystem::path& target) const;

    size_t fileCount() const { return m_files.size(); }

  private:
    std::map<std::string, std::string> m_files;
};

}  // namespace wf
