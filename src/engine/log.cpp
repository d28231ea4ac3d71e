/*
 * Hands each log line to the registered sinks in turn. One mutex guards the sink list and is held
 * while a line goes round, so lines from different threads do not interleave and removing a sink
 * waits for the line in progress. The stderr and file sinks write an escaped, level-tagged line,
 * while the memory sink stores the text as it came under its own lock.
 */
#include "engine/log.h"

#include <algorithm>
#include <iostream>

namespace wf {

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

std::string asOneLine(std::string_view entry) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(entry.size());
    for (const char c : entry) {
        // Plain char may be signed; as unsigned, the bytes of UTF-8 characters are 0x80 or more
        // and pass through unescaped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            // High half first: byte 0x1B becomes \x1b.
            out += HEX[byte >> 4];
            out += HEX[byte & 0xF];
        }
    }
    return out;
}

namespace {

std::string sinkLine(LogLevel level, std::string_view line) {
    std::string text = "[";
    text += logLevelName(level);
    text += "] ";
    text += asOneLine(line);
    text += '\n';
    return text;
}

}  // namespace

void StderrSink::write(LogLevel level, std::string_view line) {
    // Standard error is unbuffered: each piece written to it on its own would be a write of its own.
    std::cerr << sinkLine(level, line);
}

FileSink::FileSink(const std::string& path) : m_out(path, std::ios::app) {}

void FileSink::write(LogLevel level, std::string_view line) {
    // If the file could not be opened or an earlier write failed, the line is dropped silently.
    if (!m_out)
        return;
    m_out << sinkLine(level, line);
    m_out.flush();  // a crash must not eat the last lines
}

void MemorySink::write(LogLevel level, std::string_view line) {
    std::lock_guard lock(m_guard);
    m_entries.push_back({level, std::string(line)});
}

std::vector<MemorySink::Entry> MemorySink::entries() const {
    std::lock_guard lock(m_guard);
    return m_entries;
}

void MemorySink::clear() {
    std::lock_guard lock(m_guard);
    m_entries.clear();
}

bool MemorySink::contains(std::string_view fragment) const {
    // Takes no lock itself: count() does, and this mutex cannot be locked twice by one thread.
    return count(fragment) > 0;
}

size_t MemorySink::count(std::string_view fragment) const {
    std::lock_guard lock(m_guard);
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.text.find(fragment) != std::string::npos;
    }));
}

std::string MemorySink::text() const {
    std::lock_guard lock(m_guard);
    std::string all;
    for (const auto& e : m_entries) {
        all += e.text;
        all += '\n';
    }
    return all;
}

std::vector<std::unique_ptr<LogSink>>& Log::sinks() {
    // Built on first use, so logging works even during the static initialization of other files.
    static std::vector<std::unique_ptr<LogSink>> all;
    return all;
}

std::mutex& Log::sinksGuard() {
    static std::mutex guard;
    return guard;
}

void Log::write(LogLevel level, std::string_view line) {
    // The mutex is not recursive, so a sink's write() must not log or add or remove sinks.
    std::lock_guard lock(sinksGuard());
    for (auto& sink : sinks())
        sink->write(level, line);
}

void Log::removeSink(LogSink* sink) {
    std::lock_guard lock(sinksGuard());
    auto& all = sinks();
    // Erasing destroys the sink, so pointers from addSink dangle afterwards; a pointer not in the
    // list changes nothing.
    all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& s) { return s.get() == sink; }),
              all.end());
}

void Log::clearSinks() {
    std::lock_guard lock(sinksGuard());
    sinks().clear();
}

}  // namespace wf
