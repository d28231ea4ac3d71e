/*
 * Checks how several settings files add up to one AppConfig. settingsLayers names the files for a
 * program folder and an optional flag file, and loadSettingsLayers reads them in that order, later
 * values replacing earlier ones. The fixture lays out an installed program in a temporary folder
 * and points XDG_CONFIG_HOME there, so the settings of whoever runs the tests play no part.
 */
#include "shell/app/settings_layers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "../platform/temp_dir.h"
#include "engine/log.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

// The folders are made first because a stream does not create them. The stream is a temporary, so
// the file is written out and closed when the statement ends.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A program installed under PREFIX, with its shipped defaults, and the user's settings folder
// pointed into the test's own folder.
class SettingsLayersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* was = std::getenv("XDG_CONFIG_HOME");
        // Copied into a string, as the pointer from getenv may not outlive the setenv below. The
        // optional keeps "not set" apart from "set but empty", so TearDown can restore either.
        m_oldXdg = was ? std::optional<std::string>(was) : std::nullopt;
        setenv("XDG_CONFIG_HOME", (m_dir / "xdg").c_str(), 1);
        write(m_prefix / "share/wrenfold/config/wrenfold.json",
              R"({"apiURL": "http://shipped", "supportEmail": "shipped@x", "gateEveryExit": false})");
    }
    void TearDown() override {
        if (m_oldXdg)
            setenv("XDG_CONFIG_HOME", m_oldXdg->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // Must stay above the paths, which are built from it in the order of declaration.
    test::TempDir m_dir;
    const fs::path m_prefix = m_dir / "opt";
    const fs::path m_systemFile = m_prefix / "etc/wrenfold/wrenfold.json";
    const fs::path m_userFile = m_dir / "xdg/wrenfold/wrenfold.json";
    std::optional<std::string> m_oldXdg;
};

TEST_F(SettingsLayersTest, EachLaterFileOverridesOnlyTheMembersItNames) {
    // Three files give supportEmail and the last of them, the user's, wins. gateEveryExit and
    // unpackMaxRatio come from the machine's file, as no later one names them, and globalBucketURL
    // keeps its default.
    write(m_systemFile, R"({"gateEveryExit": true, "supportEmail": "school@x", "unpackMaxRatio": 7})");
    write(m_userFile, R"({"supportEmail": "home@x"})");
    write(m_dir / "flag.json", R"({"apiURL": "http://flag"})");
    ScopedMemoryLog log;
    const Result<AppConfig> config =
        loadSettingsLayers(settingsLayers(m_prefix / "bin", m_dir / "flag.json"));
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->apiURL, "http://flag");
    EXPECT_EQ(config->supportEmail, "home@x");
    EXPECT_TRUE(config->gateEveryExit);
    EXPECT_EQ(config->unpackMaxRatio, 7);
    EXPECT_EQ(config->globalBucketURL, AppConfig().globalBucketURL);
    // Read in this order, and said so.
    const std::string text = log->text();
    const size_t shipped =
        text.find("Settings: " + (m_prefix / "share/wrenfold/config/wrenfold.json").string());
    const size_t system = text.find("Settings: " + m_systemFile.string());
    const size_t user = text.find("Settings: " + m_userFile.string());
    const size_t flag = text.find("Settings: " + (m_dir / "flag.json").string());
    // Checking only the last position is enough: npos is the largest size_t, so the chain of
    // comparisons below fails if one of the other three lines is missing.
    ASSERT_NE(flag, std::string::npos) << text;
    EXPECT_TRUE(shipped < system && system < user && user < flag) << text;
}

TEST_F(SettingsLayersTest, AbsentOptionalFilesAreSkippedButBrokenOnesAndAMissingFlagFileFail) {
    ScopedMemoryLog log;
    const Result<AppConfig> shippedOnly = loadSettingsLayers(settingsLayers(m_prefix / "bin", {}));
    ASSERT_TRUE(shippedOnly) << shippedOnly.error();
    EXPECT_EQ(shippedOnly->apiURL, "http://shipped");
    EXPECT_FALSE(log->contains("Settings: " + m_systemFile.string())) << log->text();

    // Unlike the machine's and the user's files, a file named by the flag has to exist.
    const Result<AppConfig> noFlagFile =
        loadSettingsLayers(settingsLayers(m_prefix / "bin", m_dir / "absent.json"));
    ASSERT_FALSE(noFlagFile);
    EXPECT_NE(noFlagFile.error().find("absent.json"), std::string::npos) << noFlagFile.error();

    // A string where a boolean belongs. The error must name both the file and the member.
    write(m_systemFile, R"({"gateEveryExit": "yes"})");
    const Result<AppConfig> broken = loadSettingsLayers(settingsLayers(m_prefix / "bin", {}));
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find(m_systemFile.string()), std::string::npos) << broken.error();
    EXPECT_NE(broken.error().find("gateEveryExit"), std::string::npos) << broken.error();
}

TEST(SettingsLayers, TheMachinesFileFollowsTheInstallPrefix) {
    test::TempDir dir;
    // The shipped defaults under share/ mark a prefix as installed; an empty object is enough for
    // that.
    write(dir / "root/usr/share/wrenfold/config/wrenfold.json", "{}");
    write(dir / "opt/share/wrenfold/config/wrenfold.json", "{}");
    // The prefix /usr keeps its settings in /etc; any other prefix in its own etc/; a build tree,
    // with nothing installed beside it, reads none.
    EXPECT_EQ(systemConfigFile(dir / "root/usr/bin"), dir / "root/etc/wrenfold/wrenfold.json");
    EXPECT_EQ(systemConfigFile(dir / "opt/bin"), dir / "opt/etc/wrenfold/wrenfold.json");
    EXPECT_EQ(systemConfigFile(dir / "build"), fs::path());
}

}  // namespace
}  // namespace wf
