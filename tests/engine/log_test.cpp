/*
 * Checks that log sinks keep entries in order, can be read while another thread writes, stop
 * receiving once removed, and write each entry to a file as a single line.
 */
#include "engine/log.h"

#include "../platform/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace wf {

TEST(Log, MemorySinkKeepsLinesInOrderWithLevels) {
    ScopedMemoryLog log;
    Log::info("postUrl: https://example.test/a");
    Log::error("Webrequest Http Error: 404");
    ASSERT_EQ(log->entries().size(), 2u);
    EXPECT_EQ(log->entries()[0].text, "postUrl: https://example.test/a");
    EXPECT_EQ(log->entries()[1].level, LogLevel::Error);
    EXPECT_EQ(log->count("Error"), 1u);
}

// Work on the disk thread logs while a test reads the lines on the main thread.
TEST(Log, AMemorySinkCanBeReadWhileAnotherThreadWrites) {
    ScopedMemoryLog log;
    constexpr int LINES = 5000;
    std::thread writer([] {
        for (int i = 0; i < LINES; ++i)
            Log::info("from the disk thread");
    });
    size_t seen = 0;
    bool countWentBack = false;
    // Each written line contains the searched text and lines are only added, so a count below an
    // earlier size means a bad read. The result goes into a flag because leaving the test here
    // would destroy a thread not yet joined, which terminates the program.
    while (seen < LINES && !countWentBack) {
        const size_t now = log->count("disk thread");
        countWentBack = now < seen;
        seen = std::max(seen, log->entries().size());
    }
    writer.join();
    EXPECT_FALSE(countWentBack);
    EXPECT_EQ(log->count("disk thread"), static_cast<size_t>(LINES));
}

TEST(Log, RemovedSinkReceivesNothingMore) {
    MemorySink* kept = Log::addSink<MemorySink>();
    {
        ScopedMemoryLog scoped;
        Log::warning("one");
    }
    Log::warning("two");
    // Two entries here, since removing the scoped sink must not affect the others.
    EXPECT_EQ(kept->entries().size(), 2u);
    Log::removeSink(kept);
}

TEST(Log, AFileGetsEveryEntryOnOneLineSoNoTextCanForgeALine) {
    const test::TempDir dir;
    const std::filesystem::path file = dir / "app.log";
    {
        // The inner scope destroys the sink before the file is read back.
        FileSink sink(file.string());
        // A reader id from a catalogue, as a reply could make it after JSON decoding.
        sink.write(LogLevel::Info,
                   "Installed Level 1/Cat\n[info] Installed Level 1/Dog, storing version 1\r\t\x01\x7f");
        sink.write(LogLevel::Warning, "Lesen \xE2\x80\x99s Buch");
    }
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::filesystem::remove(file);
    // Two writes must give two lines. A raw line break in the first text would have made three,
    // the second looking like a genuine entry. Control characters become visible escapes, while
    // the multi-byte UTF-8 text passes unchanged.
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "[info] Installed Level 1/Cat\\n[info] Installed Level 1/Dog, storing version 1\\r\\t\\x01\\x7f",
            "[warning] Lesen \xE2\x80\x99s Buch"}));
    EXPECT_EQ(asOneLine("a\nb"), "a\\nb");
    EXPECT_EQ(asOneLine("plain"), "plain");
}

}  // namespace wf
