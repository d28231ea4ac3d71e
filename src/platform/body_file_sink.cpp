/*
 * Writes a byte stream to a temporary file and renames it over the target once complete. The calls
 * run open, write for each chunk, then commit or discard; write and commit return false while
 * m_file is null. m_temp stays set until the rename succeeds or discard runs, so it tells the
 * destructor what is left to remove.
 */
#include "platform/body_file_sink.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace wf {

BodyFileSink::~BodyFileSink() {
    discard();
}

bool BodyFileSink::open(const std::filesystem::path& target) {
    m_target = target;
    m_temp = target;
    // Appends to the whole name: "a/b.zip" becomes "a/b.zip.part", in the same folder.
    m_temp += ".part";
    std::error_code ec;
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) {
            m_error = "Cannot create folder " + target.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    m_file = std::fopen(m_temp.c_str(), "wb");
    if (m_file == nullptr) {
        m_error = "Cannot write " + m_temp.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool BodyFileSink::write(std::string_view bytes) {
    if (m_file == nullptr) {
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        m_error = "Cannot write " + m_temp.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool BodyFileSink::commit() {
    if (m_file == nullptr) {
        return false;
    }
    const bool flushed = std::fflush(m_file) == 0;
    // Saved before fclose, which may change errno.
    const int flushErrno = errno;
    std::fclose(m_file);
    m_file = nullptr;
    if (!flushed) {
        m_error = "Cannot write " + m_temp.string() + ": " + std::strerror(flushErrno);
        discard();
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(m_temp, m_target, ec);
    if (ec) {
        m_error = "Cannot replace " + m_target.string() + ": " + ec.message();
        discard();
        return false;
    }
    // The destructor's discard then finds no path to delete.
    m_temp.clear();
    return true;
}

// Closes before removing; both members are reset, so a repeated call does nothing.
void BodyFileSink::discard() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
    }
}

}  // namespace wf
