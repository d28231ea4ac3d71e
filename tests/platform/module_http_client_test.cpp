// The program's HTTP client loads libcurl's module at the first network request. Local files are
// read without it; network requests wait for it and then behave as the curl client's do; a module
// that cannot be loaded fails them, saying why once.
#include "platform/module_http_client.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/log.h"
#include "guarded_wait.h"
#include "platform/poll_hooks.h"
#include "temp_dir.h"
#include "test_server.h"

namespace wf {
namespace {

using test::TempDir;
using test::TestServer;

// WF_BINARY_DIR must be a string literal set by the build, since it is joined to the file name at
// compile time.
const std::filesystem::path BUILT_MODULE = WF_BINARY_DIR "/wrenfold-http.so";

// Requests move forward only when the client is polled, so each round of the wait polls once and
// then sleeps for a millisecond to let other threads work. A timeout is reported without ending
// the test, so the checks after the call still run and show the state of the requests.
void pollUntil(ModuleHttpClient& client, const std::string& what, const std::function<bool()>& done) {
    const auto result = test::waitFor(
        what, done,
        [&] {
            pollWithoutFrames(client);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        30);
    if (!result)
        ADD_FAILURE() << result.message();
}

std::string writeFile(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::filesystem::path file = dir.path() / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(file) << text;
    return file.string();
}

// Both modules fail, but at different steps: the first file cannot be opened at all, the second
// opens and then lacks the entry point. Each must leave local reads working and give its own
// reason in every network request's error.
TEST(ModuleHttpClientTest, LocalFilesNeedNoModuleAndNetworkRequestsFailWhenItCannotBeLoaded) {
    TempDir dir;
    const std::string page = writeFile(dir, "a page.html", "<p>hi</p>");
    const struct {
        const char* name;
        std::filesystem::path module;
        std::string why;
    } cases[] = {
        {"no such file", "/nonexistent/wrenfold-http.so", "cannot load /nonexistent/wrenfold-http.so"},
        // A library of the system that is not ours: it opens, but has no entry point.
        {"not the module", "libm.so.6", "no entry point wf_make_loadable_http_client"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedMemoryLog log;
        ModuleHttpClient client(c.module, {});
        // The same file is asked for in two forms: as a file URL, where the space has to be
        // escaped as %20, and as a bare path, where it stands as it is.
        auto escaped = client.send(HttpRequest::get("file://" + dir.path().string() + "/a%20page.html"));
        auto plain = client.send(HttpRequest::get(page));
        pollUntil(client, "the local reads", [&] { return escaped->done() && plain->done(); });
        for (const auto& read : {escaped, plain}) {
            EXPECT_EQ(read->outcome(), HttpOutcome::Success) << read->error();
            EXPECT_EQ(read->body(), "<p>hi</p>");
        }
        // Loading logs a line with this prefix whether it succeeds or fails, so its absence shows
        // that no loading was tried.
        EXPECT_FALSE(log->contains("HTTP: ")) << "a local read loads nothing";

        // No server is needed at this address, because the requests fail before they reach the
        // network. The first one sets off the loading, and both wait for its result.
        auto first = client.send(HttpRequest::get("http://127.0.0.1:9/a"));
        auto second = client.send(HttpRequest::post("http://127.0.0.1:9/b", "x"));
        pollUntil(client, "the failed loading", [&] { return first->done() && second->done(); });
        // Sent after the loading has failed: the client remembers the reason, so a single poll is
        // enough to end this request with it.
        auto later = client.send(HttpRequest::head("http://127.0.0.1:9/c"));
        EXPECT_FALSE(later->done()) << "a request ends at a poll, never inside send()";
        pollWithoutFrames(client);
        for (const auto& request : {first, second, later}) {
            EXPECT_EQ(request->outcome(), HttpOutcome::NetworkError);
            EXPECT_NE(request->error().find(c.why), std::string::npos) << request->error();
        }
        // Three requests failed, yet the reason is logged once.
        EXPECT_EQ(log->count("HTTP: "), 1u) << log->text();
        EXPECT_TRUE(log->contains("HTTP: " + c.why)) << log->text();
        EXPECT_FALSE(client.isLoaded());
        EXPECT_EQ(client.activeCount(), 0u);
    }
}

TEST(ModuleHttpClientTest, RequestsSentBeforeTheModuleIsInStartOnceItIsAndEndLikeTheCurlClients) {
    TestServer server;
    server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Answer", "42");
        res.set_content("hello world", "text/plain");
    });
    server->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such reader", "text/plain");
    });
    server.start();
    // Each way of loading gets a fresh client, log and folder, so the counts below start from
    // zero; the server is shared.
    for (const auto loading :
         {ModuleHttpClient::Loading::BesideTheFrames, ModuleHttpClient::Loading::InThePoll}) {
        const bool inThePoll = loading == ModuleHttpClient::Loading::InThePoll;
        SCOPED_TRACE(inThePoll ? "in the poll" : "beside the frames");
        TempDir dir;
        ScopedMemoryLog log;
        ModuleHttpClient client(BUILT_MODULE, {}, loading);

        auto hello = client.send(HttpRequest::get(server.url("/hello")));
        auto aborted = client.send(HttpRequest::get(server.url("/hello")));
        HttpRequest toFile = HttpRequest::get(server.url("/hello"));
        // The folder "saved" does not exist yet, so the client has to create it before it can
        // write the body.
        toFile.bodyFile = (dir.path() / "saved" / "hello.txt").string();
        auto saved = client.send(toFile);
        EXPECT_EQ(client.activeCount(), 3u);
        // Aborting a request that still waits for the module takes effect at once, without a poll:
        // the handle is done and the active count drops from 3 to 2.
        client.abort(*aborted);
        EXPECT_TRUE(aborted->done());
        EXPECT_EQ(aborted->error(), "Request aborted");
        EXPECT_EQ(client.activeCount(), 2u);
        // Only loading in the poll has a fixed moment to check: not before the first poll, and
        // complete when that poll returns.
        if (inThePoll) {
            EXPECT_FALSE(client.isLoaded());
            pollWithoutFrames(client);
            EXPECT_TRUE(client.isLoaded()) << "loaded in the first poll";
        }

        pollUntil(client, "the requests sent before the module",
                  [&] { return hello->done() && saved->done(); });
        EXPECT_TRUE(client.isLoaded());
        EXPECT_EQ(log->count("HTTP: loaded " + BUILT_MODULE.string()), 1u) << log->text();
        EXPECT_EQ(hello->outcome(), HttpOutcome::Success) << hello->error();
        EXPECT_EQ(hello->statusCode(), 200);
        EXPECT_EQ(hello->body(), "hello world");
        // The server sent "X-Answer", so looking it up in lower case shows that header names match
        // regardless of case.
        EXPECT_EQ(hello->responseHeader("x-answer"), "42");
        EXPECT_EQ(saved->outcome(), HttpOutcome::Success) << saved->error();
        std::ifstream savedFile(toFile.bodyFile);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(savedFile), {}), "hello world");

        // Once it is in, a request goes straight to it.
        auto missing = client.send(HttpRequest::get(server.url("/missing")));
        pollUntil(client, "the request sent after the module", [&] { return missing->done(); });
        // A 404 is an answer, not a failure of the network: it has an outcome of its own and keeps
        // its status and body for the caller.
        EXPECT_EQ(missing->outcome(), HttpOutcome::HttpError);
        EXPECT_EQ(missing->statusCode(), 404);
        EXPECT_EQ(missing->body(), "no such reader");
        EXPECT_EQ(client.activeCount(), 0u);
        EXPECT_EQ(log->count("HTTP: "), 1u) << "loaded once: " << log->text();
    }
}

TEST(ModuleHttpClientTest, AClientGoneBeforeItsModuleEndsWhatWaitedAsAborted) {
    TempDir dir;
    const std::string page = writeFile(dir, "page.html", "<p>hi</p>");
    // Declared outside the block so that the handles outlive the client; its destructor has to end
    // them, as nobody can poll them afterwards.
    std::shared_ptr<HttpRequestHandle> waiting, reading;
    {
        ModuleHttpClient client(BUILT_MODULE, {});
        waiting = client.send(HttpRequest::get("http://127.0.0.1:9/a"));
        // No poll ever runs here, so even this local read is still pending when the client goes.
        reading = client.send(HttpRequest::get(page));
    }
    for (const auto& request : {waiting, reading}) {
        EXPECT_TRUE(request->done());
        EXPECT_EQ(request->outcome(), HttpOutcome::NetworkError);
        EXPECT_EQ(request->error(), "Request aborted");
    }
}

}  // namespace
}  // namespace wf
