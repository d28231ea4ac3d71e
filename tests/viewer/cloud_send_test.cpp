// The resource e-mail and the page-view hit against the in-process wrenfold-cloud, through the
// app's own curl client. A recording client in front of it shows exactly what went out.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../platform/guarded_wait.h"
#include "cloud/cloud_server.h"
#include "engine/log.h"
#include "platform/curl_http_client.h"
#include "platform/poll_hooks.h"
#include "viewer/reader_scripts.h"
#include "viewer_fixture.h"

namespace wf::viewertest {
namespace {

// Test values only.
constexpr const char* CLIENT_ID = "6e5d4c3b-2a19-4f8e-b7d6-c5b4a3928170";
constexpr const char* CLIENT_SECRET = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d";
constexpr const char* APP_ID = "11223344-5566-4778-899a-abbccddeeff0";
constexpr const char* ACCESS_CODE = "access-code-7f3a1d";

// Sits between the viewer and the curl client: it notes each outgoing request, then passes the
// call on unchanged, so the traffic stays real while a test can read it.
class RecordingHttpClient final : public HttpClient {
  public:
    std::vector<HttpRequest> sent;
    std::shared_ptr<HttpRequestHandle> send(HttpRequest request) override {
        // The copy must come before the next line, which moves the request away.
        sent.push_back(request);
        return m_real.send(std::move(request));
    }
    void poll() override { m_real.poll(); }
    void abort(HttpRequestHandle& handle) override { m_real.abort(handle); }
    std::size_t activeCount() const override { return m_real.activeCount(); }

  private:
    CurlHttpClient m_real;
};

std::string header(const HttpRequest& r, const std::string& name) {
    for (const auto& [n, v] : r.headers) {
        if (n == name)
            return v;
    }
    return "<none>";
}

class CloudSendTest : public ViewerTest {
  protected:
    // Runs after the ViewerTest constructor, so the screen and its services already exist. The
    // server has to start before anything reads baseUrl(), because port 0 leaves the choice of
    // port to the start. If it can't start, the throw ends the test before any line of its body
    // runs.
    CloudSendTest() : http(std::make_shared<RecordingHttpClient>()) {
        CloudConfig cloudConfig;
        cloudConfig.port = 0;
        cloudConfig.appService = {CLIENT_ID, CLIENT_SECRET, APP_ID, ACCESS_CODE};
        cloud = std::make_unique<CloudServer>(cloudConfig);
        if (const Result<> started = cloud->start(); !started)
            throw std::runtime_error("cloud: " + started.error());
        // Ties the client to the engine's frames, so transfers move on only while a test ticks the
        // engine.
        attachPollHooks(engine, http.get());
        config.apiURL = cloud->baseUrl();

        config.globalAppId = APP_ID;
        config.globalClientId = CLIENT_ID;
        config.globalClientSecret = CLIENT_SECRET;
        config.chinaAppId = "c0000000-0000-4000-8000-00000000000c";
        config.analyticsEndpoint = cloud->baseUrl() + "/collect";
        config.analyticsTrackingId = "UA-12345-6";
        config.analyticsClientId = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
        config.analyticsDocumentHost = "org.wrenfold.readers";
        // The space, the question mark and the exclamation mark are there to be escaped: the
        // page-view test expects "app%20home%3Fx%21", with the colon and slashes left as they are.
        config.analyticsDocumentLocation = "https://readers.wrenfold.org/app home?x!";
        services.http = *http;
        services.appFacts = facts;
        services.preferences = prefs;
        services.webViews = webViews;
        // The base fixture configured the viewer before there was an HTTP client, so it is
        // configured again once services has one.
        screen->viewer.configure(services);
    }

    // Steps frames until `done` holds; a hang fails the test after ten real seconds.
    ::testing::AssertionResult runUntil(const std::function<bool()>& done,
                                        std::source_location where = std::source_location::current()) {
        // Each pass moves the manual clock by one frame, ticks the engine and then sleeps a real
        // millisecond, because the sockets and the server need real time that the manual clock
        // doesn't give. App time therefore runs ahead of real time, and the limit of ten is
        // counted in real seconds.
        return test::waitFor(
            {}, done,
            [&] {
                clock->advance(FRAME_DT);
                engine.tick(FRAME_DT);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            10.0, where);
    }
    // Lets every request in flight finish.
    bool settle() {
        // Counts only what has already been handed to the client. With nothing sent yet this holds
        // at once, so a test that expects a request must wait for that request first.
        return runUntil([&] { return http->activeCount() == 0; });
    }

    std::shared_ptr<RecordingHttpClient> http;
    std::unique_ptr<CloudServer> cloud;
};

TEST_F(CloudSendTest, TokenThenSendAndTheNextTokenCarriesThePreviousDeviceId) {
    ScopedMemoryLog log;
    std::vector<std::string> sent, failed;
    // Collects both outcomes, so the test can tell which callback ran and how often.
    auto run = [&](const std::string& email) {
        screen->viewer.doSendReaderResourceProcess(
            email, "Level 1/Pip", [&](const std::string& m) { sent.push_back(m); },
            [&](const std::string& e) { failed.push_back(e); });
    };
    // Even a launch without a reader id sends a page-view hit. It is let through and then cleared
    // from the record, so that index 0 below is the token request.
    screen->viewer.Launch(screen->host(), "file:///x.html", 1.67f, std::nullopt);
    ASSERT_TRUE(settle());
    http->sent.clear();

    run("ann@example.org");
    // Either outcome ends the wait. A refused send then shows up in the checks below at once
    // instead of as a ten-second time-out.
    ASSERT_TRUE(runUntil([&] { return sent.size() + failed.size() == 1; }));
    ASSERT_EQ(http->sent.size(), 2u);
    const HttpRequest& token = http->sent[0];
    EXPECT_EQ(token.url, cloud->baseUrl() + "/appauth/createToken");
    EXPECT_EQ(header(token, "Content-Type"), "application/json");
    // The whole text is compared, so the order of the keys counts too. The first token request has
    // no deviceId, since no earlier reply has given one.
    EXPECT_EQ(token.body, std::string("{\"Application_id\":\"org.wrenfold.readers\",\"clientId\":\"") +
                              CLIENT_ID + "\",\"clientSecret\":\"" + CLIENT_SECRET + "\",\"appId\":\"" +
                              APP_ID + "\",\"appName\":\"Wrenfold\"}");
    const HttpRequest& send = http->sent[1];
    EXPECT_EQ(send.url, cloud->baseUrl() + "/resource/sendEmail?appId=" + APP_ID);
    // The exact count shows that no further header, such as a second authorization, goes out with
    // the send.
    ASSERT_EQ(send.headers.size(), 2u);
    EXPECT_EQ(send.headers[0], (HttpHeader{"KVT-Authorization", ACCESS_CODE}));
    EXPECT_EQ(send.headers[1], (HttpHeader{"Content-Type", "application/json"}));
    EXPECT_EQ(send.body, "{\"Email\":\"ann@example.org\",\"ProductId\":\"Level 1/Pip\"}");
    EXPECT_THAT(sent, ::testing::ElementsAre("The teaching resources for Level 1/Pip are on their way."));
    EXPECT_THAT(cloud->outboxLines(),
                ::testing::Contains(::testing::HasSubstr("\"Email\":\"ann@example.org\"")));
    // Read after the first send, to be compared with what the second token request carries.
    const std::string deviceId = screen->viewer.givenDeviceId;
    EXPECT_EQ(deviceId.size(), 36u);

    // The double quote would end the JSON string if it went in raw; the apostrophe needs no
    // escape. The body expected below has \" for the first and leaves the second alone.
    run("o\"brien's@example.org");
    ASSERT_TRUE(runUntil([&] { return sent.size() + failed.size() == 2; }));
    // Four requests after two sends: a token is asked for again each time, not kept from the first
    // run. Indexes 2 and 3 are the second pair.
    ASSERT_EQ(http->sent.size(), 4u);
    EXPECT_THAT(http->sent[2].body,
                ::testing::EndsWith(",\"appName\":\"Wrenfold\",\"deviceId\":\"" + deviceId + "\"}"));
    EXPECT_EQ(http->sent[3].body, "{\"Email\":\"o\\\"brien's@example.org\",\"ProductId\":\"Level 1/Pip\"}");
    EXPECT_EQ(sent.size(), 2u) << "a quoted address still makes a valid body the service accepts";

    // Checked last, so the log holds the lines of both runs.
    EXPECT_FALSE(log->contains(CLIENT_SECRET)) << "the secret goes only into the token body";
    EXPECT_FALSE(log->contains(ACCESS_CODE));
}

// The token request is where the edition's credentials go out; the stand-in knows only the global
// ones, so the request is all this needs to see.
TEST_F(CloudSendTest, ChinaEditionUsesItsOwnCredentials) {
    const std::string chinaClientId = "c1000000-0000-4000-8000-0000000000c1";
    const std::string chinaSecret = "c2000000-0000-4000-8000-0000000000c2";
    // The viewer reads the settings it was configured with.
    config.chinaClientId = chinaClientId;
    config.chinaClientSecret = chinaSecret;
    // The app identifier is what picks the edition here; the China app id was already set by the
    // fixture. It is changed before the launch and the send, so both see it.
    facts.id = "org.wrenfold.readers.cn";
    screen->Launch("file:///x.html", "Level 1/Pip");
    ASSERT_TRUE(settle());
    http->sent.clear();

    // Empty callbacks will do, because only the outgoing request is looked at.
    screen->viewer.doSendReaderResourceProcess("ann@example.org", "Level 1/Pip", {}, {});
    // Waits for a request to appear; settle() would also be satisfied before one had gone out.
    ASSERT_TRUE(runUntil([&] { return !http->sent.empty(); }));
    const HttpRequest& token = http->sent[0];
    EXPECT_EQ(token.url, cloud->baseUrl() + "/appauth/createToken");
    EXPECT_EQ(token.body,
              "{\"Application_id\":\"org.wrenfold.readers.cn\",\"clientId\":\"" + chinaClientId +
                  "\",\"clientSecret\":\"" + chinaSecret +
                  "\",\"appId\":\"c0000000-0000-4000-8000-00000000000c\",\"appName\":\"Wrenfold\"}");
    // The full match above already implies this, but these two lines name the leak if the editions
    // are ever mixed up.
    EXPECT_EQ(token.body.find(CLIENT_ID), std::string::npos);
    EXPECT_EQ(token.body.find(CLIENT_SECRET), std::string::npos);
    // Lets the answer arrive while the viewer and the server still exist.
    ASSERT_TRUE(settle());
}

TEST_F(CloudSendTest, FailedSendForgetsTheAddressAndShowsTheRetryPanel) {
    screen->Launch("file:///x.html", "Level 1/Pip");
    ScriptedWebView* v = view();
    // A stored address is put in place first, so that its removal after the failed send can be
    // seen.
    ASSERT_TRUE(prefs.setString("email", "kept@example.org"));
    v->message("send-reader-resource", {{"email", "no-at-sign"}});
    ASSERT_TRUE(runUntil([&] { return !v->scripts.empty(); }));
    // The script carries the address typed in the page, not the stored one. The empty popup list
    // below shows that the token step passed and the send itself was refused.
    EXPECT_EQ(v->scripts.back(), resourceFailedScript("no-at-sign"));
    EXPECT_FALSE(prefs.hasKey("email"));
    EXPECT_TRUE(popup().shown.empty());

    // The failure removed the stored address, so it is set again. The message after it has no
    // email argument, which makes the viewer fall back to the stored one.
    ASSERT_TRUE(prefs.setString("email", "kept@example.org"));
    v->message("send-reader-resource");
    // The page never finished loading in this test, so no panel scripts were run and the count is
    // just the two outcomes.
    ASSERT_TRUE(runUntil([&] { return v->scripts.size() == 2; }));
    EXPECT_EQ(
        v->scripts.back(),
        resourceSentScript("The teaching resources for Level 1/Pip are on their way.", "kept@example.org"));
    EXPECT_TRUE(prefs.hasKey("email"));
}

TEST_F(CloudSendTest, TheResourceMailGoesOutOnlyWhenTheScreenLetsIt) {
    // Keeps what the guard was given, so the test can answer later and in the order it likes.
    struct Asked {
        std::string purpose;
        Callback goOut;
        Callback onDeclined;
    };
    std::vector<Asked> held;
    ReaderViewHost h = screen->host();
    // Holds the question instead of answering it: nothing may go out until one of the two
    // callbacks is called.
    h.guardExit = [&](const std::string& purpose, Callback goOut, Callback onDeclined) {
        held.push_back({purpose, std::move(goOut), std::move(onDeclined)});
    };
    // Launches through the viewer itself, because screen->Launch() would build a new host without
    // this guard.
    screen->viewer.Launch(h, "file:///x.html", 1.67f, std::string("Level 1/Pip"));
    ASSERT_TRUE(settle());
    ScriptedWebView* v = view();
    // Finishing the page runs the panel script that a refusal has to bring back.
    v->finish();
    http->sent.clear();
    // A fixed run of ten frames, used where the point is that nothing is sent and there is no
    // condition to wait for.
    const auto frames = [&] {
        for (int i = 0; i < 10; ++i) {
            clock->advance(FRAME_DT);
            engine.tick(FRAME_DT);
        }
    };
    // Declined: the page hid its send button when it asked; the panel comes back as it was.
    const std::string panel = v->scripts.back();
    v->message("send-reader-resource", {{"email", "ann@example.org"}});
    frames();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].purpose, "to send an e-mail");
    // Taken after the question was asked, so the one script added next comes from the refusal
    // alone. It runs inside the callback, with no tick between.
    const size_t scriptsBefore = v->scripts.size();
    held[0].onDeclined();
    ASSERT_EQ(v->scripts.size(), scriptsBefore + 1);
    EXPECT_EQ(v->scripts.back(), panel);
    frames();
    EXPECT_TRUE(http->sent.empty());

    v->message("send-reader-resource", {{"email", "ann@example.org"}});
    frames();
    ASSERT_EQ(held.size(), 2u);
    held[1].goOut();
    // The refusal already brought the count to scriptsBefore + 1, so only a further script can be
    // the answer to this send.
    ASSERT_TRUE(runUntil([&] { return v->scripts.size() > scriptsBefore + 1; }));
    EXPECT_EQ(
        v->scripts.back(),
        resourceSentScript("The teaching resources for Level 1/Pip are on their way.", "ann@example.org"));
    // The record was cleared before the first question, so these two are the token and the send of
    // the accepted one; the refused one added none.
    EXPECT_EQ(http->sent.size(), 2u);
}

TEST_F(CloudSendTest, FailedTokenRequestShowsThePopupAndCallsNeitherCallback) {
    // The viewer reads the shared config, so the change counts without a new configure(). The
    // server still expects the right secret and refuses the token.
    config.globalClientSecret = "wrong";
    screen->viewer.Launch(screen->host(), "file:///x.html", 1.67f, std::nullopt);
    int calls = 0;
    screen->viewer.doSendReaderResourceProcess(
        "ann@example.org", "Level 1/Pip", [&](const std::string&) { ++calls; },
        [&](const std::string&) { ++calls; });
    ASSERT_TRUE(runUntil([&] { return !popup().shown.empty(); }));
    // The popup alone doesn't prove that the callbacks stay silent, so the remaining traffic is
    // let through before they are counted.
    ASSERT_TRUE(settle());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(popup().shown[0].title, "Error getting access token!");
    // The server's reply is shown as it came, between the two fixed sentences.
    EXPECT_EQ(
        popup().shown[0].body,
        "An error has occurred!\n\n{\"message\":\"Invalid client credentials.\"}\n\nplease try again later.");
    EXPECT_EQ(popup().shown[0].okTxt, "Ok");
    EXPECT_TRUE(cloud->outboxLines().empty());
}

TEST_F(CloudSendTest, PageViewHitQueryIsExactAndOnePerLaunch) {
    ScopedMemoryLog log;
    // The part that is the same for each launch: the ids and the document address from the
    // fixture's config.
    const std::string head =
        "v=1&tid=UA-12345-6&cid=0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d&t=pageview"
        "&dl=https://readers.wrenfold.org/app%20home%3Fx%21&dh=org.wrenfold.readers";
    // One at a time, so the collector records them in launch order.
    for (const auto& id :
         std::vector<std::optional<std::string>>{"Level 1!", "Level 1!", std::nullopt, "Tom & Pip"}) {
        screen->Launch("file:///r.html", id);
        ASSERT_TRUE(settle());
    }
    // Launching the same id twice gives two equal hits, so repeats are not merged. The endings are
    // added after the id, which is why a launch without one still gives "HAHA" and "HAHAHA".
    EXPECT_THAT(cloud->hitLines(),
                ::testing::ElementsAre(head + "&dp=Level%201%21HAHA&dt=Level%201%21HAHAHA",
                                       head + "&dp=Level%201%21HAHA&dt=Level%201%21HAHAHA",
                                       head + "&dp=HAHA&dt=HAHAHA",
                                       head + "&dp=Tom%20&%20PipHAHA&dt=Tom%20&%20PipHAHAHA"));
    EXPECT_EQ(log->count("Get GA MP : "), 4u);
}

TEST_F(CloudSendTest, WithPageViewHitsOffNothingIsSentAndTheLogSaysSoOnce) {
    ScopedMemoryLog log;
    config.pageViewHits = false;
    // Two launches are needed to tell "once" from "once per launch".
    for (int i = 0; i < 2; ++i) {
        screen->Launch("file:///r.html", "Level 1!");
        ASSERT_TRUE(settle());
    }
    EXPECT_TRUE(cloud->hitLines().empty());
    EXPECT_EQ(log->count("page-view hits are off"), 1u);
    // The page still loads; the setting affects only the hit.
    EXPECT_EQ(view()->calls.back(), "load:file:///r.html");
}

TEST_F(CloudSendTest, FailedHitIsLoggedAndTheReaderStillOpens) {
    ScopedMemoryLog log;
    // The configured address stays the same, so the hit goes to a port where the server no longer
    // listens.
    cloud->stop();
    screen->Launch("file:///r.html", "Level 1!");
    ASSERT_TRUE(settle());
    // Only the fixed beginning is compared; the reason after it comes from the network layer.
    EXPECT_TRUE(log->contains("Get GA MP Error : Network Error: "));
    EXPECT_TRUE(view());
    EXPECT_EQ(view()->calls.back(), "load:file:///r.html");
}

}  // namespace
}  // namespace wf::viewertest
