/*
 * Sets up a complete home screen for tests on real SQLite, curl, zip and PNG code, with its files
 * under one temporary directory. The catalogue and PNG helpers feed the two write methods, which
 * fill the built-in assets and the cloud's bucket. startCloud() has to come before build(),
 * because build() copies the server's address into the config before it makes the scene. From then
 * on frames() moves the manual clock and the engine together, while runUntil() and
 * handOverCovers() wait in real time for work on other threads and run frames around it.
 */
#include "home_fixture.h"

#include <stb_image_write.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "../platform/guarded_wait.h"
#include "engine/game_object.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "platform/json.h"
#include "platform/poll_hooks.h"
#include "scenes/home_scene.h"
#include "settings/ui_settings_panel.h"
#include "widgets/ui_popup.h"

namespace wf::test {

std::string TestAppFacts::escapeUrl(const std::string& text) const {
    return formUrlEncode(text);
}

std::string catalogueText(const std::string& version, const std::vector<FixtureReader>& readers) {
    Json j = {{"version", version},
              {"coverszip", "Covers.zip"},
              {"homeUrl", "https://example.org/home"},
              {"privacyUrl", "https://example.org/privacy"},
              {"termsUrl", "https://example.org/terms"},
              {"queriesEmail", "queries@example.org"},
              {"customerServiceEmail", "care@example.org"},
              {"readers", Json::array()}};
    // With no readers the array made above stays in the text, so the key is present but empty.
    for (const FixtureReader& r : readers)
        j["readers"].push_back({{"id", r.id}, {"cover", r.cover}, {"version", r.version}});
    return j.dump(2);
}

std::string pngBytes(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), {r, g, b, 255});
    std::string out;
    // The lambda has to convert to a plain function pointer, so it captures nothing and reaches
    // `out` through the context argument. The call may come in several pieces, hence append. The
    // last argument is the row stride: 4 bytes a pixel, so 64 for a width of 16.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

HomeTest::HomeTest() {
    dataRoot = root / "data";
    assetsRoot = root / "assets";
    bucketDir = root / "bucket";
    picturesDir = root / "pictures";
    std::filesystem::create_directories(dataRoot);
    std::filesystem::create_directories(assetsRoot);
    std::filesystem::create_directories(bucketDir);
    // Made here and not in build(), so what one build stores is still there for a second build in
    // the same test.
    prefs = std::make_unique<SqlitePreferences>(root / "prefs.sqlite");
    // A few of the screen's pictures; the others are missing on purpose and drawn as shapes.
    writeFile(picturesDir / "badge_download.png", pngBytes(8, 8, 0, 200, 0));
    writeFile(picturesDir / "badge_update.png", pngBytes(8, 8, 200, 200, 0));
    writeFile(picturesDir / "badge_delete.png", pngBytes(8, 8, 200, 0, 0));
    writeFile(picturesDir / "kind_readers.png", pngBytes(4, 4, 1, 1, 1));
    writeFile(picturesDir / "kind_flashcards.png", pngBytes(4, 4, 2, 2, 2));
    writeFile(picturesDir / "kind_songs.png", pngBytes(4, 4, 3, 3, 3));
}

HomeTest::~HomeTest() {
    // The engine goes first because its poll hooks were given a bare pointer to the HTTP client.
    engine.reset();
    // Closes the client's kept-alive connections first, so the server need not wait them out.
    http.reset();
    if (cloud)
        cloud->stop();
}

// These covers are red and blue while writeBucket() makes green and cyan ones under the same
// names, so a cover's colour tells which source it came from.
void HomeTest::writeBuiltIn(const std::string& version, const std::vector<FixtureReader>& readers) {
    writeFile(assetsRoot / "Manifest.json", catalogueText(version, readers));
    writeZip(assetsRoot / "Covers.zip",
             {{"c1.png", pngBytes(16, 20, 255, 0, 0)}, {"c2.png", pngBytes(16, 20, 0, 0, 255)}});
}

void HomeTest::writeBucket(const std::string& version, const std::vector<FixtureReader>& readers) {
    writeFile(bucketDir / "Manifest.json", catalogueText(version, readers));
    writeZip(bucketDir / "Covers.zip",
             {{"c1.png", pngBytes(16, 20, 0, 255, 0)}, {"c2.png", pngBytes(16, 20, 0, 255, 255)}});
}

void HomeTest::startCloud(std::vector<FaultRule> faults) {
    CloudConfig config;
    // Port 0 leaves the choice of a free port to the system, so the address is asked of the
    // running server in cloudUrl() and not fixed here.
    config.port = 0;
    config.bucketDir = bucketDir.string();
    config.faults = std::move(faults);
    cloud = std::make_unique<CloudServer>(config);
    const Result<> started = cloud->start();
    ASSERT_TRUE(started) << started.error();
}

std::string HomeTest::cloudUrl(const std::string& path) const {
    return cloud->baseUrl() + path;
}

// Counts lines, not occurrences: a line holding the fragment twice adds one. startCloud() must
// have run.
size_t HomeTest::requestsMatching(const std::string& fragment) const {
    size_t n = 0;
    for (const std::string& line : cloud->requestLines())
        n += line.find(fragment) != std::string::npos;
    return n;
}

void HomeTest::build(const std::function<void(AppConfig&, AppServices&)>& tweak) {
    engine.reset();
    engine = std::make_unique<Engine>(clock, 42, budgetClock);
    // A fresh config drops whatever the tweak of an earlier build changed. Without a cloud the
    // addresses keep their defaults.
    config = AppConfig();
    if (cloud) {
        config.apiURL = cloudUrl("");
        config.globalBucketURL = cloudUrl("/default/Rivadiv");
        config.chinaBucketURL = cloudUrl("/cn/Rivadiv");
        config.bucketURLEndpoint = cloudUrl("/api/v1/promotion/phonicsblob");
        config.bucketURLStagingEndpoint = cloudUrl("/stg-api/api/v1/promotion/phonicsblob");
        // The version check runs at every start; it goes to the stand-in too, never elsewhere.
        config.appInfoURL = cloudUrl("");
        config.analyticsEndpoint = cloudUrl("/collect");
    }
    services = std::make_unique<AppServices>(config);
    AppServices& s = *services;
    s.dataRoot = dataRoot.string();
    s.assetsRoot = assetsRoot.string();
    s.preferences = *prefs;
    s.appFacts = facts;
    s.imageDecoder = decoder;
    s.pictureLoader = pictureLoader;
    if (withNetwork)
        s.http = *http;
    s.zip = *zip;
    s.pictureFolders = {picturesDir.string()};
    // Runs after the fixture's own settings, so a test can override them, and before the scene is
    // built from them.
    if (tweak)
        tweak(config, s);
    // The fixture's client is polled even for a screen that has no network, as a run's would be.
    attachPollHooks(*engine, http.get());
    menu = buildHomeScene(*engine, s);
    // Both pointers lead into the scene just built. Another build() replaces them, so a test must
    // not hold on to copies across builds.
    popup = menu->parts().popup.get();
}

void HomeTest::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) {
        // The clock moves before the tick, so the engine sees the time at the frame's end: the
        // fourth frame of 0.07 s runs at 0.28 s.
        clock->advance(dt);
        engine->tick(dt);
    }
}

void HomeTest::handOverCovers(double dt) {
    // The decoding runs on real threads that the manual clock does not drive, so this waits in
    // wall time. On a timeout the function returns without running the frame.
    ASSERT_TRUE(pictureLoader.waitUntilIdle(std::chrono::seconds(20))) << "covers still decoding";
    frames(1, dt);
}

bool HomeTest::runUntil(const std::function<bool()>& done, const char* what) {
    const auto result = waitFor(what, done, [&] {
        frames(1);
        // With a request in flight the loop pauses up to 5 ms for curl; otherwise it would spin
        // and push the manual clock far ahead of the network.
        if (http->activeCount() > 0)
            http->waitForActivity(std::chrono::milliseconds(5));
    });
    if (!result)
        ADD_FAILURE() << result.message() << "\n" << log->text();
    return static_cast<bool>(result);
}

bool HomeTest::gridShown() const {
    return menu->shownLevel() != nullptr;
}

GameObject* HomeTest::find(const std::string& path) const {
    return engine->root()->findChild(path);
}

GameObject* HomeTest::gridContent() const {
    return find("Home/iconsPanel/grid/content");
}

bool HomeTest::grownUpsQuestionShown() const {
    GameObject* gate = find("Home/Settings/overlay/panel/pages/gate");
    // Asks for the whole hierarchy because the gate page can be active itself while the overlay
    // above it is hidden.
    return gate && gate->activeInHierarchy();
}

void HomeTest::answerGrownUpsQuestion(bool correctly) {
    auto* panel = dynamic_cast<UISettingsPanel*>(menu->parts().settingsPanel.get());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(grownUpsQuestionShown());
    // The right answer is the first number divided by the second: 12 and 4 give 3, and a
    // deliberately wrong answer is then 4.
    const int answer = panel->adultQn[0] / panel->adultQn[1] + (correctly ? 0 : 1);
    // The answer is pressed as one key named after it, then OK. Every click gets its own frame, so
    // the number is in before OK is handled.
    for (const std::string& key : {std::to_string(answer), std::string("OK")}) {
        engine->queueClick(find("Home/Settings/overlay/panel/pages/gate/keypad/" + key));
        frames(1);
    }
    frames(20);  // the panel's pop-out
}

UIMenuIcon* HomeTest::cell(int i) const {
    GameObject* content = gridContent();
    // Gives null past the last child, so a test can ask for a cell that may not be there yet.
    return i < content->childCount() ? content->child(i)->getComponent<UIMenuIcon>() : nullptr;
}

}  // namespace wf::test
