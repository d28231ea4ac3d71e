/*
 * Drives CurlHttpClient end to end against servers run by the tests on the local machine, and
 * against local files. A typical test registers its routes, starts the server, sends a request and
 * then polls the client from the test thread until the handle is done, because sending alone moves
 * nothing. Handlers answer on server threads, so what they learn of a request comes back through a
 * mutex-guarded record. Outcome, body, headers and the files left on disk are then checked, with a
 * temporary directory holding the download targets. Tables of cases run one check over many
 * replies, and time guards turn a hang into a failure.
 */
#include "platform/curl_http_client.h"

#include "platform/atomic_file.h"
#include "platform/poll_hooks.h"

#include "file_size_limit.h"
#include "guarded_wait.h"
#include "silent_server.h"
#include "temp_dir.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace wf {
namespace {

using namespace std::chrono_literals;
using test::SilentServer;
using test::TempDir;
using test::TestServer;

// Polls like the frame loop does, with a guard that fails a hang instead of waiting forever.
// Returns the number of polls ("frames") it took.
int pollUntilDone(CurlHttpClient& client, const HttpRequestHandle& handle, std::chrono::seconds guard = 30s) {
    // Counts turns of the step function. The condition is tested before the first turn, so a
    // handle that is already done returns 0.
    int frames = 0;
    const auto result = test::waitFor(
        "the request to " + handle.request().url + " finishing", [&] { return handle.done(); },
        [&] {
            pollWithoutFrames(client);
            ++frames;
            // The sleep is skipped when this poll finished the request, which would otherwise cost
            // up to 5 ms more with nothing left to wait for.
            if (!handle.done())
                client.waitForActivity(5ms);
        },
        std::chrono::duration<double>(guard).count());
    // ADD_FAILURE records the failure but lets the caller go on, as a fatal assertion cannot be
    // used in a function that returns a value. Callers for which a hang is likely assert done()
    // themselves afterwards.
    if (!result)
        ADD_FAILURE() << result.message();
    return frames;
}

// What the server saw of the last request.
struct Seen {
    // Handlers write the fields below on a server thread while the test thread reads them, so both
    // sides take this lock.
    std::mutex mutex;
    std::string method;
    std::string body;
    httplib::Headers headers;

    void record(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        method = request.method;
        body = request.body;
        headers = request.headers;
    }
    // Taken under the lock: the reply reaches the test through the socket, an order the memory
    // model does not count.
    std::string lastMethod() {
        std::lock_guard lock(mutex);
        return method;
    }
    std::string lastBody() {
        std::lock_guard lock(mutex);
        return body;
    }
    // Gathers every header of that name; httplib compares header names without regard to case, so
    // "authorization" and "Authorization" land together. An empty result means the header was not
    // sent, and two elements would reveal a duplicate.
    std::vector<std::string> values(const std::string& name) {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        auto [from, to] = headers.equal_range(name);
        for (auto it = from; it != to; ++it) {
            out.push_back(it->second);
        }
        return out;
    }
};

// Gives a test a plain HTTP server with a set of fixed routes, an empty record of the last request
// and a client with default options. gtest builds a new fixture for each test, so nothing recorded
// in one is seen in another. Members are destroyed in reverse order, so the client ends its
// requests while the server still exists.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Answer", "42");
            res.set_content("hello world", "text/plain");
        });
        // Chunked transfer carries no Content-Length, which makes this the route for a reply whose
        // size is not known in advance.
        server->Get("/unsized", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                sink.write("chunk", 5);
                sink.done();
                return true;
            });
        });
        server->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such reader", "text/plain");
        });
        // The same status without a body of the test's own, for the case where the error text must
        // come from the status alone.
        server->Get("/missing-empty",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server->Get("/old",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
        server->Get("/new", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Final", "yes");
            res.set_content("arrived", "text/plain");
        });
        // 256 KiB is four times the 64 KiB the disk test allows, so the body is sure to run into
        // that limit.
        server->Get("/archive.zip", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(256 * 1024, 'z'), "application/zip");
        });
        server->Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // Recorded before the reply is set, so the record is complete by the time the client
            // can see the request finish.
            seen.record(req);
            res.set_content("posted", "text/plain");
        });
        // Started after the routes are registered, so no request can arrive while the table of
        // handlers is still being filled.
        server.start();
    }

    TestServer server;
    Seen seen;
    CurlHttpClient client;
};

TEST_F(HttpClientTest, GetKeepsBodyStatusAndHeadersInMemory) {
    auto handle = client.send(HttpRequest::get(server.url("/hello")));
    EXPECT_FALSE(handle->done()) << "sending must not do the work";
    pollUntilDone(client, *handle);

    EXPECT_EQ(handle->outcome(), HttpOutcome::Success);
    EXPECT_EQ(handle->statusCode(), 200);
    EXPECT_EQ(handle->body(), "hello world");
    // Counts body bytes alone: "hello world" is 11 bytes, and the status line and headers add
    // nothing.
    EXPECT_EQ(handle->bytesReceived(), 11u);
    // Asked for in lower case although the server sent "X-Answer": the lookup must not depend on
    // the case of the name.
    EXPECT_EQ(handle->responseHeader("x-answer"), "42");
    EXPECT_EQ(handle->progress(), 1.0f);
    EXPECT_TRUE(handle->error().empty());
    // A finished request leaves the client's active count although the test still holds its handle
    // and goes on reading it.
    EXPECT_EQ(client.activeCount(), 0u);
}

// Both requests are in flight on one client, so polling for the first moves the second along too,
// and the second wait may take no polls at all.
TEST_F(HttpClientTest, HeadReportsContentLengthOnlyWhenAnnounced) {
    auto sized = client.send(HttpRequest::head(server.url("/hello")));
    auto unsized = client.send(HttpRequest::head(server.url("/unsized")));
    pollUntilDone(client, *sized);
    pollUntilDone(client, *unsized);

    EXPECT_EQ(sized->outcome(), HttpOutcome::Success);
    // The length is the one a GET would bring, 11 for "hello world", while the body itself stays
    // empty.
    EXPECT_EQ(sized->responseHeader("Content-Length"), "11");
    EXPECT_TRUE(sized->body().empty());
    EXPECT_EQ(unsized->outcome(), HttpOutcome::Success);
    // nullopt keeps "the server did not say" apart from a length of 0, which would be an announced
    // empty body.
    EXPECT_EQ(unsized->responseHeader("Content-Length"), std::nullopt);
}

TEST_F(HttpClientTest, FormPostSendsEncodedFieldsAndHeadersInOrder) {
    HttpRequest request = HttpRequest::postForm(
        server.url("/echo"),
        {{"name", "Jörg Smith"}, {"note", "a&b=c+d"}, {"grant_type", "client_credentials"}});
    // Authorization is given twice in different case: the later value must replace the earlier one
    // instead of being sent beside it.
    request.headers = {{"Authorization", "Basic first"}, {"X-Extra", "1"}, {"authorization", "Basic second"}};
    auto handle = client.send(request);
    pollUntilDone(client, *handle);

    ASSERT_EQ(handle->outcome(), HttpOutcome::Success) << handle->error();
    EXPECT_EQ(handle->body(), "posted");
    EXPECT_EQ(seen.lastMethod(), "POST");
    // The fields keep their order. The letter ö becomes its two UTF-8 bytes, %C3%B6, the blank
    // becomes +, and the &, = and + inside a value are escaped, since bare ones would be read as
    // separators or blanks.
    EXPECT_EQ(seen.lastBody(), "name=J%C3%B6rg+Smith&note=a%26b%3Dc%2Bd&grant_type=client_credentials");
    EXPECT_EQ(seen.values("Content-Type"), std::vector<std::string>{"application/x-www-form-urlencoded"});
    EXPECT_EQ(seen.values("Authorization"), std::vector<std::string>{"Basic second"});
    EXPECT_EQ(seen.values("X-Extra"), std::vector<std::string>{"1"});
    // libcurl adds an "Expect: 100-continue" header of its own to some POSTs, which makes the
    // client wait for an interim reply before it sends the body.
    EXPECT_TRUE(seen.values("Expect").empty());
}

TEST_F(HttpClientTest, CallerContentTypeReplacesTheFormOne) {
    HttpRequest request = HttpRequest::postForm(server.url("/echo"), {{"a", "1"}});
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
    auto handle = client.send(request);
    pollUntilDone(client, *handle);

    // Comparing with a list of one element also shows that the default form type was not sent
    // beside the caller's.
    EXPECT_EQ(seen.values("Content-Type"),
              std::vector<std::string>{"application/x-www-form-urlencoded; charset=utf-8"});
}

TEST_F(HttpClientTest, RawPostSendsBodyUnchangedWithOnlyTheCallersContentType) {
    const std::string json = R"({"Email":"a@b.c","ProductId":"Level 1 Book 2"})";
    HttpRequest typed = HttpRequest::post(server.url("/echo"), json);
    typed.headers = {{"Content-Type", "application/json"}};
    auto handle = client.send(typed);
    pollUntilDone(client, *handle);
    // The quotes, braces and @ arrive as written, where the form encoding would have escaped them.
    EXPECT_EQ(seen.lastBody(), json);
    EXPECT_EQ(seen.values("Content-Type"), std::vector<std::string>{"application/json"});

    // Without a caller's type the body goes untyped: no form type slipped in by the library.
    auto untyped = client.send(HttpRequest::post(server.url("/echo"), "plain"));
    pollUntilDone(client, *untyped);
    // The record holds just the latest request, so these checks concern the untyped one; those on
    // the typed request had to come before it was sent.
    EXPECT_EQ(seen.lastBody(), "plain");
    EXPECT_TRUE(seen.values("Content-Type").empty());
}

// HttpError means that a server did answer, so status and body are there to read, unlike
// NetworkError, where no usable reply came. The empty page shows that the error text does not
// depend on the body.
TEST_F(HttpClientTest, StatusFrom400IsAnHttpErrorThatKeepsTheBody) {
    struct Case {
        const char* path;
        const char* body;
    };
    for (const Case& c : {Case{"/missing", "no such reader"}, Case{"/missing-empty", ""}}) {
        SCOPED_TRACE(c.path);
        auto handle = client.send(HttpRequest::get(server.url(c.path)));
        pollUntilDone(client, *handle);
        EXPECT_EQ(handle->outcome(), HttpOutcome::HttpError);
        EXPECT_EQ(handle->statusCode(), 404);
        EXPECT_EQ(handle->body(), c.body);
        EXPECT_NE(handle->error().find("404"), std::string::npos) << handle->error();
    }
}

TEST_F(HttpClientTest, HttpErrorBodyNeverLandsInTheBodyFile) {
    TempDir dir;
    for (const char* path : {"/missing", "/missing-empty"}) {
        SCOPED_TRACE(path);
        HttpRequest request = HttpRequest::get(server.url(path));
        request.bodyFile = (dir / "readerArchive.zip").string();
        auto handle = client.send(request);
        pollUntilDone(client, *handle);

        EXPECT_EQ(handle->outcome(), HttpOutcome::HttpError);
        EXPECT_TRUE(handle->body().empty());
        // The body reads as empty for both routes, so this flag is what tells a page that was not
        // kept from one that was kept and empty.
        EXPECT_FALSE(handle->bodyInMemory());
        // Checks the whole directory, not just the target name, so a temporary file left behind
        // would fail the test too.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "an error page is no archive";
    }
}

TEST_F(HttpClientTest, ABodyTheDiskRefusesIsADiskErrorAndLeavesNoFile) {
    TempDir dir;
    HttpRequest request = HttpRequest::get(server.url("/archive.zip"));
    request.bodyFile = (dir / "readerArchive.zip").string();
    // Declared outside the block so that the result can be checked after the size limit has been
    // lifted.
    std::shared_ptr<HttpRequestHandle> handle;
    {
        // The first 64 KiB fit and a later write fails, so the error strikes part-way through the
        // body. The limit holds for the whole process, so the block ends it before the checks,
        // whose own output may go to a file.
        test::FileSizeLimit full(64 * 1024);
        handle = client.send(request);
        pollUntilDone(client, *handle);
    }
    EXPECT_EQ(handle->outcome(), HttpOutcome::DiskError) << handle->error();
    EXPECT_NE(handle->error().find("readerArchive.zip"), std::string::npos) << handle->error();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // The whole body arrived but cannot be put in place, found only when its file is renamed.
    std::filesystem::create_directories(dir / "taken/inside");
    // A rename cannot put a plain file in the place of a directory, so here each write succeeds
    // and the last step fails.
    request.bodyFile = (dir / "taken").string();
    auto blocked = client.send(request);
    pollUntilDone(client, *blocked);
    EXPECT_EQ(blocked->outcome(), HttpOutcome::DiskError) << blocked->error();
    EXPECT_NE(blocked->error().find("taken"), std::string::npos) << blocked->error();
    // The directory that stood in the way keeps its contents, and the temporary file with the
    // complete body is removed.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken/inside"));
    EXPECT_FALSE(std::filesystem::exists(AtomicFileWriter::temporaryNameFor(dir / "taken")));
}

// A line break in a header would end its line and start one of the text's own making: such a
// request is not sent at all, and the error does not show the value.
TEST_F(HttpClientTest, AHeaderThatWouldBreakItsLineStopsTheRequestBeforeItIsSent) {
    // The cases are CR LF in a value, a bare LF in a value, a break in the name, and a NUL byte.
    // The last needs its explicit length: "Bearer secret" is 13 characters, the NUL and the X make
    // 15, and without the count the string would end at the NUL.
    const std::vector<HttpHeader> headers = {{"If-None-Match", "\"a\"\r\nX-Injected: secret"},
                                             {"If-Range", "\"a\"\nX-Injected: secret"},
                                             {"X-Name\r\nX-Injected", "secret"},
                                             {"Authorization", std::string("Bearer secret\0X", 15)}};
    for (const HttpHeader& header : headers) {
        SCOPED_TRACE(testing::PrintToString(header.first));
        HttpRequest request = HttpRequest::post(server.url("/echo"), "{}");
        // A harmless header comes first, so a check that looked at the first header alone would
        // let the bad one through.
        request.headers = {{"X-Fine", "1"}, header};
        auto handle = client.send(request);
        pollUntilDone(client, *handle);
        EXPECT_EQ(handle->outcome(), HttpOutcome::NetworkError);
        // Compared as a whole, so neither the header's name nor its value can slip into the
        // message.
        EXPECT_EQ(handle->error(), "A request header holds a line break; the request is not sent");
        // Status 0 stands for no HTTP reply at all.
        EXPECT_EQ(handle->statusCode(), 0);
    }
    // Locks by hand because it reads the field directly. The record starts empty and is shared by
    // the four cases, so if one request had got through, "POST" would stand here.
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.method, "") << "a request reached the server";
}

TEST_F(HttpClientTest, RedirectIsFollowedAndOnlyTheFinalHeadersKept) {
    auto handle = client.send(HttpRequest::get(server.url("/old")));
    pollUntilDone(client, *handle);

    EXPECT_EQ(handle->outcome(), HttpOutcome::Success);
    EXPECT_EQ(handle->statusCode(), 200);
    EXPECT_EQ(handle->body(), "arrived");
    EXPECT_EQ(handle->responseHeader("X-Final"), "yes");
    // Location belonged to the redirect answer. Keeping headers from both answers would let a
    // caller mistake the first one's for those of the final page.
    EXPECT_EQ(handle->responseHeader("Location"), std::nullopt);
}

// Redirects are followed over http and https only, and not without end: one to the device's own
// files or to another scheme, and a chain longer than twenty, end as network errors.
TEST(HttpClientRedirects, RedirectsKeepToTheWebAndEndAfterTwenty) {
    TestServer server;
    server->Get("/new", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("arrived", "text/plain");
    });
    // Counts down one hop per request, and hop 0 leads on to /new. From /hop/19 that makes 19
    // redirects to reach /hop/0 and one more to /new, 20 in total; /hop/20 needs 21 and so passes
    // the limit.
    server->Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const int left = std::stoi(req.matches[1].str());
        res.set_redirect(left == 0 ? "/new" : "/hop/" + std::to_string(left - 1));
    });
    // The client does read file URLs when a caller asks for one, so the refusal must come from the
    // rule for redirects and not from a missing scheme.
    server->Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    server->Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("ftp://127.0.0.1/Manifest.json");
    });
    server.start();
    CurlHttpClient client;
    struct Case {
        const char* path;
        HttpOutcome outcome;
    };
    for (const Case& c :
         {Case{"/hop/19", HttpOutcome::Success}, Case{"/hop/20", HttpOutcome::NetworkError},
          Case{"/to-file", HttpOutcome::NetworkError}, Case{"/to-ftp", HttpOutcome::NetworkError}}) {
        SCOPED_TRACE(c.path);
        auto handle = client.send(HttpRequest::get(server.url(c.path)));
        pollUntilDone(client, *handle);
        EXPECT_EQ(handle->outcome(), c.outcome) << handle->error();
        // A redirect that is refused leaves the body empty as well, so a caller cannot take part
        // of an intermediate page for the answer.
        EXPECT_EQ(handle->body(), c.outcome == HttpOutcome::Success ? "arrived" : "");
    }
}

// A port nobody listens on: bound for a moment to learn a free number, then closed.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system to pick a free port; getsockname then reads back which one it chose.
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order, so it is turned round before it goes into a URL as
    // a decimal number. Nothing reserves it after the close, so callers use it at once.
    return ntohs(address.sin_port);
}

// The refused connection must still end through the normal polling path, with an error text and a
// status of 0, as no HTTP reply came.
TEST(HttpClientNetwork, ClosedPortIsANetworkError) {
    CurlHttpClient client;
    auto handle = client.send(HttpRequest::get("http://127.0.0.1:" + std::to_string(closedPort()) + "/x"));
    pollUntilDone(client, *handle);

    EXPECT_EQ(handle->outcome(), HttpOutcome::NetworkError);
    EXPECT_EQ(handle->statusCode(), 0);
    EXPECT_FALSE(handle->error().empty());
}

TEST(HttpClientNetwork, ASilentServerEndsAsANetworkErrorOnceALimitRunsOut) {
    // http: connected at once, then no answer: the low-speed limit ends it. https: the secure
    // handshake never completes: the connect time-out ends it, whatever the low-speed limit.
    struct Case {
        const char* scheme;
        CurlHttpClientOptions options;
    };
    // Each case sets the limit under test to 1 second and the other to 30, which is beyond the
    // 10-second guard below. If the wrong limit were the one at work, the guard would run out and
    // the case would fail.
    for (const Case& c : {Case{"http", {.connectTimeoutSeconds = 30, .lowSpeedTimeSeconds = 1}},
                          Case{"https", {.connectTimeoutSeconds = 1, .lowSpeedTimeSeconds = 30}}}) {
        SCOPED_TRACE(c.scheme);
        SilentServer silent;
        CurlHttpClient client(c.options);
        auto get = client.send(HttpRequest::get(silent.url("/Manifest.json", c.scheme)));
        auto head = client.send(HttpRequest::head(silent.url("/Manifest.json", c.scheme)));
        // GET and HEAD share the client and wait side by side, so the second has usually run out
        // its time while the first was being polled.
        for (const auto& handle : {get, head}) {
            pollUntilDone(client, *handle, 10s);
            // The poll helper records a hang but returns, so this stops the test before it reads
            // the outcome of an unfinished request.
            ASSERT_TRUE(handle->done());
            EXPECT_EQ(handle->outcome(), HttpOutcome::NetworkError);
            EXPECT_FALSE(handle->error().empty());
        }
    }
}

// A byte every tenth of a second passes the low-speed limit for ever: only the request's own time
// ends it, whether it is kept in memory or streamed to a file.
TEST(HttpClientNetwork, ASlowDripEndsOnceTheRequestsTimeRunsOut) {
    TestServer server;
    server->Get("/drip", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(100ms);
            // The write reports failure once the client has hung up, and returning that ends the
            // provider. Without it the server thread would go on dripping after the request is
            // over.
            return sink.write(" ", 1);
        });
    });
    server.start();
    TempDir dir;
    CurlHttpClient client;
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "to a file" : "in memory");
        HttpRequest request = HttpRequest::get(server.url("/drip"));
        // One second lets several bytes through at ten a second, and stays far below the 10-second
        // guard.
        request.maxSeconds = 1;
        if (toFile)
            request.bodyFile = (dir / "Manifest.json").string();
        auto handle = client.send(request);
        pollUntilDone(client, *handle, 10s);
        ASSERT_TRUE(handle->done());
        EXPECT_EQ(handle->outcome(), HttpOutcome::NetworkError);
        EXPECT_NE(handle->error().find("timed out"), std::string::npos) << handle->error();
        // Shows that the time ran out in the middle of the body and not while still connecting,
        // which would end with the same outcome.
        EXPECT_GT(handle->bytesReceived(), 0u) << "the drip never reached the client";
        EXPECT_FALSE(std::filesystem::exists(dir / "Manifest.json"));
    }
}

TEST(HttpClientNetwork, AbortAndClientShutdownEndWaitingRequests) {
    TestServer server;
    server->Get("/x",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    server.start();
    // The handles are declared outside the block so that they outlive the client, whose destructor
    // has to settle the request still waiting.
    std::shared_ptr<HttpRequestHandle> aborted;
    std::shared_ptr<HttpRequestHandle> orphaned;
    {
        CurlHttpClient client;
        aborted = client.send(HttpRequest::get(server.url("/x")));
        orphaned = client.send(HttpRequest::get(server.url("/x")));
        // Nothing has been polled yet, so the abort must finish the handle by itself, at once, and
        // without touching the other request.
        client.abort(*aborted);
        EXPECT_TRUE(aborted->done());
        EXPECT_EQ(client.activeCount(), 1u);
    }
    EXPECT_EQ(aborted->outcome(), HttpOutcome::NetworkError);
    EXPECT_EQ(aborted->error(), "Request aborted");
    ASSERT_TRUE(orphaned->done());
    // No poll ran after the client went: a handle left pending here would keep its owner waiting
    // for ever.
    EXPECT_EQ(orphaned->outcome(), HttpOutcome::NetworkError);
}

// Self-signed certificate for 127.0.0.1, made with the openssl command.
bool makeCertificate(const TempDir& dir) {
    // The address also stands in subjectAltName as an IP entry, where a client looks when the host
    // in the URL is numeric. -nodes leaves the key without a passphrase, so the server can load it
    // unattended. The paths are quoted because the command goes through a shell.
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' >/dev/null 2>&1";
    // The command's output is thrown away, so a missing or failing openssl shows up just as false;
    // callers assert on it before using the files.
    return std::system(command.c_str()) == 0;
}

TEST(HttpClientTls, SelfSignedServerFailsUnlessTrustedThroughTheCaFile) {
    TempDir dir;
    ASSERT_TRUE(makeCertificate(dir));
    TestServer server(
        std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str()));
    server->Get("/secure", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret page", "text/plain");
    });
    server.start();

    // Uses the default trust settings, under which a certificate that signs itself has no known
    // issuer. Server and path are the same for both clients, so the CA file alone makes the
    // difference.
    CurlHttpClient normal;
    auto refused = normal.send(HttpRequest::get(server.url("/secure", "https")));
    pollUntilDone(normal, *refused);
    EXPECT_EQ(refused->outcome(), HttpOutcome::NetworkError);
    // The handshake fails before a request is sent, so nothing of the page may show up.
    EXPECT_TRUE(refused->body().empty());

    // A self-signed certificate is its own issuer, so the same file serves as the list of
    // authorities.
    CurlHttpClient trusting({.caFile = (dir / "cert.pem").string()});
    auto accepted = trusting.send(HttpRequest::get(server.url("/secure", "https")));
    pollUntilDone(trusting, *accepted);
    EXPECT_EQ(accepted->outcome(), HttpOutcome::Success) << accepted->error();
    EXPECT_EQ(accepted->body(), "secret page");
}

// A secure request keeps to TLS through its redirects: one that leads to plain http ends as a
// network error and brings nothing of the plain server's answer.
TEST(HttpClientTls, ARedirectFromHttpsToPlainHttpIsNotFollowed) {
    TempDir dir;
    ASSERT_TRUE(makeCertificate(dir));
    TestServer plain;
    // Both servers offer the same path with different text, so the body tells which of them
    // answered.
    plain->Get("/Manifest.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("from the plain server", "text/plain");
    });
    plain.start();
    TestServer secure(
        std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str()));
    secure->Get("/to-plain", [&plain](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain.url("/Manifest.json"));
    });
    // A Location without scheme or host is resolved against the current URL, so this redirect
    // stays on https.
    secure->Get("/to-secure",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/Manifest.json"); });
    secure->Get("/Manifest.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("from the secure server", "text/plain");
    });
    secure.start();

    CurlHttpClient client({.caFile = (dir / "cert.pem").string()});
    auto downgraded = client.send(HttpRequest::get(secure.url("/to-plain", "https")));
    // The counterpart to the refused redirect: it shows that secure redirects still work, so the
    // first failure is due to the change of scheme alone.
    auto kept = client.send(HttpRequest::get(secure.url("/to-secure", "https")));
    pollUntilDone(client, *downgraded);
    pollUntilDone(client, *kept);
    EXPECT_EQ(downgraded->outcome(), HttpOutcome::NetworkError);
    EXPECT_EQ(downgraded->body(), "");
    EXPECT_EQ(kept->outcome(), HttpOutcome::Success) << kept->error();
    EXPECT_EQ(kept->body(), "from the secure server");
}

TEST(HttpClientDownload, LargeBodyArrivesWholeInBoundedPollsAndCanBeCutPartWay) {
    // 50 MiB at about 1 MiB a poll needs some fifty polls, enough to watch progress and to cut the
    // transfer in the middle.
    constexpr std::size_t SIZE = 50u << 20;
    // A small budget, so the body spans many polls and is held back by curl between most of them.
    constexpr std::size_t PER_POLL = 1u << 20;
    std::string payload(SIZE, '\0');
    for (std::size_t i = 0; i < SIZE; ++i) {
        // The value moves on by 7 per byte and by 1 more per 4096-byte block: block 0 starts with
        // 0, block 1 with 1, as 4096 * 7 is a multiple of 256. A block that is lost or swapped
        // with its neighbour therefore shows in the comparison.
        payload[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    }
    TestServer server;
    server->Get("/big.zip", [&payload](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(payload.size(), "application/zip",
                                 [&payload](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Hands out at most 1 MiB per call; httplib calls again with
                                     // the next offset until the announced size is served.
                                     sink.write(payload.data() + offset, std::min<size_t>(length, 1 << 20));
                                     return true;
                                 });
    });
    server.start();
    TempDir dir;
    const auto target = dir / "new/folders/readerArchive.zip";

    for (const bool toFile : {true, false}) {
        SCOPED_TRACE(toFile ? "streamed to a file" : "kept in memory");
        // Laid down before the request, so the file pass must replace an existing archive and not
        // merely create a new one.
        test::writeFile(target, "an older archive");
        HttpRequest request = HttpRequest::get(server.url("/big.zip"));
        if (toFile) {
            request.bodyFile = target.string();
        }
        CurlHttpClient client({.bodyBytesPerPoll = PER_POLL});
        auto handle = client.send(request);
        std::vector<float> seenProgress;
        std::uint64_t largestPoll = 0;
        // Written out here instead of using the shared poll helper, because the bytes gained and
        // the progress must be sampled after each single poll.
        ASSERT_TRUE(test::waitFor(
            "the download finishing", [&] { return handle->done(); },
            [&] {
                const std::uint64_t before = handle->bytesReceived();
                pollWithoutFrames(client);
                largestPoll = std::max(largestPoll, handle->bytesReceived() - before);
                seenProgress.push_back(handle->progress());
                if (!handle->done()) {
                    client.waitForActivity(2ms);
                }
            },
            60.0));

        ASSERT_EQ(handle->outcome(), HttpOutcome::Success) << handle->error();
        EXPECT_EQ(handle->bytesReceived(), SIZE);
        // curl delivers the body a buffer at a time, so a poll may pass its budget by up to one
        // receive buffer before it stops.
        EXPECT_LE(largestPoll, PER_POLL + CurlHttpClient::RECEIVE_BUFFER_BYTES) << "one poll took too much";
        EXPECT_TRUE(std::ranges::is_sorted(seenProgress)) << "progress went backwards";
        // Guards against progress that jumps from 0 straight to 1, which the order check above
        // would accept.
        EXPECT_TRUE(std::ranges::any_of(seenProgress, [](float p) { return p > 0.0f && p < 1.0f; }))
            << "no frame saw the download part-way";
        EXPECT_EQ(seenProgress.back(), 1.0f);
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both 50 MiB strings on a
        // mismatch.
        EXPECT_TRUE((toFile ? test::readFile(target) : handle->body()) == payload)
            << "body differs from what was served";
        EXPECT_EQ(handle->body().empty(), toFile);
        EXPECT_FALSE(std::filesystem::exists(AtomicFileWriter::temporaryNameFor(target)));
    }

    // Cut off once part of the body is in (and the rest held back): the old file stays as it was.
    test::writeFile(target, "an older archive");
    HttpRequest request = HttpRequest::get(server.url("/big.zip"));
    request.bodyFile = target.string();
    CurlHttpClient client({.bodyBytesPerPoll = PER_POLL});
    auto handle = client.send(request);
    // The condition also accepts a finished request, so an early failure ends the wait at once;
    // the assertion below then tells it from a body that has begun to arrive.
    ASSERT_TRUE(test::waitFor(
        "part of the body arriving", [&] { return handle->done() || handle->bytesReceived() > 0; },
        [&] {
            pollWithoutFrames(client);
            client.waitForActivity(2ms);
        }));
    ASSERT_FALSE(handle->done());
    client.abort(*handle);
    // Checked straight after the abort with no poll between: the outcome, the untouched old file
    // and the removed temporary must all be settled when abort returns.
    EXPECT_EQ(handle->outcome(), HttpOutcome::NetworkError);
    EXPECT_EQ(handle->error(), "Request aborted");
    EXPECT_EQ(test::readFile(target), "an older archive");
    EXPECT_FALSE(std::filesystem::exists(AtomicFileWriter::temporaryNameFor(target)));
}

TEST(HttpClientFiles, FileUrlsAndPlainPathsReadLocalFiles) {
    TempDir dir;
    test::writeFile(dir / "assets dir/Manifest.json", R"({"version":"3"})");
    const std::string path = (dir / "assets dir/Manifest.json").string();
    std::string encoded = path;
    // The three spellings of one file are a URL with the blank as %20, a URL with a bare blank,
    // and a path without a scheme.
    encoded.replace(encoded.find("assets dir"), 10, "assets%20dir");

    CurlHttpClient client({.bodyBytesPerPoll = 4});  // small slices: the read spans several polls
    for (const std::string& url : {"file://" + encoded, "file://" + path, path}) {
        SCOPED_TRACE(url);
        auto handle = client.send(HttpRequest::get(url));
        const int frames = pollUntilDone(client, *handle);
        EXPECT_EQ(handle->outcome(), HttpOutcome::Success) << handle->error();
        EXPECT_EQ(handle->body(), R"({"version":"3"})");
        // The text is 15 bytes, so slices of 4 need four reads: 4, 4, 4 and 3. One or two polls
        // would mean that the budget does not apply to local files.
        EXPECT_GT(frames, 2);
    }

    // A copy is synced and renamed into place on the disk thread: the poll that reads its last
    // bytes does not wait for that, and a later one reports it in place.
    HttpRequest copy = HttpRequest::get("file://" + path);
    copy.bodyFile = (dir / "copy/Manifest.json").string();
    // The default budget takes the 15 bytes in one poll, so the check after it catches the moment
    // between the last read and the rename.
    CurlHttpClient wholeReads;
    auto copied = wholeReads.send(copy);
    pollWithoutFrames(wholeReads);
    EXPECT_FALSE(copied->done());
    pollUntilDone(wholeReads, *copied);
    EXPECT_EQ(copied->outcome(), HttpOutcome::Success);
    EXPECT_EQ(test::readFile(dir / "copy/Manifest.json"), R"({"version":"3"})");

    auto missing = client.send(HttpRequest::get("file://" + (dir / "nothing.json").string()));
    pollUntilDone(client, *missing);
    // A missing local file ends like an unreachable server, so callers handle both in one way; the
    // message carries the file's name.
    EXPECT_EQ(missing->outcome(), HttpOutcome::NetworkError);
    EXPECT_NE(missing->error().find("nothing.json"), std::string::npos) << missing->error();

    // A pipe with no writer and a device without end are refused at once instead of holding the
    // frame: the open would wait for ever, the read never end.
    const std::string pipe = (dir / "pipe").string();
    // The error must come from looking at the kind of file before it is opened for reading, so no
    // byte is counted for either.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& url : {"file://" + pipe, std::string("file:///dev/zero")}) {
        SCOPED_TRACE(url);
        auto special = client.send(HttpRequest::get(url));
        pollUntilDone(client, *special);
        EXPECT_EQ(special->outcome(), HttpOutcome::NetworkError);
        EXPECT_NE(special->error().find("is not a plain file"), std::string::npos) << special->error();
        EXPECT_EQ(special->bytesReceived(), 0u);
    }
}

// Answers every connection with a body of `size` bytes and no length, ended by closing, as an
// HTTP/1.0 server does; on 127.0.0.1, on a port the system picks.
class CloseDelimitedServer {
  public:
    // The listener and the body are built before the thread starts, because the thread uses both
    // from its first turn.
    explicit CloseDelimitedServer(std::size_t size) : m_listener(), m_body(size, 'c') {
        m_thread = std::thread([this] {
            while (true) {
                const int fd = ::accept(m_listener.fd(), nullptr, nullptr);
                // accept fails once the destructor has shut the listener down, and that is how the
                // loop ends.
                if (fd < 0)
                    return;
                // The request is read and dropped, since closing a socket that still holds unread
                // bytes can reset the connection and cut the answer short.
                char request[4096];
                (void)::recv(fd, request, sizeof request, 0);
                // With neither a length nor chunks announced, the close below is what marks the
                // end of the body. MSG_NOSIGNAL matters because the client hangs up at its bound,
                // and a write to a closed connection would otherwise kill the process with
                // SIGPIPE.
                const std::string answer = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + m_body;
                (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                ::close(fd);
            }
        });
    }
    // The shutdown wakes a thread blocked in accept; the join then makes sure it has ended before
    // the listener and body it uses are destroyed.
    ~CloseDelimitedServer() {
        ::shutdown(m_listener.fd(), SHUT_RDWR);
        m_thread.join();
    }
    std::string url(const std::string& path) const { return m_listener.url(path); }

  private:
    // Supplies the listening socket and its address, while the thread of this class does the
    // accepting.
    SilentServer m_listener;
    std::string m_body;
    std::thread m_thread;
};

TEST(HttpClientBounds, AReplyPastItsBoundEndsThereWhicheverWayItIsSent) {
    constexpr std::uint64_t BOUND = 1000;
    // Builds a provider that sends `total` bytes in pieces of 100 and then ends the body: 2000
    // bytes take 20 writes. The total is captured by value, as the provider runs after this call
    // has returned.
    const auto chunks = [](std::size_t total) {
        return [total](size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
                sink.done();
                return true;
            }
            const std::string chunk(std::min<std::size_t>(100, total - offset), 'k');
            return sink.write(chunk.data(), chunk.size());
        };
    };
    TestServer server;
    server->Get("/sized", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(2 * BOUND, 's'), "application/json");
    });
    // Exactly at the bound: 1000 bytes are still accepted, so the limit is inclusive.
    server->Get("/exact", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(BOUND, 'e'), "application/json");
    });
    server->Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", chunks(2 * BOUND));
    });
    // Never ends on its own: without a bound nothing but the guard stops it.
    server->Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
            const std::string chunk(64 * 1024, 'x');
            // Passing on the result of the write ends this provider as soon as the client has hung
            // up.
            return sink.write(chunk.data(), chunk.size());
        });
    });
    // Both an error status and too long a body: the status decides the outcome, so the caller
    // learns of the 404 and not of the size.
    server->Get("/missing", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_chunked_content_provider("text/html", chunks(2 * BOUND));
    });
    server.start();
    CloseDelimitedServer closing(2 * BOUND);
    TempDir dir;
    test::writeFile(dir / "large.json", std::string(2 * BOUND, 'f'));
    test::writeFile(dir / "exact.json", std::string(BOUND, 'f'));

    struct Case {
        std::string url;
        HttpOutcome outcome;
    };
    // Covers a length announced up front, chunks, a stream without end, a body ended by closing,
    // an error page and local files, as the bound must hold whether or not the size is known
    // beforehand.
    const std::vector<Case> cases = {
        {server.url("/exact"), HttpOutcome::Success},
        {server.url("/sized"), HttpOutcome::NetworkError},
        {server.url("/chunked"), HttpOutcome::NetworkError},
        {server.url("/endless"), HttpOutcome::NetworkError},
        {closing.url("/no-length"), HttpOutcome::NetworkError},
        {server.url("/missing"), HttpOutcome::HttpError},
        {"file://" + (dir / "exact.json").string(), HttpOutcome::Success},
        {"file://" + (dir / "large.json").string(), HttpOutcome::NetworkError},
    };
    for (const bool toFile : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.url + (toFile ? ", to a file" : ", in memory"));
            const auto target = dir / "kept/Manifest.json";
            // Written afresh for each case, so a file that landed in an earlier case cannot pass
            // for this one's result.
            test::writeFile(target, "the older file");
            HttpRequest request = HttpRequest::get(c.url);
            request.maxBodyBytes = BOUND;
            if (toFile)
                request.bodyFile = target.string();
            CurlHttpClient client;
            auto handle = client.send(request);
            pollUntilDone(client, *handle, 20s);
            ASSERT_TRUE(handle->done());
            EXPECT_EQ(handle->outcome(), c.outcome) << handle->error();
            if (c.outcome == HttpOutcome::NetworkError) {
                EXPECT_EQ(handle->error(), replyTooLarge(BOUND));
            }
            // Holds for refused replies too: bytes beyond the bound are not even counted as
            // received.
            EXPECT_LE(handle->bytesReceived(), BOUND);
            const bool landed = toFile && c.outcome == HttpOutcome::Success;
            // The sizes tell the files apart: 1000 bytes if the download landed, 14 if the older
            // file is still in place.
            EXPECT_EQ(test::readFile(target).size(), landed ? BOUND : std::string("the older file").size());
            // An error page is cut at the bound; nothing of a refused answer is kept.
            if (toFile || c.outcome == HttpOutcome::NetworkError) {
                EXPECT_EQ(handle->body(), "");
            } else if (c.outcome == HttpOutcome::Success) {
                EXPECT_EQ(handle->body().size(), BOUND);
            } else {
                EXPECT_LE(handle->body().size(), BOUND);
            }
            EXPECT_FALSE(std::filesystem::exists(AtomicFileWriter::temporaryNameFor(target)));
        }
    }
}

// The rest of a download is appended only when its range starts where the kept bytes end: a
// server that ignores the start, or names no range, would otherwise make a file of the right
// length from the wrong bytes.
TEST(HttpClientResume, ThePartialAnswerMustStartWhereTheKeptBytesEnd) {
    constexpr std::size_t KEPT = 400;
    std::string whole;
    // The letters repeat every 26 bytes, so the possible starts differ: position 0 is 'a', 300 is
    // 'o' and 400 is 'k'. Bytes appended from the wrong place cannot match the whole.
    for (std::size_t i = 0; i < 1000; ++i)
        whole += static_cast<char>('a' + i % 26);
    struct Case {
        std::string contentRange;  // empty: none
        std::size_t bodyFrom;
        bool appended;
    };
    // The first row is the one good answer. Two rows start too early; the rest send the right
    // bytes with a header that is absent, names no range, ends at or past the total, ends before
    // it starts, or has a negative start. Those are refused as well, since the header does not
    // prove where the bytes belong.
    const std::vector<Case> cases = {
        {"bytes 400-999/1000", KEPT, true},  {"bytes 0-599/1000", 0, false},
        {"bytes 300-899/1000", 300, false},  {"", KEPT, false},
        {"bytes */1000", KEPT, false},       {"bytes 400-999/999", KEPT, false},
        {"bytes 400-399/1000", KEPT, false}, {"bytes -400-999/1000", KEPT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentRange.empty() ? "no Content-Range" : c.contentRange);
        TestServer server;
        server->Get("/Long.zip", [&](const httplib::Request&, httplib::Response& res) {
            res.status = 206;
            if (!c.contentRange.empty())
                res.set_header("Content-Range", c.contentRange);
            // Each body is 600 bytes whatever its start, so 400 + 600 gives the full 1000 and the
            // length alone could not reveal a wrong one.
            res.set_content(whole.substr(c.bodyFrom, whole.size() - KEPT), "application/zip");
        });
        server.start();
        TempDir dir;
        const auto target = dir / "reader/readerArchive.zip";
        // Puts in place what an interrupted attempt leaves: the first 400 bytes under the
        // temporary name that the writer derives from the target.
        test::writeFile(AtomicFileWriter::temporaryNameFor(target), whole.substr(0, KEPT));
        HttpRequest request = HttpRequest::get(server.url("/Long.zip"));
        request.bodyFile = target.string();
        // No "Range" asked: the test server would answer it with a range of its own.
        request.resumable = true;
        CurlHttpClient client;
        auto handle = client.send(request);
        pollUntilDone(client, *handle);

        if (c.appended) {
            EXPECT_EQ(handle->outcome(), HttpOutcome::Success) << handle->error();
            EXPECT_TRUE(test::readFile(target) == whole);
        } else {
            EXPECT_EQ(handle->outcome(), HttpOutcome::NetworkError);
            EXPECT_NE(handle->error().find("does not start at byte 400"), std::string::npos)
                << handle->error();
            // Neither name may remain: the target would pass for a finished download, and the
            // temporary would be taken up by the next attempt.
            EXPECT_FALSE(std::filesystem::exists(target));
            EXPECT_FALSE(std::filesystem::exists(AtomicFileWriter::temporaryNameFor(target)))
                << "kept bytes the next attempt would append to again";
        }
    }
}

TEST(FormUrlEncode, WritesBlanksAsPlusAndEscapesEverythingReserved) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A plus in the text has to become %2B, because a bare one means a blank in a form. The marks
    // - . _ ~ are unreserved and stay, ö is escaped byte by byte, and empty text stays empty.
    for (const Case& c : {Case{"Level 1", "Level+1"}, Case{"a+b", "a%2Bb"}, Case{"ö", "%C3%B6"},
                          Case{"-._~", "-._~"}, Case{"a&b=c?d/e", "a%26b%3Dc%3Fd%2Fe"}, Case{"", ""}}) {
        EXPECT_EQ(formUrlEncode(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace wf
