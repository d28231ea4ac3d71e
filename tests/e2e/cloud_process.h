#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../platform/temp_dir.h"

extern char** environ;

namespace wf::test {

// wrenfold-cloud as a child process; its first line on standard output is the URL it listens on.
class CloudProcess {
  public:
    CloudProcess(const std::filesystem::path& outFile, std::vector<std::string> args,
                 std::string program = WF_BINARY_DIR "/tools/cloud/wrenfold-cloud") {
        args.insert(args.begin(), std::move(program));
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Guarded: a stand-in that never says where it listens fails the test after 20 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_pid > 0 && m_url.empty() && std::chrono::steady_clock::now() < deadline) {
            const std::string out = readFile(outFile);
            if (out.find('\n') != std::string::npos)
                m_url = out.substr(0, out.find('\n'));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~CloudProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    CloudProcess(const CloudProcess&) = delete;
    CloudProcess& operator=(const CloudProcess&) = delete;

    const std::string& url() const { return m_url; }

  private:
    pid_t m_pid = -1;
    std::string m_url;
};

// The deployment settings with every service address moved to the stand-in.
inline std::string settingsFor(const std::string& cloudUrl) {
    std::string text = readFile(WF_SOURCE_DIR "/config/wrenfold.json");
    const std::string deployed = "http://127.0.0.1:8640";
    for (size_t at = text.find(deployed); at != std::string::npos;
         at = text.find(deployed, at + cloudUrl.size()))
        text.replace(at, deployed.size(), cloudUrl);
    return text;
}

}  // namespace wf::test
