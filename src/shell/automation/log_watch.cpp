/*
 * Queues log lines for the script: new ones go to the back, the oldest fall out at the limit, and
 * a search starts at the front.
 */
#include "shell/automation/log_watch.h"

namespace wf {

void LogWatch::write(LogLevel level, std::string_view line) {
    (void)level;
    std::lock_guard lock(m_guard);
    if (m_lines.size() >= MAX_LINES)
        m_lines.pop_front();
    m_lines.emplace_back(line);
}

bool LogWatch::consume(std::string_view fragment) {
    std::lock_guard lock(m_guard);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].find(fragment) != std::string::npos) {
            m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return true;
        }
    }
    return false;
}

size_t LogWatch::pending() const {
    std::lock_guard lock(m_guard);
    return m_lines.size();
}

}  // namespace wf
