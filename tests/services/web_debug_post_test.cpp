// postUrlDebug: the preview popup, the request sent on OK, and the answer popups.

#include <atomic>

#include "web_fixture.h"

namespace wf::webtest {
namespace {

// The route answers by request body: "fail" gets a 403 with plain text, anything else a JSON
// token, so one address serves both outcomes.
class WebDebugPostTest : public WebTest {
  protected:
    void SetUp() override {
        server->Post("/token", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            if (req.body == "fail") {
                res.status = 403;
                res.set_content("forbidden", "text/plain");
                return;
            }
            res.set_content(R"({"access_token":"tok-123"})", "application/json");
        });
        server.start();
    }
    // Atomic because the handler counts on a server thread while the test reads on its own.
    std::atomic<int> hits{0};
};

TEST_F(WebDebugPostTest, WithoutAPopupNothingIsSentOrCalled) {
    int calls = 0;
    host->webRequests().postUrlDebug(
        server.url("/token"), {"Content-Type", "application/json"}, "{}",
        [&](const std::string&) { ++calls; }, [&](const std::string&) { ++calls; });
    // A request or callback put off to a later frame would show up within these.
    frames(5);
    EXPECT_EQ(hits.load(), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(stepCount(), 0u);
    EXPECT_TRUE(log->entries().empty()) << log->text();
}

TEST_F(WebDebugPostTest, PreviewThenSendOnOkThenTheAnswer) {
    PopupProbe* popup = engine.createObject("popup")->addComponent<PopupProbe>();
    host->setPopupPanel(popup);
    // Optional, so that a callback not yet run differs from one that was handed an empty text.
    std::optional<std::string> result;
    const std::string body = R"({"clientId":"id-1","clientSecret":"s3cr3t"})";
    host->webRequests().postUrlDebug(
        server.url("/token"), {"Content-Type", "application/json", "Authorization", "Basic c2Vj"}, body,
        [&](const std::string& res) { result = res; }, nullptr);
    ASSERT_EQ(popup->shown.size(), 1u);
    // Copied, because the next popup is appended to the same vector and may move its elements.
    const auto preview = popup->shown[0];
    EXPECT_EQ(preview.title, "PostTo");
    // The popup logs what it shows, so header values and bodies stay out of it.
    EXPECT_EQ(preview.body, server.url("/token") +
                                "\n\nHEADERS\nContent-Type:(hidden)\nAuthorization:(hidden)\n\nBODY\n(" +
                                std::to_string(body.size()) + " bytes)");
    EXPECT_EQ(preview.okTxt, "Ok");
    EXPECT_EQ(preview.cancelTxt, "Cancel");
    EXPECT_FALSE(preview.onCancel) << "no cancel action, so a press outside also sends";
    frames(3);
    EXPECT_EQ(hits.load(), 0) << "sent before OK";

    // Pressing OK starts the request, but the answer arrives only as frames are ticked.
    preview.onOk();
    frameUntil([&] { return popup->shown.size() == 2; });
    EXPECT_EQ(hits.load(), 1);
    const auto answer = popup->shown[1];
    EXPECT_EQ(answer.title, "PostTo Returns");
    // The popup leaves out the token, while the callback below receives the reply in full.
    EXPECT_EQ(answer.body.find("tok-123"), std::string::npos);
    EXPECT_FALSE(answer.onCancel);
    EXPECT_FALSE(result.has_value()) << "the result waits for OK";
    answer.onOk();
    EXPECT_EQ(result, R"({"access_token":"tok-123"})");
    // One mark each from the request body, the header value and the reply, so a leak from any of
    // the three is caught.
    for (const char* secret : {"s3cr3t", "c2Vj", "tok-123"})
        EXPECT_FALSE(log->contains(secret)) << secret;
}

TEST_F(WebDebugPostTest, AFailedSendShowsTheErrorAndPassesItOnAfterOk) {
    PopupProbe* popup = engine.createObject("popup")->addComponent<PopupProbe>();
    host->setPopupPanel(popup);
    std::optional<std::string> error;
    // With no headers and no success callback, only the error path is in play. The 403's own body
    // becomes both the popup's text and the callback's argument, the latter after OK.
    host->webRequests().postUrlDebug(server.url("/token"), {}, "fail", nullptr,
                                     [&](const std::string& e) { error = e; });
    ASSERT_EQ(popup->shown.size(), 1u);
    popup->shown[0].onOk();
    frameUntil([&] { return popup->shown.size() == 2; });
    EXPECT_EQ(popup->shown[1].title, "PosTo Returns Error");
    EXPECT_EQ(popup->shown[1].body, "forbidden");
    popup->shown[1].onOk();
    EXPECT_EQ(error, "forbidden");
}

}  // namespace
}  // namespace wf::webtest
