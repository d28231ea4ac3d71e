// The installed programs: `cmake --install` into a fresh prefix, then the app from there, headless,
// to the grid against the installed stand-in, reading nothing from the build tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

TEST(InstalledProgram, RunsToTheGridOnItsInstalledDataWithAQuietLog) {
    TempDir dir;
    const fs::path prefix = dir / "prefix";
    const ProgramRun install =
        runExecutable(WF_CMAKE_COMMAND, "--install " WF_BINARY_DIR " --prefix " + prefix.string(), 120);
    ASSERT_EQ(install.status, 0) << install.output;
    for (const char* file : {"bin/wrenfold", "bin/wrenfold-cloud", "bin/wrenfold-bucket", "bin/wrenfold-art",
                             "share/wrenfold/config/wrenfold.json", "share/wrenfold/assets/Manifest.json",
                             "share/wrenfold/assets/Covers.zip", "share/wrenfold/assets/images/close.png",
                             "share/wrenfold/art/ui/logo.png", "share/wrenfold-cloud/cloud-local.json"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

    CloudProcess cloud(dir / "cloud.out",
                       {"--settings", (prefix / "share/wrenfold-cloud/cloud-local.json").string(), "--port",
                        "0", "--bucket", WF_BINARY_DIR "/sample/bucket/Rivadiv"},
                       (prefix / "bin/wrenfold-cloud").string());
    ASSERT_FALSE(cloud.url().empty()) << "the installed stand-in did not start";
    std::ofstream(dir / "wrenfold.json") << settingsFor(cloud.url());
    std::ofstream(dir / "run.txt") << "wait-log \"showMenuItems: Level 1\" 30\nwait 1\nquit\n";

    // No --assets: the program finds what the install put beside it.
    const fs::path log = dir / "app.log";
    const ProgramRun run = runExecutable((prefix / "bin/wrenfold").string(),
                                         "--headless --config " + (dir / "wrenfold.json").string() +
                                             " --data-dir " + (dir / "data").string() + " --log " +
                                             log.string() + " --script " + (dir / "run.txt").string(),
                                         90);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string logged = readFile(log);
    EXPECT_NE(logged.find("Assets: " + (prefix / "share/wrenfold/assets").string() + "\n"), std::string::npos)
        << logged;
    // A start with everything in place says nothing is missing: no plain shapes for pictures.
    EXPECT_EQ(logged.find("[warning]"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("[error]"), std::string::npos) << logged;
    EXPECT_TRUE(fs::is_regular_file(dir / "data/Covers/files.txt"));
}

TEST(Programs, EachTellsItsVersion) {
    for (const char* program : {"wrenfold", "tools/cloud/wrenfold-cloud", "tools/bucket/wrenfold-bucket",
                                "tools/art/wrenfold-art"}) {
        const ProgramRun run = runExecutable(std::string(WF_BINARY_DIR "/") + program, "--version");
        EXPECT_EQ(run.status, 0) << program << "\n" << run.output;
        EXPECT_EQ(run.output, fs::path(program).filename().string() + " " WF_VERSION_TEXT "\n") << program;
    }
}

}  // namespace
}  // namespace wf::test
