#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../platform/guarded_wait.h"
#include "../platform/temp_dir.h"

extern char** environ;

namespace wf::test {

// Polls `done` until it holds or `seconds` pass, so a wait on another process fails instead of
// hanging the suite.
inline ::testing::AssertionResult waitUntil(const std::function<bool()>& done, double seconds,
                                            std::source_location where = std::source_location::current()) {
    return waitFor(
        {}, done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, seconds, where);
}

// A program running beside the test (found on PATH unless the name has a slash), its standard
// output in `outFile` and its errors beside it. It gets SIGTERM when the test is done with it. Servers
// announce where to reach them on their first line of output.
class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& outFile, std::vector<std::string> argv) : m_outFile(outFile) {
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        const std::string errFile = outFile.string() + ".err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // One that does not end within 10 s of SIGTERM is killed, so the wait cannot hang the suite.
    ~ChildProcess() {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        if (!waitUntil([&] { return waitpid(m_pid, nullptr, WNOHANG) == m_pid; }, 10)) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // Ends it the way a crash or a power cut does: SIGKILL, nothing of its own clean-up runs.
    void killNow() {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    // The first line of its output, waited for (guarded); empty when none came in time.
    std::string firstLine(double seconds = 20) {
        if (m_firstLine.empty() && m_pid > 0)
            waitUntil(
                [&] {
                    const std::string out = readFile(m_outFile);
                    if (out.find('\n') == std::string::npos)
                        return false;
                    m_firstLine = out.substr(0, out.find('\n'));
                    return true;
                },
                seconds);
        return m_firstLine;
    }

  private:
    std::filesystem::path m_outFile;
    pid_t m_pid = -1;
    std::string m_firstLine;
};

}  // namespace wf::test
