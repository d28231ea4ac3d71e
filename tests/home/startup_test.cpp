// Start-up: bucket choice, catalogue refresh, covers, and the fall-backs when any of it fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../platform/silent_server.h"
#include "analytics/analytics_manager.h"
#include "catalogue/storage_layout.h"
#include "engine/app_keys.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/hit_test.h"
#include "engine/input/focus_chain.h"
#include "engine/text.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "home_fixture.h"
#include "platform/json.h"
#include "platform/thread_background_work.h"
#include "services/partial_download.h"
#include "widgets/ui_popup.h"

namespace wf::test {
namespace {

using test::SilentServer;
namespace fs = std::filesystem;

const std::vector<FixtureReader> READERS = {
    {"Level 1/Sam Sat", "c1.png"}, {"Level 1/Big Red Hen", "c2.png"}, {"Level 2/Hop Bug", "c1.png"}};

class StartupTest : public HomeTest {
  protected:
    // A device that has run before: a cached catalogue, unpacked covers and their set.
    void seedCache(const std::string& version, const std::string& coversSet) {
        writeFile(data("Manifest.json"), catalogueText(version, READERS));
        writeFile(data("Covers/c1.png"), pngBytes(16, 20, 9, 9, 9));
        writeFile(data("Covers/c2.png"), pngBytes(16, 20, 9, 9, 9));
        writeFile(data("Covers/files.txt"), "c1.png\nc2.png\n");
        ASSERT_TRUE(prefs->setString("Covers", coversSet));
    }
    std::string coversSet() const { return prefs->getString("Covers", "<absent>"); }
    bool popupUp() const { return popup->m_overlay->activeSelf(); }
    FaultRule fault(const std::string& pattern, int status, const std::string& body = "x") {
        FaultRule f;
        f.pattern = pattern;
        f.status = status;
        f.body = body;
        return f;
    }
};

// Answers the dependency check at once and counts what it is asked.
class CountingAnalytics final : public AnalyticsEvents {
  public:
    int checks = 0;
    std::shared_ptr<AnalyticsApp> app = std::make_shared<AnalyticsApp>(AnalyticsApp{"default"});
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        ++checks;
        done(DependencyStatus::Available);
    }
    std::shared_ptr<AnalyticsApp> defaultApp() override { return app; }
    void logEvent(const std::string&, const std::vector<AnalyticsParameter>&) override {}
};

TEST_F(StartupTest, TheAnalyticsServiceStartsWithTheHomeScreen) {
    CountingAnalytics analytics;
    withNetwork = false;
    build([&](AppConfig&, AppServices& s) { s.analytics = analytics; });
    EXPECT_EQ(analytics.checks, 0) << "nothing starts before the first frame";
    frames(2);
    EXPECT_EQ(analytics.checks, 1);
    GameObject* carrier = find("Home/analytics");
    ASSERT_NE(carrier, nullptr);
    AnalyticsManager* manager = carrier->getComponent<AnalyticsManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->app, analytics.app);
}

TEST_F(StartupTest, FirstStartCopiesTheBuiltInCatalogueAndCovers) {
    writeBuiltIn("1", READERS);
    writeBucket("1", READERS);
    startCloud();
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));

    EXPECT_EQ(coversSet(), "1");
    EXPECT_TRUE(std::filesystem::exists(data("Covers/files.txt")));
    EXPECT_EQ(readFile(data("Manifest.json")), catalogueText("1", READERS));
    EXPECT_EQ(requestsMatching("POST /api/v1/promotion/phonicsblob 200"), 1u);
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Manifest.json 200"), 1u);
    // The catalogue's version is the built-in set's, so the covers are not fetched.
    EXPECT_EQ(requestsMatching("Covers.zip"), 0u);
    EXPECT_EQ(menu->shownLevel()->name, "Level 1");
    EXPECT_FALSE(menu->parts().viewBase->activeSelf());
}

TEST_F(StartupTest, TheSplashPlaysBesideTheStartUpAndNeitherWaitsForTheOther) {
    writeBuiltIn("1", READERS);
    writeBucket("1", READERS);
    FaultRule slow;
    slow.pattern = "*";
    slow.delayMs = 1500;
    startCloud({slow});
    build();
    GameObject* splash = find("Home/Splash");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->activeSelf());
    frames(1);
    // The start-up has already asked the stand-in while the splash plays.
    EXPECT_GT(http->activeCount(), 0u);
    // Over four seconds of frame time pass well before the slow stand-in answers: the splash ends
    // on its own time, with no grid yet.
    frames(84);
    EXPECT_FALSE(splash->activeSelf());
    EXPECT_FALSE(gridShown());
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
}

// Every button of the home screen, where a tap would press it.
std::vector<GameObject*> buttonsOf(GameObject* obj) {
    std::vector<GameObject*> found;
    if (!obj->activeInHierarchy())
        return found;
    if (obj->getComponent<Button>())
        found.push_back(obj);
    for (int i = 0; i < obj->childCount(); ++i)
        for (GameObject* b : buttonsOf(obj->child(i)))
            found.push_back(b);
    return found;
}

TEST_F(StartupTest, TheSplashTakesEveryTapAndEscapeWhileItIsUp) {
    writeBuiltIn("1", READERS);
    writeBucket("1", READERS);
    startCloud();
    build();
    GameObject* splash = find("Home/Splash");
    ASSERT_NE(splash, nullptr);
    frames(20);  // one second in
    ASSERT_TRUE(splash->activeSelf());
    const std::vector<GameObject*> buttons = buttonsOf(find("Home"));
    ASSERT_FALSE(buttons.empty());
    for (GameObject* button : buttons) {
        GameObject* hit = hitTest(engine->root(), button->canvasRect().center());
        ASSERT_NE(hit, nullptr) << button->name();
        EXPECT_TRUE(splash->isAncestorOf(hit)) << button->name() << " got the tap";
    }
    // Escape does not reach a popup under the splash either.
    bool cancelled = false;
    popup->show(
        "Oops!", "under the splash", {}, "Ok", [&] { cancelled = true; }, "Cancel");
    EXPECT_TRUE(pressCancelKey(engine->root()));
    frames(30);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(popup->m_overlay->activeSelf());
    ASSERT_TRUE(
        runUntil([&] { return gridShown() && !splash->activeSelf(); }, "the grid and the splash's end"));
    EXPECT_TRUE(pressCancelKey(engine->root()));
    EXPECT_TRUE(runUntil([&] { return cancelled; }, "the popup's Cancel"));
    ASSERT_GT(gridContent()->childCount(), 0);
    GameObject* cell = gridContent()->child(0);
    EXPECT_EQ(buttonForHit(hitTest(engine->root(), cell->canvasRect().center())),
              cell->getComponent<Button>());
}

// What the splash does, every later cover does too: a popup and the settings panel (with the
// grown-ups' question in front of its links page) take the presses and the keyboard focus of
// every home button under them, and give them back when they close.
TEST_F(StartupTest, EveryCoverTakesThePressesAndTheFocusOfWhatIsUnderIt) {
    writeBuiltIn("1", READERS);
    writeBucket("1", READERS);
    startCloud();
    build();
    GameObject* splash = find("Home/Splash");
    ASSERT_TRUE(
        runUntil([&] { return gridShown() && !splash->activeSelf(); }, "the grid and the splash's end"));
    const std::vector<GameObject*> homeButtons = buttonsOf(find("Home"));
    const struct {
        const char* name;
        const char* cover;
        std::function<void()> open, close;
    } covers[] = {
        {"popup", "Home/Popup/overlay",
         [&] {
             popup->show(
                 "Oops!", "a question", [] {}, "Ok", [] {}, "Cancel");
         },
         [&] { popup->onCancelPressed(); }},
        {"settings panel", "Home/Settings/overlay", [&] { menu->links().openSettingsPanel(); },
         [&] { pressCancelKey(engine->root()); }},
    };
    for (const auto& c : covers) {
        SCOPED_TRACE(c.name);
        c.open();
        frames(45);
        GameObject* cover = find(c.cover);
        ASSERT_TRUE(cover && cover->activeInHierarchy());
        for (GameObject* button : homeButtons) {
            if (cover->isAncestorOf(button) || !button->activeInHierarchy())
                continue;
            GameObject* hit = hitTest(engine->root(), button->canvasRect().center());
            EXPECT_TRUE(hit && cover->isAncestorOf(hit)) << button->name() << " got the tap";
        }
        const std::vector<GameObject*> focusable = focusChain(engine->root());
        EXPECT_FALSE(focusable.empty());
        for (GameObject* control : focusable)
            EXPECT_TRUE(cover->isAncestorOf(control)) << control->name() << " took the focus";
        c.close();
        frames(45);
        EXPECT_FALSE(cover->activeInHierarchy());
    }
    GameObject* cell = gridContent()->child(0);
    EXPECT_EQ(buttonForHit(hitTest(engine->root(), cell->canvasRect().center())),
              cell->getComponent<Button>());
}

TEST_F(StartupTest, FirstStartWithoutNetworkShowsTheGridUnderTheCoversPopup) {
    writeBuiltIn("2", READERS);
    FaultRule drop;
    drop.pattern = "*";
    drop.drop = true;
    startCloud({drop});
    build();
    ASSERT_TRUE(runUntil([&] { return popupUp(); }, "the covers popup"));

    EXPECT_TRUE(log->contains("Error getting bucketUrl:Network Error: ")) << log->text();
    EXPECT_TRUE(log->contains("Error fetching Manifest.json from server \n"));
    EXPECT_EQ(popup->m_titleText->text, "Unable to update Covers!");
    EXPECT_EQ(popup->m_bodyText->text.rfind("An error has occurred!\n\nNetwork Error: ", 0), 0u);
    EXPECT_FALSE(popup->m_cancelBtn->activeSelf());
    // The built-in covers were unpacked, then removed for the refresh that failed.
    EXPECT_EQ(coversSet(), "1");
    EXPECT_FALSE(std::filesystem::exists(data("Covers/files.txt")));
    // The grid is already there under the popup; OK only closes it.
    EXPECT_TRUE(gridShown());
    EXPECT_TRUE(log->contains("Image file not found! : "));
    popup->onOkPressed();
    frames(10);
    EXPECT_FALSE(popupUp());
    EXPECT_EQ(menu->shownLevel()->name, "Level 1");
}

TEST_F(StartupTest, CachedCatalogueWithCurrentCoversGoesStraightToTheGrid) {
    seedCache("5", "5");
    writeBucket("5", READERS);
    startCloud();
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    EXPECT_EQ(requestsMatching("Covers.zip"), 0u);
    EXPECT_EQ(readFile(data("Covers/c1.png")), pngBytes(16, 20, 9, 9, 9));
    EXPECT_EQ(coversSet(), "5");
}

// Kept bytes of a broken download stay for the reader and version they are part of; those of a
// reader whose version changed, or that the catalogue no longer lists, go at start.
TEST_F(StartupTest, PartialDownloadsOfChangedOrUnlistedReadersGoAtStart) {
    const auto leavePartial = [&](const std::string& folder, const std::string& id,
                                  const std::string& version) {
        const std::string archive = readerArchiveDownloadPath(data(folder).string());
        writeFile(PartialDownload::bytesPathFor(archive), std::string(4000, 'z'));
        PartialDownload record{id, "http://127.0.0.1:1/x.zip", version, "\"e\"", {}, secondsSinceEpoch()};
        writeFile(PartialDownload::recordPathFor(archive), toJsonText(record));
        return archive;
    };
    const std::string current = leavePartial("Level 1/Sam Sat", "Level 1/Sam Sat", "1");
    const std::string changed = leavePartial("Level 1/Big Red Hen", "Level 1/Big Red Hen", "0");
    const std::string unlisted = leavePartial("Level 1/Gone Away", "Level 1/Gone Away", "1");
    seedCache("5", "5");
    writeBucket("5", READERS);
    startCloud();
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    EXPECT_EQ(keptBytes(current), 4000u);
    EXPECT_EQ(keptBytes(changed), 0u);
    EXPECT_FALSE(fs::exists(PartialDownload::recordPathFor(changed)));
    EXPECT_EQ(keptBytes(unlisted), 0u);
}

// With a worker for it, the cached catalogue is parsed and its tree built off the main thread: the
// frame that reads the file does not show the grid, a frame after the work has returned does; a
// screen that went away meanwhile is left alone.
TEST_F(StartupTest, TheCataloguesReadingRunsOffTheFrameAndSkipsAScreenThatWentAway) {
    seedCache("5", "5");
    withNetwork = false;
    ThreadBackgroundWork background;
    auto withBackground = [&](AppConfig&, AppServices& s) { s.backgroundWork = background; };
    auto catalogueRead = [&] { return log->contains("Reading Manifest.json: "); };
    build(withBackground);
    ASSERT_TRUE(runUntil(catalogueRead, "the catalogue read"));
    EXPECT_FALSE(gridShown()) << "parsed in the frame that read it";
    ASSERT_TRUE(background.waitUntilIdle(std::chrono::seconds(20))) << "the parse never returned";
    frames(1);
    EXPECT_TRUE(gridShown());
    EXPECT_EQ(menu->shownLevel()->name, "Level 1");
    EXPECT_EQ(menu->catalogueTree()->subItems.size(), 2u);

    log->clear();
    build(withBackground);
    ASSERT_TRUE(runUntil(catalogueRead, "the catalogue read again"));
    engine.reset();
    ASSERT_TRUE(background.waitUntilIdle(std::chrono::seconds(20)));
    HandBack::program().drain();
    EXPECT_FALSE(log->contains("showMenuItems: ")) << "the end of the work found no screen to fill";
}

TEST_F(StartupTest, AStalledBucketLookupOrCatalogueEndsAndTheGridComesFromTheCache) {
    // Each stage waits on a server that accepts and never answers; the low-speed limit ends it.
    struct Case {
        const char* name;
        bool lookupStalls;
    };
    for (const Case& c : {Case{"bucket lookup", true}, Case{"catalogue", false}}) {
        SCOPED_TRACE(c.name);
        SilentServer silent;
        http = std::make_shared<CurlHttpClient>(
            CurlHttpClientOptions{.connectTimeoutSeconds = 2, .lowSpeedTimeSeconds = 1});
        seedCache("5", "5");
        writeBucket("5", READERS);
        startCloud();
        log->clear();
        build([&](AppConfig& config, AppServices&) {
            if (c.lookupStalls) {
                config.bucketURLEndpoint = silent.url("/api/v1/promotion/phonicsblob");
            } else {
                // The lookup fails at once, so the default bucket, which stalls, is kept.
                config.bucketURLEndpoint = cloudUrl("/no-such-service");
                config.globalBucketURL = silent.url("/Rivadiv");
            }
        });
        ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
        EXPECT_EQ(menu->shownLevel()->name, "Level 1");
        EXPECT_TRUE(log->contains(c.lookupStalls
                                      ? "Error getting bucketUrl:Network Error: "
                                      : "Error fetching Manifest.json from server \nNetwork Error: "))
            << log->text();
        EXPECT_EQ(readFile(data("Manifest.json")), catalogueText("5", READERS));
        engine.reset();
        cloud->stop();
    }
}

TEST_F(StartupTest, AStalledCoversRefreshEndsInTheCoversPopupOverTheGrid) {
    // The catalogue is new, so the covers are fetched; the stand-in takes that request and holds
    // it without a byte of answer until it stops, while the rest of the bucket answers.
    http = std::make_shared<CurlHttpClient>(
        CurlHttpClientOptions{.connectTimeoutSeconds = 2, .lowSpeedTimeSeconds = 1});
    seedCache("5", "5");
    writeBucket("6", READERS);
    FaultRule stall;
    stall.pattern = "/Rivadiv/Covers.zip";
    stall.delayMs = 10 * 60 * 1000;
    startCloud({stall});
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown() && popupUp(); }, "the grid under the covers popup"));
    EXPECT_EQ(popup->m_titleText->text, "Unable to update Covers!");
    EXPECT_EQ(popup->m_bodyText->text.rfind("An error has occurred!\n\nNetwork Error: ", 0), 0u)
        << popup->m_bodyText->text;
    EXPECT_EQ(readFile(data("Manifest.json")), catalogueText("6", READERS));
    // The covers set stays the old one, so the next start fetches them again.
    EXPECT_EQ(coversSet(), "5");
    popup->onOkPressed();
    frames(10);
    EXPECT_FALSE(popupUp());
    EXPECT_EQ(menu->shownLevel()->name, "Level 1");
}

TEST_F(StartupTest, ChangesThatACrashCutShortAreFinishedBeforeTheGridShows) {
    seedCache("5", "5");
    writeBucket("5", READERS);
    // Removal of one reader cut short after its list was set aside; installation of another cut
    // short while its extra pictures were copied (its list is written, its record not yet gone).
    writeFile(data("Level 1/Sam Sat/removing.txt"), "index.html\npanel.png\n");
    writeFile(data("Level 1/Sam Sat/index.html"), "<html>");
    writeFile(data("Level 1/Big Red Hen/installing.txt"), "readerArchive.zip\nindex.html\nclose.png\n");
    writeFile(data("Level 1/Big Red Hen/files.txt"), "index.html\n");
    writeFile(data("Level 1/Big Red Hen/index.html"), "<html>");
    ASSERT_TRUE(prefs->setString("Level 1/Sam Sat", "1"));
    ASSERT_TRUE(prefs->setString("Level 1/Big Red Hen", "1"));
    startCloud();
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));

    for (const char* folder : {"Level 1/Sam Sat", "Level 1/Big Red Hen"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(std::filesystem::is_empty(data(folder)));
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(cell(i)->currentStatus, UIMenuIcon::STATUS_CANDOWNLOAD) << i;
    const std::string text = log->text();
    EXPECT_LT(text.find("Finishing an interrupted change in "), text.find("showMenuItems: "));
}

// The server's catalogue is logged by its size and version, never its text; one equal to the
// cached file is neither parsed nor stored again, and one that is stored is the start's reading, so
// the file is not read back.
TEST_F(StartupTest, TheServersCatalogueIsStoredOnlyWhenItDiffersAndLoggedBySizeAndVersion) {
    const struct {
        const char* name;
        const char* version;
        std::string logged;
        bool storedAgain;
    } cases[] = {
        {"the same bytes", "5", " bytes, the same as the cached copy", false},
        {"another version", "6", " bytes, version \"6\"", true},
    };
    for (const auto& c : cases) {
        seedCache("5", "5");
        const auto old = std::filesystem::last_write_time(data("Manifest.json")) - std::chrono::hours(1);
        std::filesystem::last_write_time(data("Manifest.json"), old);
        writeBucket(c.version, READERS);
        const std::string served = catalogueText(c.version, READERS);
        startCloud();
        log->clear();
        build();
        ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid")) << c.name;
        EXPECT_TRUE(
            log->contains("Got Manifest.json from server: " + std::to_string(served.size()) + c.logged))
            << c.name << "\n"
            << log->text();
        EXPECT_FALSE(log->contains("Sam Sat")) << c.name << ": the catalogue's text is in the log";
        EXPECT_EQ(std::filesystem::last_write_time(data("Manifest.json")) != old, c.storedAgain) << c.name;
        EXPECT_EQ(readFile(data("Manifest.json")), served) << c.name;
        EXPECT_EQ(log->contains("Reading Manifest.json: "), !c.storedAgain) << c.name;
        EXPECT_EQ(menu->manifest().version, c.version) << c.name;
    }
}

TEST_F(StartupTest, NewCatalogueVersionRefreshesTheCovers) {
    seedCache("5", "5");
    writeBucket("6", READERS);
    startCloud();
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Covers.zip 200"), 1u);
    EXPECT_EQ(coversSet(), "6");
    EXPECT_EQ(readFile(data("Covers/c1.png")), pngBytes(16, 20, 0, 255, 0));
    EXPECT_EQ(readFile(data("Manifest.json")), catalogueText("6", READERS));
    EXPECT_TRUE(log->contains("Downloading Covers.zip from bucket"));
}

TEST_F(StartupTest, ChinaEditionMakesNoBucketUrlRequestEvenWithStaging) {
    seedCache("5", "5");
    startCloud();
    facts.id = "org.wrenfold.readers.cn";
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    EXPECT_EQ(requestsMatching("phonicsblob"), 0u);
    EXPECT_EQ(requestsMatching("GET /cn/Rivadiv/Manifest.json"), 1u);

    // With staging the same edition reads from the global bucket.
    engine.reset();
    build([&](AppConfig& c, AppServices&) { c.apiURL = cloudUrl("/stg-api"); });
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid with staging"));
    EXPECT_EQ(requestsMatching("phonicsblob"), 0u);
    EXPECT_EQ(requestsMatching("GET /default/Rivadiv/Manifest.json"), 1u);
}

TEST_F(StartupTest, StagingAsksTheStagingEndpointAndReadsTheGlobalBucket) {
    seedCache("5", "5");
    writeBucket("5", READERS);
    startCloud();
    build([&](AppConfig& c, AppServices&) { c.apiURL = cloudUrl("/stg-api"); });
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    EXPECT_EQ(requestsMatching("POST /stg-api/api/v1/promotion/phonicsblob 200"), 1u);
    EXPECT_EQ(menu->bucketURL(), cloudUrl("/Rivadiv"));
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Manifest.json 200"), 1u);
}

// What the bucket-URL service answers, and the bucket URL that start-up goes on with.
struct LocationCase {
    const char* name;
    std::string reply;  // "{base}" stands for the stand-in's address
    std::string expected;
};

class BucketReplyTest : public StartupTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(BucketReplyTest, BucketUrlFromTheReply) {
    seedCache("5", "5");
    startCloud();
    auto expand = [&](std::string s) {
        for (size_t at; (at = s.find("{base}")) != std::string::npos;)
            s.replace(at, 6, cloud->baseUrl());
        return s;
    };
    cloud->setFaults({fault("/api/v1/promotion/phonicsblob", 200, expand(GetParam().reply))});
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    EXPECT_EQ(menu->bucketURL(), expand(GetParam().expected));
    EXPECT_EQ(requestsMatching("Manifest.json"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BucketReplyTest,
    ::testing::Values(
        LocationCase{"OneSlash", R"({"location":"{base}/Rivadiv/"})", "{base}/Rivadiv"},
        LocationCase{"TwoSlashes", R"({"location":"{base}/Rivadiv//"})", "{base}/Rivadiv/"},
        LocationCase{"NoSlash", R"({"location":"{base}/Rivadiv"})", "{base}/Rivadiv"},
        LocationCase{"NoLocation", R"({"status":"success"})", "{base}/default/Rivadiv"},
        LocationCase{"NotJson", "<html>busy</html>", "{base}/default/Rivadiv"},
        // Only the web: a local folder or another scheme keeps the default bucket.
        LocationCase{"FileLocation", R"({"location":"file:///etc/wrenfold/"})", "{base}/default/Rivadiv"},
        LocationCase{"OtherScheme", R"({"location":"ftp://127.0.0.1/Rivadiv"})", "{base}/default/Rivadiv"},
        LocationCase{"SchemeOnly", R"({"location":"https://"})", "{base}/default/Rivadiv"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, FetchedCatalogueWithNothingToShowIsLoggedAndKeepsACachedOneThatHasReaders) {
    seedCache("5", "5");
    const std::string unplaceable =
        R"({"version":"5","readers":[{"id":null,"cover":"c1.png"},{"cover":"c2.png"},{"id":"NoLevel"}]})";
    startCloud({fault("/Rivadiv/Manifest.json", 200, unplaceable)});
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    EXPECT_TRUE(
        log->contains("Manifest.json from server leaves nothing to show (no reader has an id with a "
                      "level and a name); the cached copy is used"))
        << log->text();
    EXPECT_EQ(readFile(data("Manifest.json")), catalogueText("5", READERS));
    EXPECT_EQ(menu->shownLevel()->name, "Level 1");
}

TEST_F(StartupTest, CatalogueAnsweredWith404LeavesTheCacheUntouched) {
    seedCache("5", "5");
    startCloud({fault("/Rivadiv/Manifest.json", 404, "Not Found")});
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    EXPECT_EQ(readFile(data("Manifest.json")), catalogueText("5", READERS));
    EXPECT_EQ(requestsMatching("GET /Rivadiv/Manifest.json 404"), 1u);
}

TEST_F(StartupTest, FetchedCatalogueThatIsNoCatalogueIsNotStored) {
    for (const std::string& body : {std::string("<html>maintenance</html>"), std::string(R"({"version":)")}) {
        SCOPED_TRACE(body);
        seedCache("5", "5");
        if (!cloud)
            startCloud();
        cloud->setFaults({fault("/Rivadiv/Manifest.json", 200, body)});
        build();
        ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
        EXPECT_EQ(readFile(data("Manifest.json")), catalogueText("5", READERS));
        EXPECT_TRUE(log->contains("Manifest.json from server is not a usable catalogue"));
        EXPECT_EQ(menu->manifest().version, "5");
        engine.reset();
    }
}

TEST_F(StartupTest, ValidCatalogueWithoutReadersIsStoredAndLeavesTheMenuUsable) {
    seedCache("5", "5");
    const std::string empty = R"({"version":"9","readers":[]})";
    startCloud({fault("/Rivadiv/Manifest.json", 200, empty)});
    build();
    ASSERT_TRUE(runUntil([&] { return log->contains("appVersionCheck()!!!"); }, "the catalogue read"));
    EXPECT_EQ(readFile(data("Manifest.json")), empty);
    EXPECT_FALSE(log->contains("not a usable catalogue"));
    EXPECT_EQ(menu->manifest().version, "9");
    EXPECT_TRUE(menu->catalogueTree()->subItems.empty());
    EXPECT_TRUE(menu->parts().leftPanel->activeInHierarchy());
}

TEST_F(StartupTest, CachedCatalogueThatDoesNotReadIsReplacedByTheBuiltInOne) {
    seedCache("5", "1");
    writeFile(data("Manifest.json"), "{ truncated");
    writeBuiltIn("1", READERS);
    startCloud({fault("/Rivadiv/Manifest.json", 404, "Not Found")});
    build();
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    EXPECT_EQ(readFile(data("Manifest.json")), catalogueText("1", READERS));
    EXPECT_TRUE(log->contains("Manifest.json is not a usable catalogue"));
    EXPECT_EQ(menu->catalogueTree()->subItems.size(), 2u);
}

}  // namespace
}  // namespace wf::test
