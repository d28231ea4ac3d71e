#pragma once

// A program the window benches start beside them: its output in a file, its process id for the
// memory figures, and waits that give up after a guard instead of hanging `make bench`.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace wf::bench {

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Polls `done` every 10 ms; false when `seconds` passed first.
inline bool waitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& outFile, std::vector<std::string> argv,
                 std::vector<std::string> env = {})
        : m_outFile(outFile) {
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e)
            envText.emplace_back(*e);
        envText.insert(envText.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (outFile.string() + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        started = std::chrono::steady_clock::now();
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGTERM);
            if (!waitForExit(10)) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // True once it ended within `seconds`; its exit status is then in `status`.
    bool waitForExit(double seconds) {
        return m_ended || waitUntil(
                              [&] {
                                  int s = 0;
                                  if (waitpid(m_pid, &s, WNOHANG) != m_pid)
                                      return false;
                                  m_ended = true;
                                  status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
                                  return true;
                              },
                              seconds);
    }
    // Its first line of output (servers say where they listen), empty when none came in time.
    std::string firstLine(double seconds) {
        std::string line;
        waitUntil(
            [&] {
                const std::string out = readText(m_outFile);
                if (out.find('\n') == std::string::npos)
                    return false;
                line = out.substr(0, out.find('\n'));
                return true;
            },
            seconds);
        return line;
    }

    std::chrono::steady_clock::time_point started;
    int status = -1;

  private:
    std::filesystem::path m_outFile;
    pid_t m_pid = -1;
    bool m_ended = false;
};

}  // namespace wf::bench
