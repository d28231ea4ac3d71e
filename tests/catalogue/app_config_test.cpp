#include "catalogue/app_config.h"

#include <gtest/gtest.h>

#include "engine/log.h"

namespace wf {
namespace {

TEST(AppConfig, AbsentSettingsKeepTheirDefaults) {
    auto config = AppConfig::fromJsonText(R"({"apiURL": "https://stg-api.example"})");
    ASSERT_TRUE(config) << config.error();
    AppConfig defaults;
    EXPECT_EQ(config->apiURL, "https://stg-api.example");
    EXPECT_EQ(config->globalBucketURL, defaults.globalBucketURL);
    EXPECT_EQ(config->chinaBucketURL, defaults.chinaBucketURL);
    EXPECT_EQ(config->bucketURLEndpoint, defaults.bucketURLEndpoint);
    EXPECT_EQ(config->bucketURLStagingEndpoint, defaults.bucketURLStagingEndpoint);
    EXPECT_EQ(config->applicationId, defaults.applicationId);

    auto empty = AppConfig::fromJsonText("{}");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(toJsonText(*empty), toJsonText(defaults));
}

TEST(AppConfig, EverySettingIsReadAndWrittenUnderItsName) {
    const std::string text =
        R"({"apiURL":"a","globalBucketURL":"b","chinaBucketURL":"c","bucketURLEndpoint":"d",)"
        R"("bucketURLStagingEndpoint":"e","applicationId":"f.cn"})";
    auto config = AppConfig::fromJsonText(text);
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->chinaBucketURL, "c");
    EXPECT_EQ(config->applicationId, "f.cn");
    // What is written holds every member given, under its own name, and reads back the same.
    const Json given = Json::parse(text);
    const Json written = Json::parse(toJsonText(*config));
    for (const auto& [name, value] : given.items())
        EXPECT_EQ(written.at(name), value) << name;
    auto again = AppConfig::fromJsonText(toJsonText(*config));
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(toJsonText(*again), toJsonText(*config));
}

TEST(AppConfig, AWrongTypeFailsWithoutShowingAnyValue) {
    ScopedMemoryLog log;
    auto config =
        AppConfig::fromJsonText(R"({"apiURL": "https://user:hunter2@api.example", "applicationId": 5})");
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error(), "member 'applicationId' should be a string but is a whole number");
    EXPECT_EQ(log->text().find("hunter2"), std::string::npos);
}

// A bound of nothing would leave a wait or a download without an end: the file fails, naming the
// setting, while the smallest value that still bounds loads.
TEST(AppConfig, ABoundSetToNothingFailsTheFile) {
    struct Case {
        const char* name;
        int least;
    };
    for (const Case& c : {Case{"connectTimeoutSeconds", 1}, Case{"lowSpeedLimitBytesPerSecond", 1},
                          Case{"lowSpeedTimeSeconds", 1}, Case{"unpackSpareMegabytes", 0},
                          Case{"unpackMaxRatio", 1}, Case{"partialDownloadDays", 0},
                          Case{"lessonPackageMaxMegabytes", 1}, Case{"coverCacheMegabytes", 0}}) {
        SCOPED_TRACE(c.name);
        const auto with = [&c](int value) {
            return AppConfig::fromJsonText("{\"" + std::string(c.name) + "\": " + std::to_string(value) +
                                           "}");
        };
        for (const int below : {c.least - 1, -2147483647}) {
            auto refused = with(below);
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.error(), "member '" + std::string(c.name) + "' should be at least " +
                                           std::to_string(c.least) + " but is " + std::to_string(below));
        }
        auto least = with(c.least);
        EXPECT_TRUE(least) << least.error();
    }
}

TEST(AppConfig, UnknownSettingsAreIgnoredWithAWarning) {
    ScopedMemoryLog log;
    auto config = AppConfig::fromJsonText(R"({"apiUrl": "x", "apiURL": "y"})");
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->apiURL, "y");
    EXPECT_TRUE(log->contains("AppConfig: unknown setting \"apiUrl\" ignored")) << log->text();
    EXPECT_EQ(log->text().find("\"x\""), std::string::npos);
}

TEST(AppConfig, TheCommittedSettingsFileLoads) {
    ScopedMemoryLog log;
    auto config = AppConfig::load(WF_SOURCE_DIR "/config/wrenfold.json");
    ASSERT_TRUE(config) << config.error();
    EXPECT_FALSE(log->contains("unknown setting")) << log->text();
    // Local defaults: every service the app talks to is on this machine.
    for (const std::string& address :
         {config->apiURL, config->apiStagingURL, config->globalBucketURL, config->chinaBucketURL,
          config->bucketURLEndpoint, config->bucketURLStagingEndpoint, config->appInfoURL,
          config->analyticsEndpoint}) {
        EXPECT_TRUE(address.starts_with("http://127.0.0.1:")) << address;
    }
    EXPECT_EQ(config->applicationId.find(".cn"), std::string::npos);
    EXPECT_EQ(config->apiURL.find("stg-"), std::string::npos);
}

TEST(AppConfig, FilesThatCannotBeUsedNameTheFile) {
    auto missing = AppConfig::load("/nonexistent/wrenfold.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "settings file /nonexistent/wrenfold.json cannot be read");

    auto folder = AppConfig::load(WF_SOURCE_DIR "/config");
    ASSERT_FALSE(folder);
    EXPECT_TRUE(folder.error().starts_with("settings file ")) << folder.error();
}

}  // namespace
}  // namespace wf
