// `make package`: the two Debian packages made from the build tree, read back with dpkg-deb.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

// The files (not folders) a package holds, as "usr/..." paths.
std::set<std::string> packageFiles(const fs::path& deb) {
    const ProgramRun listing = runExecutable("dpkg-deb", "--contents " + deb.string());
    EXPECT_EQ(listing.status, 0) << listing.output;
    std::set<std::string> files;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == 'd')
            continue;
        const size_t at = line.find(" ./");
        if (at != std::string::npos)
            files.insert(line.substr(at + 3));
    }
    return files;
}

std::string controlField(const fs::path& deb, const std::string& field) {
    return runExecutable("dpkg-deb", "--field " + deb.string() + " " + field).output;
}

// Every file under `folder` of the build tree, as it lands under `installedAs`.
void addTree(std::set<std::string>& into, const fs::path& folder, const std::string& installedAs) {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            into.insert(installedAs + "/" + entry.path().lexically_relative(folder).string());
}

TEST(DebianPackages, AppAndContentToolsHoldExactlyWhatTheyInstall) {
    TempDir dir;
    const ProgramRun made = runExecutable(
        WF_CPACK_COMMAND, "--config " WF_BINARY_DIR "/CPackConfig.cmake -B " + (dir / "out").string(), 240);
    ASSERT_EQ(made.status, 0) << made.output;
    std::map<std::string, fs::path> debs;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        if (entry.path().extension() == ".deb")
            debs[controlField(entry.path(), "Package")] = entry.path();
    ASSERT_TRUE(debs.contains("wrenfold\n") && debs.contains("wrenfold-content-tools\n")) << made.output;
    const fs::path app = debs["wrenfold\n"];
    const fs::path tools = debs["wrenfold-content-tools\n"];

    // The program, every file the build made for it, the launcher entry, metadata and icons, and
    // nothing else of the build tree (no covers of the sample library, no bucket, no stamps).
    std::set<std::string> expected = {"usr/bin/wrenfold", "usr/share/wrenfold/config/wrenfold.json",
                                      "usr/share/applications/" WF_DESKTOP_ID ".desktop",
                                      "usr/share/metainfo/" WF_DESKTOP_ID ".metainfo.xml"};
    addTree(expected, WF_BINARY_DIR "/sample/assets", "usr/share/wrenfold/assets");
    addTree(expected, WF_BINARY_DIR "/art/ui", "usr/share/wrenfold/art/ui");
    addTree(expected, WF_BINARY_DIR "/art/icons", "usr/share/icons/hicolor");
    for (const char* file :
         {"usr/share/wrenfold/assets/Manifest.json", "usr/share/wrenfold/assets/Covers.zip",
          "usr/share/icons/hicolor/scalable/apps/" WF_DESKTOP_ID ".svg",
          "usr/share/icons/hicolor/48x48/apps/" WF_DESKTOP_ID ".png"})
        EXPECT_TRUE(expected.contains(file)) << file;
    EXPECT_EQ(packageFiles(app), expected);
    const std::string depends = controlField(app, "Depends");
    for (const char* needed : {"libgtk-4-1", "libwebkitgtk-6.0-4", "libcurl4", "fonts-sil-andika"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " in " << depends;

    EXPECT_EQ(packageFiles(tools),
              (std::set<std::string>{"usr/bin/wrenfold-art", "usr/bin/wrenfold-bucket",
                                     "usr/bin/wrenfold-cloud", "usr/share/wrenfold-cloud/cloud-local.json"}));
    EXPECT_EQ(controlField(tools, "Depends").find("libgtk"), std::string::npos);
}

}  // namespace
}  // namespace wf::test
