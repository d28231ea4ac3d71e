// The app-version check against the stand-in's app-info service: which platform's entry counts,
// the store popup, the identifier the service knows the app by, and the silent failures; then the
// check alone, with no screen.

#include <gtest/gtest.h>

#include <mutex>

#include "../platform/test_server.h"
#include "../services/web_fixture.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "home/ui_icons_menu.h"
#include "home/version_check.h"
#include "home_fixture.h"
#include "services/base_utils_mono.h"
#include "widgets/ui_popup.h"

namespace wf::test {
namespace {

constexpr const char* CLIENT_ID = "3c9f27a4-81d6-4e0b-a5f3-6d2e9b1c7a48";
constexpr const char* CLIENT_SECRET = "b8e41d6c-0a7f-4c93-9e25-5f1a3d8c2b07";
constexpr const char* ACCESS_TOKEN = "info-token-5f27c1";

// Application facts for a phone platform the test picks.
class PlatformFacts final : public AppFacts {
  public:
    std::string id = "org.wrenfold.readers";
    AppPlatform running = AppPlatform::Android;
    // Links are recorded here instead of being opened. The list is not cleared between checks, so
    // a test that answers two offers finds two entries.
    std::vector<std::string> opened;

    std::string identifier() const override { return id; }
    std::string productName() const override { return "Wrenfold"; }
    std::string versionText() const override { return "1.0"; }
    AppPlatform platform() const override { return running; }
    ScreenSize screenSize() const override { return {1920, 1080}; }
    int sleepTimeout() const override { return 30; }
    void setSleepTimeout(int) override {}
    void openUrl(const std::string& url) override { opened.push_back(url); }
    std::string escapeUrl(const std::string& text) const override { return formUrlEncode(text); }
};

// HTTP Basic form: the scheme, a space, then Base64 of id, colon and secret. The id is wrapped in
// a std::string because two character pointers cannot be added.
std::string credential() {
    return "Basic " + BaseUtilsMono::ConvertToBase64(std::string(CLIENT_ID) + ":" + CLIENT_SECRET);
}

// A test starts the service, builds the screen against its address, then runs the check and looks
// at the popup, the callback flag, the opened links and the log. The service comes first because
// buildFor() reads its base URL.
class VersionCheckTest : public HomeTest {
  protected:
    // The stand-in with the app-info service's credential and published versions. Start-up finds
    // no catalogue here, so the only check that runs is the one a test starts.
    void startInfoService(int android, int ios, const std::string& appId = "",
                          std::vector<FaultRule> faults = {}) {
        CloudConfig config;
        // Port 0 lets the system pick a free port, so the address is known only once the server
        // has started.
        config.port = 0;
        config.bucketDir = bucketDir.string();
        config.appInfo.clientId = CLIENT_ID;
        config.appInfo.clientSecret = CLIENT_SECRET;
        config.appInfo.accessToken = ACCESS_TOKEN;
        config.appInfo.appId = appId;
        config.appInfo.androidVersion = android;
        config.appInfo.iosVersion = ios;
        config.faults = std::move(faults);
        cloud = std::make_unique<CloudServer>(config);
        const Result<> started = cloud->start();
        // A fatal assertion needs a function that returns void and leaves only that function, so
        // the helper reports through the test's failure state and not through a result.
        ASSERT_TRUE(started) << started.error();
    }
    void buildFor(AppPlatform platform, const std::string& id = "org.wrenfold.readers",
                  const std::string& infoUrl = "") {
        platformFacts.running = platform;
        platformFacts.id = id;
        build([&](AppConfig& c, AppServices& s) {
            s.appFacts = platformFacts;
            c.appInfoURL = infoUrl.empty() ? cloud->baseUrl() : infoUrl;
            c.appInfoCredential = credential();
        });
        frames(2);
    }
    bool popupUp() const { return popup->m_overlay->activeSelf(); }
    // Ends the screen and its client's open connections, so a server stops without waiting for
    // them to time out.
    void dropScreen() {
        // The screen is destroyed before its client is let go. The assignment gives up the
        // fixture's hold on the old client and leaves a fresh one ready for the next build().
        engine.reset();
        http = std::make_shared<CurlHttpClient>();
    }
    // Runs a check until it calls back or shows the popup.
    bool runCheck() {
        // Reset on each run, so a callback from an earlier check cannot end this wait at once.
        called = false;
        menu->appVersionCheck([this] { called = true; });
        // A check has two endings that can be waited for, the callback or the popup. A reply that
        // leads to neither needs its own wait, as in ReplyWithoutTheAppRecordEndsQuietly.
        return runUntil([&] { return called || popupUp(); }, "the version check");
    }
    void expectNothingLeaked() {
        const std::string text = log->text();
        // The first six characters are the scheme and its space; cutting them off finds the
        // encoded credential even where it is logged without them.
        EXPECT_EQ(text.find(credential().substr(6)), std::string::npos);
        EXPECT_EQ(text.find(CLIENT_SECRET), std::string::npos);
        EXPECT_EQ(text.find(ACCESS_TOKEN), std::string::npos);
    }
    FaultRule answer(const std::string& path, int status, const std::string& body) {
        FaultRule rule;
        rule.pattern = path;
        rule.status = status;
        rule.body = body;
        return rule;
    }

    PlatformFacts platformFacts;
    bool called = false;
};

// One row of the platform table: the two published versions, and the popup text and store link
// they should lead to. With a null body no offer is expected and the store link is not read.
struct PlatformCase {
    const char* name;
    AppPlatform platform;
    int android;
    int ios;
    const char* body;  // nullptr: no popup, the callback runs
    const char* store;
};

class VersionCheckPlatformTest : public VersionCheckTest,
                                 public ::testing::WithParamInterface<PlatformCase> {};

// The build under test counts as version 1, so a published 1 offers nothing and 2 offers an
// update. The iOS 5 seen from Android must not count, nor the 9s on a desktop.
TEST_P(VersionCheckPlatformTest, OnlyTheRunningPlatformsNewerVersionIsOffered) {
    const PlatformCase& c = GetParam();
    startInfoService(c.android, c.ios);
    buildFor(c.platform);
    ASSERT_TRUE(runCheck());
    EXPECT_TRUE(log->contains("appVersionCheck()!!!"));
    EXPECT_TRUE(log->contains("Get App Info returns : "));
    // The text stops right after the number because the rest of the logged record does not matter
    // here.
    EXPECT_TRUE(log->contains("App Vers:{\"android\":{\"app_ver\":" + std::to_string(c.android)));
    EXPECT_TRUE(
        log->contains(std::string("Application.platform : ") + std::string(appPlatformName(c.platform))));
    expectNothingLeaked();
    if (!c.body) {
        // Two more frames give a popup that came late the chance to show itself before its absence
        // is checked.
        frames(2);
        EXPECT_TRUE(called);
        EXPECT_FALSE(popupUp());
        return;
    }
    // While the offer is up the callback has not run: the popup takes its place.
    EXPECT_FALSE(called);
    EXPECT_EQ(popup->m_titleText->text, "App update available");
    EXPECT_EQ(popup->m_bodyText->text, c.body);
    EXPECT_EQ(popup->m_okText->text, "Ok");
    EXPECT_FALSE(popup->m_cancelBtn->activeSelf());

    popup->onOkPressed();
    frames(8);
    ASSERT_EQ(platformFacts.opened, std::vector<std::string>{c.store});
    // A press outside the popup opens the store as well.
    ASSERT_TRUE(runCheck());
    popup->onOutsidePressed();
    frames(8);
    // The list still holds the link from the first press, so the second answer makes it two.
    EXPECT_EQ(platformFacts.opened, (std::vector<std::string>{c.store, c.store}));
    // runCheck() cleared the flag before the second check, so this shows that neither that offer
    // nor its answer ran the callback.
    EXPECT_FALSE(called);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, VersionCheckPlatformTest,
    ::testing::Values(PlatformCase{"AndroidSameVersion", AppPlatform::Android, 1, 1, nullptr, nullptr},
                      PlatformCase{"AndroidNewer", AppPlatform::Android, 2, 1,
                                   "Please download the latest version from the Play Store.",
                                   "market://details?id=org.wrenfold.readers"},
                      PlatformCase{"IosNewerWhileOnAndroid", AppPlatform::Android, 1, 5, nullptr, nullptr},
                      PlatformCase{"IosNewer", AppPlatform::IPhonePlayer, 1, 2,
                                   "Please download the latest version from the App Store.",
                                   "itms-apps://itunes.apple.com/app/org.wrenfold.readers"},
                      PlatformCase{"DesktopIsNeverOffered", AppPlatform::LinuxPlayer, 9, 9, nullptr,
                                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VersionCheckTest, WithEveryExitGatedTheStorePageWaitsForTheGrownUpsAnswer) {
    startInfoService(5, 1);
    platformFacts.running = AppPlatform::Android;
    // Built by hand because buildFor() has no way to set the gate.
    build([&](AppConfig& c, AppServices& s) {
        s.appFacts = platformFacts;
        c.appInfoURL = cloud->baseUrl();
        c.appInfoCredential = credential();
        c.gateEveryExit = true;
    });
    frames(2);
    ASSERT_TRUE(runCheck());
    ASSERT_TRUE(popupUp());
    popup->onOkPressed();
    frames(45);
    ASSERT_TRUE(grownUpsQuestionShown());
    // Pressing Ok has only brought up the question; the link must not be opened until it is
    // answered.
    EXPECT_TRUE(platformFacts.opened.empty());
    answerGrownUpsQuestion(true);
    EXPECT_EQ(platformFacts.opened, std::vector<std::string>{"market://details?id=org.wrenfold.readers"});
}

TEST_F(VersionCheckTest, TheServiceKnowsTheAppByItsIdentifierWithEveryProductNameReplaced) {
    // The first identifier holds the product name twice, and in lower case though the product name
    // is capitalised, so both places must change. The second does not hold it and must go through
    // as it is.
    const struct {
        std::string identifier;
        std::string known;
    } cases[] = {{"org.wrenfold.wrenfold.readers", "org.duduziv.duduziv.readers"},
                 {"org.example.readers", "org.example.readers"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        // The stand-in answers only for the app id it is told; any other gets a 404.
        startInfoService(2, 1, c.known);
        buildFor(AppPlatform::Android, c.identifier);
        ASSERT_TRUE(runCheck());
        EXPECT_TRUE(popupUp());
        // Each round starts a new server, so the count begins at zero and one request is exact.
        EXPECT_EQ(requestsMatching("POST /api/v2/info/get_app_info 200"), 1u);
        dropScreen();
        cloud->stop();
    }
}

TEST_F(VersionCheckTest, FailedRequestsAreSilentAndRunTheCallback) {
    // Both published versions are newer than the build, so only the failed request can keep the
    // popup away.
    startInfoService(2, 2, "", {answer("/api/v2/info/get_app_info", 500, "{\"error\":\"down\"}")});
    buildFor(AppPlatform::Android);
    ASSERT_TRUE(runCheck());
    EXPECT_TRUE(called);
    EXPECT_FALSE(popupUp());
    EXPECT_EQ(requestsMatching("POST /api/v2/info/get_app_info 500"), 1u);

    // A credential the service refuses ends at the token request, logged.
    dropScreen();
    // The same server keeps running for this second half, so its request counts carry on from the
    // first.
    build([&](AppConfig& c, AppServices& s) {
        s.appFacts = platformFacts;
        c.appInfoURL = cloud->baseUrl();
        c.appInfoCredential = "Basic " + BaseUtilsMono::ConvertToBase64("someone:else");
    });
    frames(2);
    ASSERT_TRUE(runCheck());
    EXPECT_TRUE(called);
    EXPECT_FALSE(popupUp());
    EXPECT_TRUE(log->contains("appVersionCheck getAccessToken error:{\"error\":\"invalid_client\"}"));
    EXPECT_EQ(requestsMatching("POST /api/v2/auth/create 401"), 1u);
    // No status is given, so every answer counts. The one match is the 500 from the first half,
    // which shows that the refused token request was not followed by an info request.
    EXPECT_EQ(requestsMatching("POST /api/v2/info/get_app_info"), 1u);
    expectNothingLeaked();
}

TEST_F(VersionCheckTest, ReplyWithoutTheAppRecordEndsQuietly) {
    // Three ways to lack the versions: no app record, an app record without them, and a body that
    // is not JSON.
    for (const std::string reply :
         {"{\"status\":\"ok\"}", "{\"app\":{\"app_id\":\"x\"}}", "<html>busy</html>"}) {
        SCOPED_TRACE(reply);
        startInfoService(2, 2, "", {answer("/api/v2/info/get_app_info", 200, reply)});
        buildFor(AppPlatform::Android);
        called = false;
        // runCheck() would wait for a callback or a popup, and neither comes here. The logged
        // reply marks the moment to look instead.
        menu->appVersionCheck([this] { called = true; });
        ASSERT_TRUE(runUntil([&] { return log->contains("Get App Info returns : " + reply); }, "the reply"));
        frames(10);
        // Unlike a failed request, an answered one without the record does not run the callback.
        EXPECT_FALSE(called);
        EXPECT_FALSE(popupUp());
        dropScreen();
        cloud->stop();
    }
}

// Exactly what the two requests carry, seen by a recording service.
TEST_F(VersionCheckTest, RequestsCarryTheCredentialTheTokenAndTheFormFieldsInOrder) {
    struct Seen {
        std::string authorization, contentType, body;
    };
    // The handlers run on the server's threads while the test reads on its own, so the list is
    // guarded. Both are declared before the server and so outlive it.
    std::mutex mutex;
    std::vector<Seen> seen;
    TestServer info;
    auto record = [&](const httplib::Request& req) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(
            {req.get_header_value("Authorization"), req.get_header_value("Content-Type"), req.body});
    };
    info->Post("/api/v2/auth/create", [&](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content(std::string("{\"access_token\":\"") + ACCESS_TOKEN + "\",\"token_type\":\"Bearer\"}",
                        "application/json");
    });
    info->Post("/api/v2/info/get_app_info", [&](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content("{\"app\":{\"app_versions\":{\"android\":{\"app_ver\":1}}}}", "application/json");
    });
    // Started only once both handlers are registered.
    info.start();
    startInfoService(1, 1);
    buildFor(AppPlatform::Android, "org.wrenfold.readers", info.url(""));
    ASSERT_TRUE(runCheck());
    EXPECT_TRUE(called);

    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].authorization, credential());
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    // The token is asked for with the OAuth client credentials grant; the credential travels in
    // the header, not in the body.
    EXPECT_EQ(seen[0].body, "grant_type=client_credentials");
    EXPECT_EQ(seen[1].authorization, std::string("Bearer ") + ACCESS_TOKEN);
    EXPECT_EQ(seen[1].contentType, "application/x-www-form-urlencoded");
    // The body is compared whole, so the order of the fields counts too. The platform field reads
    // IPhonePlayer although this screen runs as Android.
    EXPECT_EQ(seen[1].body, "app_id=org.duduziv.readers&app_platform=IPhonePlayer");
    expectNothingLeaked();
    dropScreen();
}

// The covers refresh fails and its popup is up when the slower version check offers an update: the
// offer replaces the covers popup and its action, and the grid must come all the same.
TEST_F(VersionCheckTest, UpdateOfferThatReplacesTheCoversPopupStillLeavesTheGrid) {
    const std::vector<FixtureReader> readers = {{"Level 1/Sam Sat", "c1.png"}, {"Level 2/Hop Bug", "c2.png"}};
    // With a built-in catalogue in place, start-up itself refreshes the covers and runs the check,
    // so this test does not call runCheck().
    writeBuiltIn("2", readers);
    // Status 0 with an empty body is there only to carry the delay: the token must still arrive,
    // or no offer would follow. The 700 ms let the covers failure show its popup first.
    FaultRule slowToken = answer("/api/v2/auth/create", 0, "");
    slowToken.delayMs = 700;
    startInfoService(2, 1, "", {answer("/Rivadiv/Covers.zip", 500, "down"), slowToken});
    buildFor(AppPlatform::Android);
    ASSERT_TRUE(
        runUntil([&] { return log->contains("popup.show(Unable to update Covers!"); }, "the covers popup"));
    // The title is awaited, not the popup being up, because the covers popup already has it up.
    ASSERT_TRUE(
        runUntil([&] { return popup->m_titleText->text == "App update available"; }, "the update offer"));
    popup->onOkPressed();
    frames(10);
    EXPECT_FALSE(popupUp());
    // The grid was to follow the covers popup, whose action the offer has replaced, so it must
    // come without that action.
    ASSERT_TRUE(gridShown()) << log->text();
    EXPECT_EQ(menu->shownLevel()->name, "Level 1");
    EXPECT_TRUE(log->contains("showMenuItems: Level 1"));
    EXPECT_EQ(platformFacts.opened.size(), 1u) << "the offer's own action still runs";
    dropScreen();
}

}  // namespace
}  // namespace wf::test

namespace wf::webtest {
namespace {

// VersionCheck on its own: a bare behaviour runs its routine, a probe stands for the popup and the
// store's link is handed to the test instead of a screen.
class VersionCheckAloneTest : public WebTest {
  protected:
    // The services are built from the config before serve() fills it in; the check reads them only
    // when run() configures it.
    VersionCheckAloneTest() : services(config) {
        services.http = *http;
        services.appFacts = facts;
        popup = engine.createObject("popup")->addComponent<PopupProbe>();
    }
    // Must come before run(), since it sets the address and the credential that the check is
    // configured with.
    void serve(int android) {
        CloudConfig cloudConfig;
        cloudConfig.port = 0;
        cloudConfig.bucketDir = dir.string();
        cloudConfig.appInfo.clientId = test::CLIENT_ID;
        cloudConfig.appInfo.clientSecret = test::CLIENT_SECRET;
        cloudConfig.appInfo.accessToken = test::ACCESS_TOKEN;
        cloudConfig.appInfo.androidVersion = android;
        cloud = std::make_unique<CloudServer>(cloudConfig);
        ASSERT_TRUE(cloud->start());
        config.appInfoURL = cloud->baseUrl();
        config.appInfoCredential = test::credential();
    }
    void run() {
        check.configure(services);
        // The last two arguments are the ways out: one receives the store link, the other counts a
        // check that ended without an offer.
        host->startRoutine(check.run(
            *host, popup, [this](const std::string& url) { opened.push_back(url); }, [this] { ++noOffer; }));
        frameUntil([&] { return noOffer > 0 || !popup->shown.empty(); });
    }

    // Declared before the services because members are built in this order and the services take
    // the config.
    AppConfig config;
    AppServices services;
    test::PlatformFacts facts;
    std::unique_ptr<CloudServer> cloud;
    VersionCheck check;
    PopupProbe* popup = nullptr;
    std::vector<std::string> opened;
    // A counter and not a flag, so that a callback run twice would show.
    int noOffer = 0;
};

TEST_F(VersionCheckAloneTest, ANewerPublishedVersionIsOfferedAndItsAnswerOpensTheStore) {
    serve(5);
    run();
    ASSERT_EQ(popup->shown.size(), 1u);
    EXPECT_EQ(popup->shown[0].title, "App update available");
    EXPECT_EQ(popup->shown[0].body, "Please download the latest version from the Play Store.");
    EXPECT_TRUE(opened.empty());
    // Running the stored action stands for the press on Ok; until then no link may have been
    // opened.
    popup->shown[0].onOk();
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=org.wrenfold.readers"});
    EXPECT_EQ(noOffer, 0);
}

TEST_F(VersionCheckAloneTest, TheSameVersionOffersNothingAndCallsBack) {
    // Publishing the build's own number keeps the two equal whatever it is, so the test pins that
    // only a higher version is offered.
    serve(config.buildVersionNumber);
    run();
    EXPECT_EQ(noOffer, 1);
    EXPECT_TRUE(popup->shown.empty());
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace wf::webtest
