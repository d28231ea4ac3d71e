#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace wf::test {

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs the built program with its arguments under a hard time limit, so a hang fails instead of
// blocking the suite; standard output and errors are collected together.
inline ProgramRun runProgram(const std::string& args, int timeoutSeconds = 60) {
    const std::string command =
        "timeout " + std::to_string(timeoutSeconds) + " " WF_BINARY_DIR "/wrenfold " + args + " 2>&1";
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

}  // namespace wf::test
