#include "services/zip_unpacker.h"

#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "engine/time.h"
#include "services/frame_budget.h"

namespace wf {

void ZipUnpacker::defaultEntryLog(const std::string& storedName, const std::string& dest,
                                  const Result<std::filesystem::path>& result) {
    if (result) {
        Log::info("unzipped to " + joinPath(dest, storedName));
    } else {
        Log::error("Failed to unzip " + storedName + ": " + result.error());
    }
}

ZipUnpacker::ZipUnpacker(std::unique_ptr<ZipArchive> archive, std::string dest, EntryLog log)
    : m_archive(std::move(archive)), m_dest(std::move(dest)), m_log(std::move(log)) {
    if (m_archive) {
        m_entries = m_archive->entries();
    }
}

bool ZipUnpacker::isSkipped(std::string_view storedName) {
    return storedName == FILES_LIST_NAME || storedName == INSTALLING_LIST_NAME ||
           storedName == REMOVING_LIST_NAME || storedName.find("__MACOSX") != std::string_view::npos ||
           storedName.find("/._") != std::string_view::npos;
}

bool ZipUnpacker::step(const Time& time) {
    if (m_idx >= m_entries.size() || !m_stopReason.empty()) {
        // Closed before the caller hears of the end, so it may delete the archive file at once.
        m_current.reset();
        m_archive.reset();
        return true;
    }
    const FrameBudget budget(time, FRAME_BATCH_SECONDS);
    do {
        advance();
    } while (!budget.spent() && m_idx < m_entries.size() && m_stopReason.empty());
    return false;
}

void ZipUnpacker::runToEnd() {
    while (m_idx < m_entries.size() && m_stopReason.empty()) {
        advance();
    }
}

float ZipUnpacker::progress() const {
    if (m_entries.empty()) {
        return 1.0f;
    }
    return static_cast<float>(m_idx) / static_cast<float>(m_entries.size());
}

void ZipUnpacker::advance() {
    if (!m_current) {
        const std::string& name = m_entries[m_idx].name;
        if (isSkipped(name)) {
            ++m_idx;
            return;
        }
        // Listed before it is written, so an entry that fails still names a file the installation
        // may have touched, and a later removal looks for it.
        m_fileNames.push_back(name);
        m_current = m_archive->beginExtract(m_idx, m_dest);
    }
    if (!m_current->step()) {
        return;
    }
    const Result<std::filesystem::path> result = m_current->result();
    m_current.reset();
    finishEntry(result);
    ++m_idx;
}

void ZipUnpacker::finishEntry(const Result<std::filesystem::path>& result) {
    const std::string& name = m_entries[m_idx].name;
    if (m_log) {
        m_log(name, m_dest, result);
    }
    // Going on would only fill the disk, with an archive that lied or on a device that is full.
    if (result.errorKind() == ErrorKind::Oversized) {
        m_stopReason = "Archive Error: archive is not what it claims: " + result.error();
    } else if (result.errorKind() == ErrorKind::DiskFull) {
        m_stopReason = "Disk Error: " + result.error();
    }
}

}  // namespace wf
