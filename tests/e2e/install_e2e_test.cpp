// The installed programs: `cmake --install` into a fresh prefix, then the app from there, headless,
// to the grid against the installed stand-in, reading nothing from the build tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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
    for (const char* file :
         {"bin/wrenfold", "bin/wrenfold-cloud", "bin/wrenfold-bucket", "bin/wrenfold-art",
          "share/wrenfold/config/wrenfold.json", "share/wrenfold/assets/Manifest.json",
          "share/wrenfold/assets/Covers.zip", "share/wrenfold/assets/images/close.png",
          "share/wrenfold/art/ui/logo.png", "share/wrenfold-cloud/cloud-local.json",
          "etc/wrenfold/wrenfold.json", "share/man/man1/wrenfold.1.gz", WF_MODULE_DIR "/wrenfold-http.so"})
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
    // Its catalogue refresh went through the installed HTTP module.
    EXPECT_NE(logged.find("HTTP: loaded " + (prefix / WF_MODULE_DIR / "wrenfold-http.so").string() + "\n"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("[warning]"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("[error]"), std::string::npos) << logged;
    EXPECT_TRUE(fs::is_regular_file(dir / "data/Covers/files.txt"));
}

// What the program's start loads, as the dynamic loader lists it without running the program: the
// libraries of the HTTP client and of the web view come in their modules, when first used.
TEST(Programs, TheAppsStartLoadsNeitherTheHttpNorTheWebLibraries) {
    const ProgramRun listed = runExecutable("env", "LD_TRACE_LOADED_OBJECTS=1 " WF_BINARY_DIR "/wrenfold");
    ASSERT_EQ(listed.status, 0) << listed.output;
    ASSERT_NE(listed.output.find("libgtk-4.so"), std::string::npos) << listed.output;
    for (const char* library :
         {"libcurl", "libssl", "libgssapi_krb5", "libldap", "libnghttp2", "libwebkitgtk"})
        EXPECT_EQ(listed.output.find(library), std::string::npos) << library << " in\n" << listed.output;
}

const char* const PROGRAMS[] = {"wrenfold", "tools/cloud/wrenfold-cloud", "tools/bucket/wrenfold-bucket",
                                "tools/art/wrenfold-art"};

TEST(Programs, EachTellsItsVersionAndHelpAndEndsAUsageErrorWithStatus2) {
    for (const char* program : PROGRAMS) {
        const std::string path = std::string(WF_BINARY_DIR "/") + program;
        const ProgramRun version = runExecutable(path, "--version");
        EXPECT_EQ(version.status, 0) << program << "\n" << version.output;
        EXPECT_EQ(version.output, fs::path(program).filename().string() + " " WF_VERSION_TEXT "\n")
            << program;
        const ProgramRun help = runExecutable(path, "--help");
        EXPECT_EQ(help.status, 0) << program << "\n" << help.output;
        EXPECT_NE(help.output.find("Usage: " + fs::path(program).filename().string()), std::string::npos)
            << help.output;
        const ProgramRun unknown = runExecutable(path, "--no-such-option");
        EXPECT_EQ(unknown.status, 2) << program << "\n" << unknown.output;
    }
}

TEST(Programs, TheAppsHelpKeepsTheTestingOptionsApartAndNamesTheDataFolder) {
    const ProgramRun help = runExecutable(WF_BINARY_DIR "/wrenfold", "--help");
    const size_t testing = help.output.find("\nTesting:\n");
    ASSERT_NE(testing, std::string::npos) << help.output;
    for (const char* option : {"--script", "--crash-at-log", "--platform"})
        EXPECT_GT(help.output.find(option), testing) << option;
    for (const char* option : {"--config", "--data-dir", "--headless", "--scene"})
        EXPECT_LT(help.output.find(option), testing) << option;
    EXPECT_NE(help.output.find("default: $XDG_DATA_HOME/wrenfold, or ~/.local/share/wrenfold"),
              std::string::npos)
        << help.output;
}

// The committed man pages are what scripts/man-pages.sh writes from the programs as built now; the
// date line and help2man's own comment are left out, as they change without the text changing.
TEST(Programs, ManPagesSayWhatTheProgramsHelpNowSays) {
    TempDir dir;
    const ProgramRun made =
        runExecutable(WF_SOURCE_DIR "/scripts/man-pages.sh", WF_BINARY_DIR " " + dir.path().string());
    ASSERT_EQ(made.status, 0) << made.output;
    const auto body = [](const fs::path& page) {
        std::istringstream lines(readFile(page));
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with(".TH ") && !line.starts_with(".\\\""))
                kept += line + "\n";
        return kept;
    };
    for (const char* program : PROGRAMS) {
        const std::string page = fs::path(program).filename().string() + ".1";
        const std::string fresh = body(dir / page);
        ASSERT_FALSE(fresh.empty()) << page;
        EXPECT_EQ(body(fs::path(WF_SOURCE_DIR "/data/man") / page), fresh)
            << page << " is out of date: run scripts/man-pages.sh build/default data/man";
    }
}

}  // namespace
}  // namespace wf::test
