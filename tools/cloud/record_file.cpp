/*
 * Collects record lines in memory and also writes each one to standard output or a file if that
 * was opened, under one lock so that records from different threads do not interleave.
 */
#include "cloud/record_file.h"

#include <iostream>

namespace wf {

bool RecordFile::open(const std::string& path) {
    std::lock_guard lock(m_mutex);
    if (path.empty())
        return true;
    if (path == "-") {
        m_toStdout = true;
        return true;
    }
    // Append mode keeps records already in the file.
    m_file.open(path, std::ios::binary | std::ios::app);
    return m_file.is_open();
}

void RecordFile::append(std::string_view line) {
    std::lock_guard lock(m_mutex);
    m_lines.emplace_back(line);
    if (m_toStdout) {
        std::cout << line << '\n' << std::flush;
    } else if (m_file.is_open()) {
        m_file << line << '\n' << std::flush;
    }
}

std::vector<std::string> RecordFile::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

}  // namespace wf
