#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/log.h"

namespace wf {

// Keeps the log lines that `wait-log` has not looked at yet. Lines stay until a wait consumes
// them, so a line logged while an earlier command ran still satisfies the next wait. Lines come from
// every thread that logs (the disk thread, the workers) while the script reads them on the main
// thread, so both take the lock.
class LogWatch final : public LogSink {
  public:
    void write(LogLevel level, std::string_view line) override;
    // Finds the first kept line that contains `fragment`, dropping it and every line before it.
    bool consume(std::string_view fragment);
    size_t pending() const;

  private:
    // A long run with no waits must not grow without bound.
    static constexpr size_t MAX_LINES = 100000;
    mutable std::mutex m_guard;
    std::deque<std::string> m_lines;
};

}  // namespace wf
