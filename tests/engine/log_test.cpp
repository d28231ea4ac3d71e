#include "engine/log.h"

#include <gtest/gtest.h>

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

TEST(Log, RemovedSinkReceivesNothingMore) {
    MemorySink* kept = Log::addSink<MemorySink>();
    {
        ScopedMemoryLog scoped;
        Log::warning("one");
    }
    Log::warning("two");
    EXPECT_EQ(kept->entries().size(), 2u);
    Log::removeSink(kept);
}

}  // namespace wf
