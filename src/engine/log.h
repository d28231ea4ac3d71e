#pragma once

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

enum class LogLevel { Info, Warning, Error };

std::string_view logLevelName(LogLevel level);

// One log entry as one line of a log file or the console: control characters (a line feed above
// all) are written as \n, \r, \t or \xNN. Entries carry names, ids and whole replies from the
// network, and none of them may start a line of its own that reads like the app's
// ("storing version 1"). The entries themselves, as sinks in memory see them, are unchanged.
std::string asOneLine(std::string_view entry);

// Where log lines go. Sinks are owned by the Log and receive every line in order.
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view line) = 0;
};

class StderrSink : public LogSink {
  public:
    void write(LogLevel level, std::string_view line) override;
};

class FileSink : public LogSink {
  public:
    explicit FileSink(const std::string& path);
    bool isOpen() const { return m_out.is_open(); }
    void write(LogLevel level, std::string_view line) override;

  private:
    std::ofstream m_out;
};

// Keeps every line in memory so tests can read what the app logged. Lines may arrive from the disk
// thread while a test reads on the main thread, so every access takes the sink's own lock.
class MemorySink : public LogSink {
  public:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    void write(LogLevel level, std::string_view line) override;
    std::vector<Entry> entries() const;
    bool contains(std::string_view fragment) const;
    size_t count(std::string_view fragment) const;
    // All lines joined with '\n', handy for failure messages.
    std::string text() const;
    void clear();

  private:
    mutable std::mutex m_guard;
    std::vector<Entry> m_entries;
};

// The process-wide log. Lines with fixed prefixes are part of the app's behaviour, so the
// text is passed through untouched; the level travels beside it. Lines may come from the disk
// thread as well (a store's write that fails there), so each line reaches the sinks whole.
class Log {
  public:
    static void info(std::string_view line) { write(LogLevel::Info, line); }
    static void warning(std::string_view line) { write(LogLevel::Warning, line); }
    static void error(std::string_view line) { write(LogLevel::Error, line); }
    static void write(LogLevel level, std::string_view line);

    // Returns the sink so callers (tests) can keep a pointer to read it; the Log owns it.
    template <typename Sink, typename... Args>
    static Sink* addSink(Args&&... args) {
        auto sink = std::make_unique<Sink>(std::forward<Args>(args)...);
        Sink* raw = sink.get();
        std::lock_guard lock(sinksGuard());
        sinks().push_back(std::move(sink));
        return raw;
    }
    static void removeSink(LogSink* sink);
    static void clearSinks();

  private:
    static std::vector<std::unique_ptr<LogSink>>& sinks();
    static std::mutex& sinksGuard();
};

// Adds a memory sink for the lifetime of a test and removes it afterwards.
class ScopedMemoryLog {
  public:
    ScopedMemoryLog() : m_sink(Log::addSink<MemorySink>()) {}
    ~ScopedMemoryLog() { Log::removeSink(m_sink); }
    ScopedMemoryLog(const ScopedMemoryLog&) = delete;
    ScopedMemoryLog& operator=(const ScopedMemoryLog&) = delete;
    MemorySink& operator*() const { return *m_sink; }
    MemorySink* operator->() const { return m_sink; }

  private:
    MemorySink* m_sink;
};

}  // namespace wf
