// `make package`: the two Debian packages made from the build tree, read back with dpkg-deb.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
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

// Both packages, made once per run of this suite (cpack takes a while).
class DebianPackages : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        const ProgramRun made = runExecutable(
            WF_CPACK_COMMAND, "--config " WF_BINARY_DIR "/CPackConfig.cmake -B " + (*s_dir / "out").string(),
            240);
        s_madeOutput = made.output;
        for (const auto& entry : fs::directory_iterator(*s_dir / "out"))
            if (entry.path().extension() == ".deb")
                s_debs[controlField(entry.path(), "Package")] = entry.path();
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
        s_debs.clear();
    }
    void SetUp() override {
        ASSERT_TRUE(s_debs.contains("wrenfold\n") && s_debs.contains("wrenfold-content-tools\n"))
            << s_madeOutput;
    }
    static fs::path app() { return s_debs["wrenfold\n"]; }
    static fs::path tools() { return s_debs["wrenfold-content-tools\n"]; }

    static inline TempDir* s_dir = nullptr;
    static inline std::map<std::string, fs::path> s_debs;
    static inline std::string s_madeOutput;
};

TEST_F(DebianPackages, AppAndContentToolsHoldExactlyWhatTheyInstall) {
    // The program, every file the build made for it, the launcher entry, metadata and icons, the
    // machine's settings file, the man page and the package's own documents, and nothing else of
    // the build tree (no covers of the sample library, no bucket, no stamps).
    std::set<std::string> expected = {"usr/bin/wrenfold",
                                      "usr/" WF_MODULE_DIR "/wrenfold-webkit.so",
                                      "usr/" WF_MODULE_DIR "/wrenfold-http.so",
                                      "usr/share/wrenfold/config/wrenfold.json",
                                      "etc/wrenfold/wrenfold.json",
                                      "usr/share/man/man1/wrenfold.1.gz",
                                      "usr/share/doc/wrenfold/copyright",
                                      "usr/share/doc/wrenfold/changelog.gz",
                                      "usr/share/locale/es/LC_MESSAGES/wrenfold.mo",
                                      "usr/share/applications/" WF_DESKTOP_ID ".desktop",
                                      "usr/share/metainfo/" WF_DESKTOP_ID ".metainfo.xml"};
    addTree(expected, WF_BINARY_DIR "/sample/assets", "usr/share/wrenfold/assets");
    addTree(expected, WF_BINARY_DIR "/art/ui", "usr/share/wrenfold/art/ui");
    addTree(expected, WF_BINARY_DIR "/art/icons", "usr/share/icons/hicolor");
    for (const char* file :
         {"usr/share/wrenfold/assets/Manifest.json", "usr/share/wrenfold/assets/Covers.zip",
          "usr/share/icons/hicolor/scalable/apps/" WF_DESKTOP_ID ".svg",
          "usr/share/icons/hicolor/symbolic/apps/" WF_DESKTOP_ID "-symbolic.svg",
          "usr/share/icons/hicolor/48x48/apps/" WF_DESKTOP_ID ".png"})
        EXPECT_TRUE(expected.contains(file)) << file;
    EXPECT_EQ(packageFiles(app()), expected);
    const std::string depends = controlField(app(), "Depends");
    for (const char* needed : {"libgtk-4-1", "libwebkitgtk-6.0-4", "libcurl4", "fonts-sil-andika"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " in " << depends;

    std::set<std::string> toolFiles = {"usr/bin/wrenfold-art",
                                       "usr/bin/wrenfold-bucket",
                                       "usr/bin/wrenfold-cloud",
                                       "usr/share/wrenfold-cloud/cloud-local.json",
                                       "usr/share/doc/wrenfold-content-tools/copyright",
                                       "usr/share/doc/wrenfold-content-tools/changelog.gz"};
    for (const char* program : {"wrenfold-art", "wrenfold-bucket", "wrenfold-cloud"})
        toolFiles.insert("usr/share/man/man1/" + std::string(program) + ".1.gz");
    EXPECT_EQ(packageFiles(tools()), toolFiles);
    EXPECT_EQ(controlField(tools(), "Depends").find("libgtk"), std::string::npos);
}

TEST_F(DebianPackages, LintianFindsNoErrorOrWarning) {
    const ProgramRun lint =
        runExecutable("lintian", "--fail-on error,warning " + app().string() + " " + tools().string(), 240);
    EXPECT_EQ(lint.status, 0) << lint.output;
    std::istringstream lines(lint.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
}

// dpkg into a root of its own (the libraries come from this machine; only the package's files are
// in the root), so the program reads the root's /etc as an installed one reads the machine's.
class FreshRoot {
  public:
    explicit FreshRoot(fs::path root) : m_root(std::move(root)) {
        fs::create_directories(m_root / "var/lib/dpkg/updates");
        fs::create_directories(m_root / "var/lib/dpkg/info");
        std::ofstream(m_root / "var/lib/dpkg/status");
    }
    ProgramRun install(const fs::path& deb) const {
        // Its dependencies are on this machine, not in the root's package list.
        return runExecutable((geteuid() == 0 ? "dpkg" : "fakeroot dpkg"),
                             "--root=" + m_root.string() + " --force-depends -i " + deb.string(), 120);
    }
    const fs::path& path() const { return m_root; }

  private:
    fs::path m_root;
};

TEST_F(DebianPackages, TheMachinesSettingsFileSetsTheInstalledAppAndSurvivesAnUpgrade) {
    TempDir dir;
    FreshRoot root(dir / "root");
    const ProgramRun installed = root.install(app());
    ASSERT_EQ(installed.status, 0) << installed.output;
    const fs::path machineFile = root.path() / "etc/wrenfold/wrenfold.json";
    ASSERT_TRUE(fs::is_regular_file(machineFile));
    EXPECT_TRUE(readFile(root.path() / "var/lib/dpkg/status").find("/etc/wrenfold/wrenfold.json") !=
                std::string::npos)
        << "not a conffile";

    // The website from the left menu, answered "Yes": what comes next is the way out.
    std::ofstream(dir / "run.txt") << "wait 4.5\n"
                                      "tap Home/leftPanel/logo\n"
                                      "wait 1\n"
                                      "tap Home/Popup/overlay/panel/buttons/ok\n"
                                      "wait 2\n"
                                      "dump-scene "
                                   << (dir / "scene.txt").string() << "\nquit\n";
    const auto run = [&](const std::string& name, const std::string& environment = "") {
        const fs::path log = dir / (name + ".log");
        const ProgramRun ran = runExecutable(environment + (root.path() / "usr/bin/wrenfold").string(),
                                             "--headless --data-dir " + (dir / name).string() + " --log " +
                                                 log.string() + " --script " + (dir / "run.txt").string(),
                                             90);
        EXPECT_EQ(ran.status, 0) << ran.output;
        return readFile(log);
    };
    // As shipped, every member unset: the website opens at once.
    const std::string shipped = run("shipped");
    EXPECT_NE(shipped.find("Settings: " + machineFile.string()), std::string::npos) << shipped;
    EXPECT_NE(shipped.find("openUrl: "), std::string::npos) << shipped;
    // The installed program finds its installed catalogue: under LANGUAGE=es it asks in Spanish.
    const std::string spanish = run("spanish", "env LANGUAGE=es LC_ALL=C.UTF-8 ");
    EXPECT_NE(spanish.find("popup.show(Visitar el sitio web,"), std::string::npos) << spanish;

    std::ofstream(machineFile) << R"({"gateEveryExit": true})";
    const std::string gated = run("gated");
    EXPECT_EQ(gated.find("openUrl: "), std::string::npos) << gated;
    EXPECT_TRUE(std::regex_search(readFile(dir / "scene.txt"), std::regex("gate #[0-9]+ \\[active\\]")))
        << readFile(dir / "scene.txt");

    const ProgramRun upgraded = root.install(app());
    ASSERT_EQ(upgraded.status, 0) << upgraded.output;
    EXPECT_EQ(readFile(machineFile), R"({"gateEveryExit": true})");
}

}  // namespace
}  // namespace wf::test
