#pragma once

#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

// A file of records, one per line, appended to by the server's worker threads. Each line is
// flushed at once so a test or a watching script sees it as soon as the request is answered.
class RecordFile {
  public:
    // Empty path: lines are kept in memory only. "-" writes them to standard output.
    bool open(const std::string& path);
    void append(std::string_view line);
    // Every line appended since the start, for in-process tests.
    std::vector<std::string> lines() const;

  private:
    mutable std::mutex m_mutex;
    std::ofstream m_file;
    bool m_toStdout = false;
    std::vector<std::string> m_lines;
};

}  // namespace wf
