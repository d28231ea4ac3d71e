/*
 * Checks the services the server offers beside the bucket: the bucket location, app info and its
 * token, the app token, email and the hit collector. Small helpers build each request in the shape
 * its service expects and return the finished handle, so a test varies one argument and compares
 * status and JSON. The two token services hand out fixed codes that the app info and email
 * requests must present. Three files in the temporary folder, named before the server starts, let
 * the tests read back what it recorded.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "cloud_test_support.h"
#include "platform/json.h"

namespace wf::test {
namespace {

// With exceptions turned off a body that is not JSON gives a discarded value. contains() is then
// false, while value() still throws, so the tests assert success first where a wrong reply would
// confuse.
Json parsed(const HttpRequestHandle& handle) {
    return Json::parse(handle.body(), nullptr, false);
}

// The library returns a header name and value pair; only the value, "Basic " plus the Base64 of
// id:secret, is wanted.
std::string basic(const std::string& id, const std::string& secret) {
    return httplib::make_basic_authentication_header(id, secret).second;
}

class CloudServicesTest : public CloudTest {
  protected:
    void SetUp() override {
        // These paths have to be in config before startCloud, which builds the server from it.
        config.outboxFile = (dir / "outbox.jsonl").string();
        config.hitsFile = (dir / "hits.txt").string();
        config.requestLogFile = (dir / "requests.log").string();
        startCloud();
    }

    std::shared_ptr<HttpRequestHandle> bucketUrlRequest(const std::string& prefix,
                                                        const std::string& appName) {
        return run(
            HttpRequest::postForm(url(prefix + "/api/v1/promotion/phonicsblob"), {{"appName", appName}}));
    }
    std::shared_ptr<HttpRequestHandle> infoToken(const std::string& credential, const std::string& grant) {
        auto request = HttpRequest::postForm(url("/api/v2/auth/create"), {{"grant_type", grant}});
        // The assignment replaces the whole header list, so the content type has to be given again
        // beside the credential.
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                           {"Authorization", credential}};
        return run(std::move(request));
    }
    std::shared_ptr<HttpRequestHandle> appInfo(const std::string& bearer) {
        auto request =
            HttpRequest::postForm(url("/api/v2/info/get_app_info"),
                                  {{"app_id", "com.duduziv.readers"}, {"app_platform", "IPhonePlayer"}});
        request.headers = {{"Authorization", "Bearer " + bearer},
                           {"Content-Type", "application/x-www-form-urlencoded"}};
        return run(std::move(request));
    }
    std::shared_ptr<HttpRequestHandle> appToken(const OrderedJson& body) {
        auto request = HttpRequest::post(url("/appauth/createToken"), body.dump());
        request.headers = {{"Content-Type", "application/json"}};
        return run(std::move(request));
    }
    std::shared_ptr<HttpRequestHandle> sendEmail(const std::string& accessCode, const std::string& appId,
                                                 const std::string& email) {
        OrderedJson body = {{"Email", email}, {"ProductId", "Level 1/Max’s Kite!"}};
        auto request = HttpRequest::post(url("/resource/sendEmail?appId=" + appId), body.dump());
        // The access code goes in as it is, without a "Bearer " prefix, and the app id travels in
        // the query instead of the body.
        request.headers = {{"KVT-Authorization", accessCode}, {"Content-Type", "application/json"}};
        return run(std::move(request));
    }
    // Returns a fresh object on each call, so a test can spoil one member without affecting the
    // next request.
    OrderedJson goodTokenRequest() const {
        return {{"Application_id", "com.wrenfold.readers"},
                {"clientId", APP_CLIENT_ID},
                {"clientSecret", APP_CLIENT_SECRET},
                {"appId", APP_ID},
                {"appName", "Wrenfold"}};
    }
};

TEST_F(CloudServicesTest, BucketUrlServiceAnswersTheBucketLocationForTheApp) {
    for (const std::string& prefix : std::vector<std::string>{"", "/stg-api"}) {
        SCOPED_TRACE(prefix);
        auto reply = bucketUrlRequest(prefix, "duduziv");
        ASSERT_EQ(reply->outcome(), HttpOutcome::Success) << reply->error();
        // The service adds a trailing slash that bucketUrl() does not have.
        EXPECT_EQ(parsed(*reply).value("location", ""), server->bucketUrl() + "/");
    }
    // The location really leads to the bucket.
    EXPECT_EQ(run(HttpRequest::get(server->bucketUrl() + "/Manifest.json"))->outcome(), HttpOutcome::Success);

    auto refused = bucketUrlRequest("", "someone-else");
    EXPECT_EQ(refused->statusCode(), 400);
    EXPECT_TRUE(parsed(*refused).contains("error"));
}

TEST_F(CloudServicesTest, AppInfoTokenNeedsTheBasicCredentialAndTheGrant) {
    auto good = infoToken(basic(INFO_CLIENT_ID, INFO_CLIENT_SECRET), "client_credentials");
    ASSERT_EQ(good->outcome(), HttpOutcome::Success) << good->error();
    EXPECT_EQ(parsed(*good).value("access_token", ""), INFO_TOKEN);
    // Id and secret have 36 characters each, so with the colon 73 bytes are encoded. Base64 turns
    // each started group of 3 into 4 characters: 25 groups give 100, which leaves no room for an
    // inserted line break.
    EXPECT_EQ(basic(INFO_CLIENT_ID, INFO_CLIENT_SECRET).size(), std::string("Basic ").size() + 100);

    struct Case {
        std::string credential, grant;
        long status;
    };
    // The first four fail on the credential, including the access token itself sent as a bearer,
    // and get 401. The last has the right credential but another grant, which is a bad request:
    // 400.
    for (const auto& c : std::vector<Case>{{basic(INFO_CLIENT_ID, "wrong"), "client_credentials", 401},
                                           {basic("wrong", INFO_CLIENT_SECRET), "client_credentials", 401},
                                           {"", "client_credentials", 401},
                                           {"Bearer " + std::string(INFO_TOKEN), "client_credentials", 401},
                                           {basic(INFO_CLIENT_ID, INFO_CLIENT_SECRET), "password", 400}}) {
        SCOPED_TRACE(c.credential + " " + c.grant);
        auto reply = infoToken(c.credential, c.grant);
        EXPECT_EQ(reply->outcome(), HttpOutcome::HttpError);
        EXPECT_EQ(reply->statusCode(), c.status);
        EXPECT_EQ(reply->body().find(INFO_TOKEN), std::string::npos);
    }
}

TEST_F(CloudServicesTest, AppInfoAnswersTheConfiguredVersionsForTheBearerToken) {
    auto reply = appInfo(INFO_TOKEN);
    ASSERT_EQ(reply->outcome(), HttpOutcome::Success) << reply->error();
    // Copies the nested value out, because the parsed document is a temporary that ends with this
    // statement; a reference would dangle.
    Json versions = parsed(*reply)["app"]["app_versions"];
    // testConfig sets 2 for Android and 5 for iOS. It leaves Windows and Mac alone, so their 1 is
    // what the server answers when nothing is configured.
    EXPECT_EQ(versions["android"]["app_ver"], 2);
    EXPECT_EQ(versions["ios"]["app_ver"], 5);
    EXPECT_EQ(versions["windows"]["app_ver"], 1);
    EXPECT_EQ(versions["mac"]["app_ver"], 1);
    EXPECT_EQ(parsed(*reply)["app"]["app_id"], "com.duduziv.readers");

    auto refused = appInfo("not-the-token");
    EXPECT_EQ(refused->statusCode(), 401);
    EXPECT_FALSE(parsed(*refused).contains("app"));
}

TEST_F(CloudServicesTest, AppServiceTokenChecksTheCredentialsAndKeepsTheDevice) {
    auto first = appToken(goodTokenRequest());
    ASSERT_EQ(first->outcome(), HttpOutcome::Success) << first->error();
    EXPECT_EQ(parsed(*first).value("accessCode", ""), ACCESS_CODE);
    const std::string device = parsed(*first).value("deviceId", "");
    // 36 is the length of a UUID written with its hyphens.
    EXPECT_EQ(device.size(), 36u);

    OrderedJson again = goodTokenRequest();
    // A device id sent along comes back unchanged, while a request without one is given a new id,
    // so the client has to keep the first.
    again["deviceId"] = device;
    EXPECT_EQ(parsed(*appToken(again)).value("deviceId", ""), device);
    EXPECT_NE(parsed(*appToken(goodTokenRequest())).value("deviceId", ""), device);

    for (const char* member : {"clientId", "clientSecret", "appId"}) {
        SCOPED_TRACE(member);
        OrderedJson wrong = goodTokenRequest();
        // Has the same UUID shape as the right values, so the refusal comes from comparing the
        // value and not from its format.
        wrong[member] = "00000000-0000-4000-8000-000000000000";
        auto reply = appToken(wrong);
        EXPECT_EQ(reply->statusCode(), 401);
        EXPECT_EQ(reply->body().find(ACCESS_CODE), std::string::npos);
        OrderedJson missing = goodTokenRequest();
        missing.erase(member);
        EXPECT_EQ(appToken(missing)->statusCode(), 401);
    }
    // A body that cannot be parsed is answered 400, unlike the 401 for JSON with a member missing.
    auto notJson = run(HttpRequest::post(url("/appauth/createToken"), "clientId=x"));
    EXPECT_EQ(notJson->statusCode(), 400);
}

TEST_F(CloudServicesTest, SendEmailIsAuthorisedByTheAccessCodeAndKeptInTheOutbox) {
    auto sent = sendEmail(ACCESS_CODE, APP_ID, "teacher@example.org");
    ASSERT_EQ(sent->outcome(), HttpOutcome::Success) << sent->error();
    EXPECT_FALSE(parsed(*sent).value("message", "").empty());

    // Each request breaks one thing: the code gives 401, the app id 403 and the empty address 400.
    EXPECT_EQ(sendEmail("wrong-code", APP_ID, "teacher@example.org")->statusCode(), 401);
    EXPECT_EQ(sendEmail(ACCESS_CODE, "wrong-app", "teacher@example.org")->statusCode(), 403);
    auto noAddress = sendEmail(ACCESS_CODE, APP_ID, "");
    EXPECT_EQ(noAddress->statusCode(), 400);
    EXPECT_FALSE(parsed(*noAddress).value("message", "").empty());

    // Only the accepted request reached the outbox, as one JSON line.
    const std::string outbox = readFile(dir / "outbox.jsonl");
    // Fatal, because the parse below takes the whole file as one document and would throw on a
    // second line.
    ASSERT_EQ(std::count(outbox.begin(), outbox.end(), '\n'), 1) << outbox;
    Json record = Json::parse(outbox);
    EXPECT_EQ(record["Email"], "teacher@example.org");
    EXPECT_EQ(record["ProductId"], "Level 1/Max’s Kite!");
    // The app id was sent only in the query, so the server must have added it to the record.
    EXPECT_EQ(record["appId"], APP_ID);
}

TEST_F(CloudServicesTest, CollectorKeepsEachHitQueryAsReceived) {
    // The escapes and the bare "&Jo", a parameter without a value, would show any decoding and
    // rebuilding of the query. Sending it twice shows that equal hits are not merged.
    const std::string query =
        "v=1&tid=UA-1-1&cid=5d6e7f80-1a2b-4c3d-8e9f-0a1b2c3d4e5f&t=pageview&dp=Level%201%21HAHA&dt=Tom&Jo";
    ASSERT_EQ(get("/collect?" + query)->outcome(), HttpOutcome::Success);
    ASSERT_EQ(get("/collect?" + query)->outcome(), HttpOutcome::Success);
    EXPECT_EQ(readFile(dir / "hits.txt"), query + "\n" + query + "\n");
}

TEST_F(CloudServicesTest, RequestLogHasOneLinePerAnswerAndNoSecrets) {
    infoToken(basic(INFO_CLIENT_ID, INFO_CLIENT_SECRET), "client_credentials");
    appInfo(INFO_TOKEN);
    appToken(goodTokenRequest());
    sendEmail(ACCESS_CODE, APP_ID, "teacher@example.org");
    get("/Rivadiv/Level%201/Max’s%20Kite%21.zip");
    get("/Rivadiv/missing.zip");

    const std::string log = readFile(dir / "requests.log");
    // The newline in each expected text ties the status to the line's end, so nothing may follow
    // it.
    for (const std::string& line :
         std::vector<std::string>{"POST /api/v2/auth/create 200\n", "POST /api/v2/info/get_app_info 200\n",
                                  "POST /appauth/createToken 200\n",
                                  std::string("POST /resource/sendEmail?appId=") + APP_ID + " 200\n",
                                  "GET /Rivadiv/missing.zip 404\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    }
    // Six requests, six lines. The reader with the escaped name is covered by this count alone, as
    // the list above leaves it out.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6) << log;
    // The last entry drops the 6 characters of "Basic ", so the encoded credential is found even
    // if it were logged without its scheme.
    for (const std::string& secret : std::vector<std::string>{
             std::string(INFO_CLIENT_SECRET), std::string(INFO_TOKEN), std::string(APP_CLIENT_SECRET),
             std::string(ACCESS_CODE), basic(INFO_CLIENT_ID, INFO_CLIENT_SECRET).substr(6)}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
}  // namespace wf::test
