/*
 * Unpacks an archive in two stages: advance() starts entries in archive order and queues each once
 * its writing has ended or goes on by itself, and handleWritten() lists, logs and counts them from
 * the front of that queue. m_next is the next entry to start and m_idx the next to handle, so
 * while work goes on the queue holds the entries between them. step() drives both stages within a
 * frame's budget, and runToEnd() drives them in a loop that may wait. A stop reason set by
 * finishEntry() ends both through working().
 */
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
    : ZipUnpacker(std::move(archive), std::move(dest), EntryRules{nullptr, std::move(log), nullptr}) {}

ZipUnpacker::ZipUnpacker(std::unique_ptr<ZipArchive> archive, std::string dest, EntryRules rules)
    : m_archive(std::move(archive)), m_dest(std::move(dest)), m_rules(std::move(rules)) {
    // Without an archive there are no entries, so working() is false and the first step() reports
    // the end.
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
    if (!working()) {
        // Closed before the caller hears of the end, so it may delete the archive file at once.
        m_current.reset();
        m_written.clear();
        m_archive.reset();
        return true;
    }
    const FrameBudget budget(time, FRAME_BATCH_SECONDS);
    bool moved = false;
    do {
        // Never a wait inside the frame: what is under way goes on by itself until the next one.
        moved = advance();
        // The call stands left of the `||`, so it runs even when advance() has moved something.
        moved = handleWritten() || moved;
    } while (moved && !budget.spent() && working());
    return false;
}

void ZipUnpacker::runToEnd() {
    while (working()) {
        // Nothing can be started or written now, so the entry at the front gets up to a second to
        // end before it is asked again.
        if (!advance())
            waitForSync(1.0);
        handleWritten();
    }
}

bool ZipUnpacker::settled() {
    bool settled = true;
    // step() stands left of the `&&`, so each unfinished entry is asked even after another has
    // said no.
    for (Written& written : m_written)
        if (written.extraction && !written.finished)
            settled = (written.finished = written.extraction->step()) && settled;
    return settled;
}

float ZipUnpacker::progress() const {
    if (m_entries.empty()) {
        return 1.0f;
    }
    return static_cast<float>(m_idx) / static_cast<float>(m_entries.size());
}

bool ZipUnpacker::advance() {
    if (!m_current) {
        if (m_next >= m_entries.size() || m_written.size() >= MAX_SYNCING)
            return false;
        const std::string& name = m_entries[m_next].name;
        if (isSkipped(name) || (m_rules.leavesOut && m_rules.leavesOut(name))) {
            // A skipped entry still takes a place in the queue, so that m_idx counts it in its
            // turn.
            m_written.push_back({nullptr, true});
            ++m_next;
            return true;
        }
        m_current = m_archive->beginExtract(m_next, m_dest);
    }
    const bool finished = m_current->step();
    if (finished || m_current->syncing()) {
        m_written.push_back({std::move(m_current), finished});
        ++m_next;
    }
    return true;
}

bool ZipUnpacker::handleWritten() {
    bool handled = false;
    while (!m_written.empty() && working()) {
        Written& front = m_written.front();
        const bool extracted = front.extraction != nullptr;
        if (extracted) {
            // Order is kept here: if entry 5 ends before entry 4, it waits in the queue until
            // entry 4 has been handled.
            if (!front.finished && !(front.finished = front.extraction->step()))
                return handled;
            const std::string& name = m_entries[m_idx].name;
            if (front.extraction->result() || !m_rules.listsFailed || m_rules.listsFailed(name))
                m_fileNames.push_back(name);
            finishEntry(front.extraction->result());
        }
        // Dropped only after finishEntry(), which reads the result held by this extraction and
        // names the entry by m_idx.
        m_written.pop_front();
        ++m_idx;
        handled = true;
        // One logged entry per call, so that the budget is checked after each: a batch of synced
        // entries handled at once would write as many log lines in one go.
        if (extracted)
            return true;
    }
    return handled;
}

void ZipUnpacker::waitForSync(double seconds) {
    if (!m_written.empty() && m_written.front().extraction)
        m_written.front().extraction->waitForSync(seconds);
}

void ZipUnpacker::finishEntry(const Result<std::filesystem::path>& result) {
    const std::string& name = m_entries[m_idx].name;
    if (m_rules.log) {
        m_rules.log(name, m_dest, result);
    }
    // Going on would only fill the disk, with an archive that lied or on a device that is full.
    if (result.errorKind() == ErrorKind::Oversized) {
        m_stopReason = "Archive Error: archive is not what it claims: " + result.error();
        m_stopCause = result.failure();
    } else if (result.errorKind() == ErrorKind::DiskFull) {
        m_stopReason = "Disk Error: " + result.error();
        m_stopCause = result.failure();
    }
}

}  // namespace wf
