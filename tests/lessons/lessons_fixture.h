#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../platform/write_zip.h"
#include "../services/recording_navigator.h"
#include "../viewer/viewer_fixture.h"
#include "catalogue/app_config.h"
#include "cloud/cloud_server.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/curl_http_client.h"
#include "platform/libzip_reader.h"
#include "platform/sqlite_preferences.h"
#include "services/app_services.h"

namespace wf {
class BackgroundWork;
class Button;
class GameObject;
class MainO;
}  // namespace wf

namespace wf::test {

using viewertest::ScriptedWebView;
using viewertest::ScriptedWebViewPlatform;
using viewertest::TestAppFacts;

// The lesson browser's scene on a real engine with a manual clock, real SQLite preferences, curl
// and libzip, the scripted web view, and the cloud stand-in in-process serving `bucketDir`, which
// starts with the sample lesson packages the build makes from content/lessons/.
class LessonsTest : public ::testing::Test {
  public:
    LessonsTest();
    ~LessonsTest() override;

    // startScreen(), then frames until the start has finished what earlier runs left.
    void build();
    // A fresh engine and lesson screen, and the screen's first frame.
    void startScreen();
    void frames(int n);
    // Frames until `done` holds; fails the test after 20 s of wall time.
    bool runUntil(const std::function<bool()>& done, const char* what);
    // Types `url` into the panel's field and confirms, as a person would, then waits for the
    // routine's last log line ("Files List" or an error) and its end.
    void download(const std::string& url);
    // Removes the package as the page list's Remove does, and waits until its files have gone.
    void removePackage(const std::string& lessonId);
    // Waits until the removal of `lessonId` under way has ended.
    bool removalEnded(const std::string& lessonId);
    // Types `url` into the panel and confirms, without waiting for anything.
    void startDownload(const std::string& url);
    // The body of the popup that is up; "<no popup>" without one.
    std::string popupBody() const;
    // Presses the popup's OK and waits until it has gone.
    void closePopup();
    // Log lines that end a download routine, of every kind.
    size_t downloadEndings() const;
    std::string lessonUrl(const std::string& file) const {
        return cloud->baseUrl() + "/Rivadiv/lessons/" + file;
    }

    GameObject* find(const std::string& path) const;
    bool shown(const std::string& path) const;
    void tap(const std::string& path);
    // Labels of the active children of a list container, in order.
    std::vector<std::string> labels(const std::string& containerPath) const;
    std::string title() const;
    ScriptedWebView* view() { return webViews.live.empty() ? nullptr : webViews.live.back(); }
    std::filesystem::path data(const std::string& rel) const { return dataRoot / rel; }

    test::TempDir temp;
    const std::filesystem::path root = temp.path();
    std::filesystem::path dataRoot;
    std::filesystem::path bucketDir;
    ScopedMemoryLog log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // What frame budgets are measured on; null: `clock`, which stands still inside a frame, so
    // spread work then runs in one frame. Set before build().
    std::shared_ptr<Clock> budgetClock;
    // Where work off the frame runs, polled at each frame's start; null: at once, in the frame.
    // Set before build().
    BackgroundWork* backgroundWork = nullptr;
    std::unique_ptr<SqlitePreferences> prefs;
    TestAppFacts facts;
    ScriptedWebViewPlatform webViews;
    std::unique_ptr<CurlHttpClient> http = std::make_unique<CurlHttpClient>();
    LibzipReader zip;
    std::unique_ptr<CloudServer> cloud;
    AppConfig config;
    RecordingNavigator navigator;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<Engine> engine;
    MainO* lessons = nullptr;
};

}  // namespace wf::test
