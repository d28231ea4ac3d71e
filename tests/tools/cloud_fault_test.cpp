/*
 * Drives the in-process server into misbehaving and checks what the app's HTTP client reports. A
 * test turns rule texts into FaultRule values, hands them to the running server with setFaults and
 * reads outcome, status and byte counts from the request handle. Requests that need only their end
 * go through get or run, which block; those watched midway are sent directly and polled by the
 * test. Two tests call stop() on a second thread, and the last exercises the rule parser without a
 * server.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "cloud_test_support.h"

namespace wf::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A text that does not parse is recorded as a non-fatal failure and a default rule is returned, so
// the test runs on.
FaultRule fault(const std::string& text) {
    Result<FaultRule> rule = parseFaultRule(text);
    EXPECT_TRUE(rule) << text << ": " << rule.error();
    return std::move(rule).valueOr(FaultRule{});
}

class CloudFaultTest : public CloudTest {
  protected:
    void SetUp() override { startCloud(); }
    // Escaped form of `Level 1/Max’s Kite!.zip` in the sample bucket: %E2%80%99 is the curly
    // apostrophe in UTF-8.
    const std::string READER = "/Rivadiv/Level%201/Max%E2%80%99s%20Kite%21.zip";  // 1000 bytes
};

TEST_F(CloudFaultTest, StatusReplacesTheAnswerForMatchingPathsOnly) {
    // The pattern has a plain space where the request has %20, so rules are matched against the
    // decoded path.
    server->setFaults({fault("/Rivadiv/Level 1/*;status=503;body=Bucket busy; try later")});
    auto hit = get(READER);
    EXPECT_EQ(hit->outcome(), HttpOutcome::HttpError);
    EXPECT_EQ(hit->statusCode(), 503);
    EXPECT_EQ(hit->body(), "Bucket busy; try later");
    EXPECT_EQ(get("/Rivadiv/Manifest.json")->outcome(), HttpOutcome::Success);
}

TEST_F(CloudFaultTest, MethodAndTimesNarrowAFault) {
    // The HEAD rule leaves a GET for the same path alone; times=1 is used up by the first
    // Covers.zip answer, so the second returns the file.
    server->setFaults(
        {fault("/Rivadiv/*;method=HEAD;status=500"), fault("/Rivadiv/Covers.zip;status=404;times=1")});
    EXPECT_EQ(run(HttpRequest::head(url(READER)))->statusCode(), 500);
    EXPECT_EQ(get(READER)->statusCode(), 200);
    EXPECT_EQ(get("/Rivadiv/Covers.zip")->statusCode(), 404);
    EXPECT_EQ(get("/Rivadiv/Covers.zip")->statusCode(), 200);
}

TEST_F(CloudFaultTest, DelayHoldsTheAnswerBack) {
    server->setFaults({fault("/Rivadiv/Manifest.json;delay=300")});
    const auto start = Clock::now();
    auto got = get("/Rivadiv/Manifest.json");
    EXPECT_EQ(got->outcome(), HttpOutcome::Success);
    EXPECT_GE(Clock::now() - start, milliseconds(300));
}

TEST_F(CloudFaultTest, CutOffBodyIsANetworkErrorAfterTheAnnouncedLength) {
    server->setFaults({fault("*.zip;cut=100")});
    // Of the 1000 bytes announced only 100 arrive, and the missing 900 make this a network error
    // instead of a short success.
    auto got = get(READER);
    EXPECT_EQ(got->outcome(), HttpOutcome::NetworkError);
    EXPECT_EQ(got->bytesReceived(), 100u);
    // A size query still reports the whole file.
    auto head = run(HttpRequest::head(url(READER)));
    EXPECT_EQ(head->responseHeader("Content-Length"), "1000");
    // A cut on a replacement answer shortens that answer.
    server->setFaults({fault("/Rivadiv/Covers.zip;status=502;cut=4;body=Bad gateway")});
    // "Bad gateway" has 11 bytes, of which cut=4 lets "Bad " through.
    auto replaced = get("/Rivadiv/Covers.zip");
    EXPECT_EQ(replaced->statusCode(), 502);
    EXPECT_EQ(replaced->bytesReceived(), 4u);
}

TEST_F(CloudFaultTest, ThrottledBodyArrivesWholeButInParts) {
    server->setFaults({fault("/Rivadiv/Covers.zip;rate=4000")});  // 2000 bytes: about half a second
    const auto start = Clock::now();
    auto handle = client.send(HttpRequest::get(url("/Rivadiv/Covers.zip")));
    bool sawPart = false;
    ASSERT_TRUE(waitFor(
        "the throttled body", [&] { return handle->done(); },
        [&] {
            pollWithoutFrames(client);
            // The flag stays set once a poll has seen a count strictly between 0 and 2000; a body
            // delivered in one piece would jump past that range.
            sawPart |= !handle->done() && handle->bytesReceived() > 0 && handle->bytesReceived() < 2000;
            client.waitForActivity(milliseconds(5));
        },
        30));
    EXPECT_EQ(handle->outcome(), HttpOutcome::Success);
    EXPECT_EQ(handle->body(), readFile(bucketDir / "Covers.zip"));
    EXPECT_TRUE(sawPart);
    EXPECT_GE(Clock::now() - start, milliseconds(400));
}

TEST_F(CloudFaultTest, DroppedConnectionGetsNoAnswerAndNoLogLine) {
    server->setFaults({fault("/collect;drop")});
    auto got = get("/collect?v=1");
    EXPECT_EQ(got->outcome(), HttpOutcome::NetworkError);
    EXPECT_EQ(got->statusCode(), 0);
    EXPECT_TRUE(server->hitLines().empty());
    EXPECT_EQ(get("/Rivadiv/Manifest.json")->outcome(), HttpOutcome::Success);
    EXPECT_EQ(server->requestLines(), std::vector<std::string>{"GET /Rivadiv/Manifest.json 200"});
}

TEST_F(CloudFaultTest, StopEndsAPendingDelayInsteadOfWaitingItOut) {
    server->setFaults({fault("/Rivadiv/Manifest.json;delay=600000")});
    auto handle = client.send(HttpRequest::get(url("/Rivadiv/Manifest.json")));
    // Give the request time to reach the server and start its delay.
    for (auto until = Clock::now() + milliseconds(300); Clock::now() < until;) {
        pollWithoutFrames(client);
        client.waitForActivity(milliseconds(5));
    }
    // With the answer already in, stop() would meet no pending delay and the rest would prove
    // nothing.
    ASSERT_FALSE(handle->done());
    // stop() gets its own thread because this one must keep polling the client for it to notice
    // the connection ending.
    auto stopped = std::async(std::launch::async, [this] { server->stop(); });
    const auto guard = Clock::now() + std::chrono::seconds(20);
    while (stopped.wait_for(milliseconds(5)) != std::future_status::ready || !handle->done()) {
        if (Clock::now() > guard) {
            ADD_FAILURE() << "stop() waited for the delay";
            // Returning would hang too: the destructor of a future from std::async waits for its
            // task.
            std::abort();  // the hung stop cannot be undone; end the run instead of hanging it
        }
        pollWithoutFrames(client);
    }
    EXPECT_EQ(handle->outcome(), HttpOutcome::NetworkError);
}

// Has no SetUp, so a test can change config before it calls startCloud.
class CloudStopTest : public CloudTest {};

TEST_F(CloudStopTest, AnIdleKeptAliveConnectionDoesNotHoldTheStop) {
    // Far longer than the guard: a stop that waited for the idle connection would fail it.
    config.keepAliveSeconds = 600;
    startCloud();
    ASSERT_EQ(get("/Rivadiv/Manifest.json")->outcome(), HttpOutcome::Success);
    // The client keeps the connection open for a next request that never comes.
    auto stopped = std::async(std::launch::async, [this] { server->stop(); });
    if (stopped.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "stop() waited for the idle connection";
        std::abort();  // the hung stop cannot be undone; end the run instead of hanging it
    }
    // The server is gone for the client too: its next request finds nobody.
    EXPECT_EQ(get("/Rivadiv/Manifest.json")->outcome(), HttpOutcome::NetworkError);
}

TEST(FaultRuleTest, ParsesRulesAndRefusesBadOnes) {
    Result<FaultRule> rule =
        parseFaultRule("/Rivadiv/Level 1/*;method=GET;status=429;delay=5;times=2;body=a;b=c");
    ASSERT_TRUE(rule) << rule.error();
    EXPECT_EQ(rule->pattern, "/Rivadiv/Level 1/*");
    EXPECT_EQ(rule->method, "GET");
    EXPECT_EQ(rule->status, 429);
    EXPECT_EQ(rule->delayMs, 5);
    EXPECT_EQ(rule->times, 2);
    // The body takes everything after "body=", so it has to be the last field; otherwise ";b=c"
    // would be refused as an unknown key, like "loud=1" below.
    EXPECT_EQ(rule->body, "a;b=c");
    // The star also spans the slash after Sub.
    EXPECT_TRUE(rule->matches("GET", "/Rivadiv/Level 1/Sub/Max’s Kite!.zip"));
    EXPECT_FALSE(rule->matches("HEAD", "/Rivadiv/Level 1/a.zip"));
    EXPECT_FALSE(rule->matches("GET", "/Rivadiv/Level 2/a.zip"));

    // In order: no text, a path without a fault, a status that is no number, one out of range, a
    // negative cut, a zero rate, an unknown key, and a value given to drop, which takes none.
    for (const std::string& bad :
         std::vector<std::string>{"", "/x", "/x;status=abc", "/x;status=42", "/x;cut=-1", "/x;rate=0",
                                  "/x;loud=1", "/x;drop=yes"}) {
        SCOPED_TRACE(bad);
        const Result<FaultRule> refused = parseFaultRule(bad);
        EXPECT_FALSE(refused);
        EXPECT_FALSE(refused.error().empty());
    }
}

}  // namespace
}  // namespace wf::test
