#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "../platform/write_zip.h"
#include "cloud/cloud_server.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/app_facts.h"
#include "platform/curl_http_client.h"
#include "platform/libzip_reader.h"
#include "platform/sqlite_preferences.h"
#include "platform/stb_image_decoder.h"
#include "platform/thread_pool_picture_loader.h"
#include "services/app_services.h"

namespace wf {
class UIIconsMenu;
class UIMenuIcon;
class UIPopup;
class GameObject;
}  // namespace wf

namespace wf::test {

// Desktop facts with an identifier the test chooses; opened URLs are kept.
class TestAppFacts final : public AppFacts {
  public:
    std::string id = "org.wrenfold.readers";
    int sleep = 30;
    std::vector<std::string> opened;
    ScreenSize screen{1920, 1080};

    std::string identifier() const override { return id; }
    std::string productName() const override { return "Wrenfold"; }
    std::string versionText() const override { return "1.0"; }
    AppPlatform platform() const override { return AppPlatform::LinuxPlayer; }
    ScreenSize screenSize() const override { return screen; }
    int sleepTimeout() const override { return sleep; }
    void setSleepTimeout(int timeout) override { sleep = timeout; }
    void openUrl(const std::string& url) override { opened.push_back(url); }
    std::string escapeUrl(const std::string& text) const override;
};

struct FixtureReader {
    std::string id;
    std::string cover;
    std::string version = "1";
};

// A catalogue text with the sample site links.
std::string catalogueText(const std::string& version, const std::vector<FixtureReader>& readers);
// A PNG of one colour.
std::string pngBytes(int width, int height, uint8_t r, uint8_t g, uint8_t b);

// A home screen on a real engine with a manual clock, real SQLite preferences, real curl and, when
// started, the cloud stand-in in-process on a port of its own serving `bucketDir`.
class HomeTest : public ::testing::Test {
  protected:
    HomeTest();
    ~HomeTest() override;

    // The built-in catalogue and covers (covers c1.png and c2.png) the app ships with.
    void writeBuiltIn(const std::string& version, const std::vector<FixtureReader>& readers);
    // The bucket's catalogue and covers.
    void writeBucket(const std::string& version, const std::vector<FixtureReader>& readers);
    void startCloud(std::vector<FaultRule> faults = {});
    std::string cloudUrl(const std::string& path) const;
    // Requests the stand-in answered whose line contains `fragment`.
    size_t requestsMatching(const std::string& fragment) const;

    // Builds the scene; `tweak` may change the settings and the services first.
    void build(const std::function<void(AppConfig&, AppServices&)>& tweak = nullptr);
    void frames(int n, double dt = 0.05);
    // Frames of 0.05 s until `done` holds; fails the test after 20 s of wall time.
    bool runUntil(const std::function<bool()>& done, const char* what);
    // Waits (with a guard) until the picture loader has finished every cover asked for, then
    // runs one frame, at whose start they are handed to the cells.
    void handOverCovers(double dt = 0.05);
    // Start-up has reached the grid: a level is shown.
    bool gridShown() const;
    GameObject* find(const std::string& path) const;
    UIMenuIcon* cell(int i) const;
    GameObject* gridContent() const;
    // The grown-ups' question of the scene's settings panel: answers it (a wrong answer when not
    // `correctly`) on its keypad and runs the frames until the panel has closed or asked anew.
    void answerGrownUpsQuestion(bool correctly = true);
    bool grownUpsQuestionShown() const;
    std::filesystem::path data(const std::string& rel) const { return dataRoot / rel; }

    test::TempDir temp;
    const std::filesystem::path root = temp.path();
    std::filesystem::path dataRoot;
    std::filesystem::path assetsRoot;
    std::filesystem::path bucketDir;
    std::filesystem::path picturesDir;
    ScopedMemoryLog log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The clock frame budgets read; null: the manual clock above, which never spends one.
    std::shared_ptr<Clock> budgetClock;
    std::unique_ptr<SqlitePreferences> prefs;
    TestAppFacts facts;
    StbImageDecoder decoder;
    ThreadPoolPictureLoader pictureLoader{decoder};
    std::shared_ptr<CurlHttpClient> http = std::make_shared<CurlHttpClient>();
    std::unique_ptr<CloudServer> cloud;
    std::unique_ptr<LibzipReader> zip = std::make_unique<LibzipReader>();
    // What build() hands the screen; remade by every build, after the engine of the last one went.
    AppConfig config;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<Engine> engine;
    UIIconsMenu* menu = nullptr;
    UIPopup* popup = nullptr;
    // Whether build() gives the screen the HTTP client (off: every request fails at once).
    bool withNetwork = true;
};

}  // namespace wf::test
