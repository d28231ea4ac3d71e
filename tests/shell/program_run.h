#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace wf::test {

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs a program with its arguments under a hard time limit, so a hang fails instead of blocking
// the suite; standard output and errors are collected together.
inline ProgramRun runExecutable(const std::string& program, const std::string& args,
                                int timeoutSeconds = 60) {
    const std::string command =
        "timeout " + std::to_string(timeoutSeconds) + " " + program + " " + args + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe))
        run.output.append(buf.data(), n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// "WxH" of a PNG file, read from its header.
inline std::string pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    auto be = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    return std::to_string(be(16)) + "x" + std::to_string(be(20));
}

// The line of the first grid cell's status badge in a scene dump (dump-scene).
inline std::string firstBadgeLine(const std::string& dump) {
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);)
        if (line.find("badge #") != std::string::npos)
            return line;
    return {};
}

// The program of the build tree.
inline ProgramRun runProgram(const std::string& args, int timeoutSeconds = 60) {
    return runExecutable(WF_BINARY_DIR "/wrenfold", args, timeoutSeconds);
}

}  // namespace wf::test
