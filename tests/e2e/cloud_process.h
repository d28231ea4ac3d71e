#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "child_process.h"

namespace wf::test {

// wrenfold-cloud as a child process; its first line on standard output is the URL it listens on.
class CloudProcess {
  public:
    CloudProcess(const std::filesystem::path& outFile, std::vector<std::string> args,
                 std::string program = WF_BINARY_DIR "/tools/cloud/wrenfold-cloud")
        : m_process(outFile, withProgram(std::move(program), std::move(args))),
          // Guarded: a stand-in that never says where it listens fails the test after 20 s.
          m_url(m_process.firstLine(20)) {}

    const std::string& url() const { return m_url; }

  private:
    static std::vector<std::string> withProgram(std::string program, std::vector<std::string> args) {
        args.insert(args.begin(), std::move(program));
        return args;
    }

    ChildProcess m_process;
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
