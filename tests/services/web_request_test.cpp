// Requests through BaseUtilsMono against a loopback server with the real curl client: outcomes,
// what reaches the server and the log, overlay progress and the size query.

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "web_fixture.h"

namespace wf::webtest {
namespace {

// What the server saw of the last request.
struct Seen {
    // Guards `body` and `headers`, which server threads write and the test reads. `hits` is atomic
    // and is read without it.
    std::mutex mutex;
    std::atomic<int> hits{0};
    std::string body;
    httplib::Headers headers;

    // Replaces what the previous request left, while `hits` goes on counting across requests.
    void record(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        body = req.body;
        headers = req.headers;
        ++hits;
    }
    // Taken under the lock: the reply reaches the test through the socket, an order the memory
    // model does not count.
    std::string lastBody() {
        std::lock_guard lock(mutex);
        return body;
    }
    // Collects every value sent under the name, so comparing with a one-element list also catches
    // a header sent twice. httplib compares header names without regard to case.
    std::vector<std::string> values(const std::string& name) {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        auto [from, to] = headers.equal_range(name);
        for (auto it = from; it != to; ++it)
            out.push_back(it->second);
        return out;
    }
};

// The log shows saved paths with backslashes, so expected log texts are built through this, while
// the files themselves are opened by the unchanged path.
std::string backslash(std::string path) {
    std::ranges::replace(path, '/', '\\');
    return path;
}

// Which callback ran, how often, with what.
struct Outcome {
    // Counts and not flags, so that a callback run twice, or both callbacks running for one
    // request, is noticed.
    int successes = 0;
    int errors = 0;
    std::string text;
    bool any() const { return successes + errors > 0; }
    // The callback holds the address of this object, so an Outcome must neither move nor go away
    // while its request can still report.
    TextCallback onSuccess() {
        return [this](const std::string& t) {
            ++successes;
            text = t;
        };
    }
    TextCallback onError() {
        return [this](const std::string& t) {
            ++errors;
            text = t;
        };
    }
};

class WebRequestTest : public WebTest {
  protected:
    void SetUp() override {
        // Shared by GET and POST. The reply is 10 bytes long, the number the log rows below
        // expect.
        auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            seen.record(req);
            res.set_content("reply body", "text/plain");
        };
        server->Get("/hello", answer);
        server->Post("/echo", answer);
        // The body's length becomes the Content-Length, so the size query should report 1234.
        server->Get("/sized", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1234, 'x'), "application/zip");
        });
        // Passes the query's `n` on as the length unchanged, so a test can send one that is no
        // number.
        server->Get("/badlength", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Content-Length", req.get_param_value("n"));
        });
        // A chunked reply carries no Content-Length, which gives the size query a success without
        // a size.
        server->Get("/unsized", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/zip", [](size_t, httplib::DataSink& sink) {
                sink.write("abc", 3);
                sink.done();
                return true;
            });
        });
        // With `?empty` the reply is a 404 without a body, otherwise a 500 with one. The two show
        // where the error text comes from.
        auto failing = [](const httplib::Request& req, httplib::Response& res) {
            res.status = req.has_param("empty") ? 404 : 500;
            if (!req.has_param("empty"))
                res.set_content("server says no", "text/plain");
        };
        server->Get("/fail", failing);
        server->Post("/fail", failing);
        // Slow enough that the transfer spans several frames.
        server->Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // The provider is called until 40000 bytes are out: ten pieces of 4000, each after 15
            // ms, so about 150 ms in all.
            res.set_content_provider(40000, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(15));
                                         // The temporary string lives until the end of the
                                         // statement, so its data stays valid for the whole write.
                                         sink.write(std::string(4000, 'z').data(), 4000);
                                         (void)offset;
                                         return true;
                                     });
        });
        server->Get("/pages.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(pagesZip, "application/zip");
        });
        // Routes are set before the server's threads start, which orders them after every write.
        server.start();
        // The overlay has to be in place before a test starts its first request, since the tests
        // look at what was pushed to it.
        host->setLoadingScreen(shared = makeOverlay("shared"));
    }

    // Static because it initialises a member and needs no fixture state. page0.html comes first in
    // the archive, which the owner test uses to tell that unpacking has begun.
    static std::string tenPages() {
        std::vector<ZipItem> pages;
        for (int i = 0; i < 10; ++i)
            pages.push_back({"page" + std::to_string(i) + ".html", "p"});
        return zipBytes(pages);
    }

    // Built with the fixture and constant from then on, so server threads can read it without a
    // lock.
    const std::string pagesZip = tenPages();
    Seen seen;
    OverlayProbe* shared = nullptr;
};

enum class Op { Get, JsonPost, FormPost };

// Sends the same kind of callbacks through each of the three request forms. It returns before the
// outcome is known, so `out` must outlive the request.
void start(BaseUtilsMono& host, Op op, const std::string& url, Outcome& out) {
    switch (op) {
        case Op::Get:
            host.getUrl(url, out.onSuccess(), out.onError());
            break;
        case Op::JsonPost:
            // The argument types choose the overload: a list followed by a string is headers and a
            // JSON body, while the single list in the form case is the fields themselves.
            host.postUrl(url, std::vector<std::string>{"Content-Type", "application/json"}, std::string("{}"),
                         out.onSuccess(), out.onError());
            break;
        case Op::FormPost:
            host.postUrl(url, std::vector<std::string>{"a", "1"}, out.onSuccess(), out.onError());
            break;
    }
}

TEST_F(WebRequestTest, TextRequestsSortTheOutcomeIntoOneCallback) {
    struct Row {
        Op op;
        std::string path;  // empty: nothing listens
        int successes;
        std::string text;  // exact, or the start of it when `prefixOnly`
        bool prefixOnly;
        std::string logged;
    };
    // Each row fixes which callback runs, its text and the log line. Where the server sends no
    // body, the message names the path without its query, so "/fail?empty=1" is reported as
    // (/fail).
    const std::vector<Row> rows = {
        {Op::Get, "/hello", 1, "reply body", false, "Webrequest Received bytes:10"},
        {Op::JsonPost, "/echo", 1, "reply body", false, "Webrequest Received bytes:10"},
        {Op::FormPost, "/echo", 1, "reply body", false, "Webrequest Received bytes:10"},
        // An HTTP error hands on the server's own body; without one, what failed and where.
        {Op::Get, "/fail", 0, "server says no", false,
         "Webrequest Http Error: HTTP/1.1 500 Internal Server Error"},
        {Op::JsonPost, "/fail", 0, "server says no", false, "Webrequest Http Error: HTTP/1.1 500"},
        {Op::FormPost, "/fail?empty=1", 0, "Http Error: HTTP/1.1 404 Not Found (/fail)", false,
         "Webrequest Http Error: HTTP/1.1 404 Not Found (/fail)"},
        {Op::Get, "/fail?empty=1", 0, "Http Error: HTTP/1.1 404 Not Found (/fail)", false,
         "Webrequest Http Error: HTTP/1.1 404 Not Found (/fail)"},
        {Op::Get, "", 0, "Network Error: ", true, "Webrequest Network Error: "},
        {Op::JsonPost, "", 0, "Network Error: ", true, "Webrequest Network Error: "},
        {Op::FormPost, "", 0, "Network Error: ", true, "Webrequest Network Error: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path + " op " + std::to_string(static_cast<int>(row.op)));
        // Log and overlay calls are cleared for each row, so a match cannot come from an earlier
        // one.
        log->clear();
        shared->calls.clear();
        Outcome out;
        // The refused address is made just before use, which keeps short the time in which another
        // program could take the port.
        const std::string url = row.path.empty() ? refusedUrl("/x") : server.url(row.path);
        start(*host, row.op, url, out);
        frameUntil([&] { return out.any(); });
        // Two more frames give a second callback or a late overlay push the chance to appear
        // before the counts are checked.
        frames(2);
        EXPECT_EQ(out.successes, row.successes);
        // Together with the line above, exactly one callback ran: a row with 0 successes needs 1
        // error and the other way round.
        EXPECT_EQ(out.errors, 1 - row.successes);
        if (row.prefixOnly) {
            EXPECT_TRUE(out.text.starts_with(row.text)) << out.text;
            // The client's wording is not fixed here, only that something follows the prefix.
            EXPECT_GT(out.text.size(), row.text.size()) << "the client's description is missing";
        } else {
            EXPECT_EQ(out.text, row.text);
        }
        EXPECT_TRUE(log->contains(row.logged)) << log->text();
        EXPECT_TRUE(log->contains((row.op == Op::Get ? "getUrl: " : "postUrl: ") + url)) << log->text();
        // The screen's shared overlay is hidden when a GET or POST ends, and the progress step is gone.
        EXPECT_TRUE(shared->endedHidden());
        EXPECT_EQ(stepCount(), 0u);
    }
}

TEST_F(WebRequestTest, AbsentErrorCallbackOnlyLogs) {
    host->getUrl(
        server.url("/fail"), [](const std::string&) { FAIL() << "no success expected"; }, nullptr);
    // With no error callback to wait for, the log line is the sign that the request has ended.
    frameUntil([&] { return log->contains("Webrequest Http Error: "); });
    frames(2);
    EXPECT_EQ(stepCount(), 0u);
    EXPECT_TRUE(shared->endedHidden());
}

TEST_F(WebRequestTest, JsonPostSendsTheHeadersAndBodyExactlyAndLogsNeither) {
    Outcome out;
    // The body, the header value and the reply each carry a text of their own, so the loop below
    // can tell which of them reached the log.
    const std::string body = R"({"clientSecret":"hush-4711","Email":"a@b.c"})";
    host->postUrl(
        server.url("/echo"),
        std::vector<std::string>{"Content-Type", "application/json", "KVT-Authorization", "tok-9876"}, body,
        out.onSuccess(), out.onError());
    frameUntil([&] { return out.any(); });
    ASSERT_EQ(out.successes, 1);
    EXPECT_EQ(seen.lastBody(), body);
    // A single value shows that the caller's type was sent alone: curl would otherwise add its
    // form type to a POST.
    EXPECT_EQ(seen.values("Content-Type"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(seen.values("KVT-Authorization"), std::vector<std::string>{"tok-9876"});
    for (const char* secret : {"hush-4711", "tok-9876", "reply body", "a@b.c"})
        EXPECT_FALSE(log->contains(secret)) << secret << " reached the log:\n" << log->text();
}

TEST_F(WebRequestTest, FormPostEncodesFieldsInOrderAndCallerContentTypeReplacesTheForms) {
    Outcome plain;
    host->postUrl(server.url("/echo"),
                  std::vector<std::string>{"grant_type", "client_credentials", "name", "Zoë & co"},
                  plain.onSuccess(), plain.onError());
    frameUntil([&] { return plain.any(); });
    ASSERT_EQ(plain.successes, 1);
    // Pairs keep the order of the list. In the name, the UTF-8 bytes C3 AB of "ë" become %C3%AB,
    // each space a plus sign and "&" becomes %26, so it cannot be taken for a field separator.
    EXPECT_EQ(seen.lastBody(), "grant_type=client_credentials&name=Zo%C3%AB+%26+co");
    EXPECT_EQ(seen.values("Content-Type"), std::vector<std::string>{"application/x-www-form-urlencoded"});

    // A braced list of fields must be taken as fields, not as a JSON text.
    Outcome withHeaders;
    host->postUrl(server.url("/echo"),
                  {"Content-Type", "application/x-www-form-urlencoded; charset=utf-8", "Authorization",
                   "Basic c2VjcmV0"},
                  {"grant_type", "client_credentials"}, withHeaders.onSuccess(), withHeaders.onError());
    frameUntil([&] { return withHeaders.any(); });
    ASSERT_EQ(withHeaders.successes, 1);
    EXPECT_EQ(seen.lastBody(), "grant_type=client_credentials");
    // One value and not two: the caller's type takes the place of the form's default.
    EXPECT_EQ(seen.values("Content-Type"),
              std::vector<std::string>{"application/x-www-form-urlencoded; charset=utf-8"});
    EXPECT_EQ(seen.values("Authorization"), std::vector<std::string>{"Basic c2VjcmV0"});
    // The log was not cleared between the two requests, so this covers both; "Zo" comes from the
    // first one's field.
    for (const char* secret : {"c2VjcmV0", "client_credentials", "Zo"})
        EXPECT_FALSE(log->contains(secret)) << secret << " reached the log:\n" << log->text();
}

TEST_F(WebRequestTest, OddLengthPairListsAreRefusedOnALaterFrameWithoutARequest) {
    // Three items leave "Authorization" without a value.
    const std::vector<std::string> odd = {"Content-Type", "application/json", "Authorization"};
    // Sized once and not grown afterwards, because the callbacks keep pointers to its elements.
    std::vector<Outcome> outs(3);
    host->postUrl(server.url("/echo"), odd, std::string("{}"), outs[0].onSuccess(), outs[0].onError());
    host->postUrl(server.url("/echo"), std::vector<std::string>{"a", "1", "b"}, outs[1].onSuccess(),
                  outs[1].onError());
    // Here the fields are a whole pair and only the headers are odd, so the two lists are checked
    // separately.
    host->postUrl(server.url("/echo"), std::optional(odd), std::vector<std::string>{"a", "1"},
                  outs[2].onSuccess(), outs[2].onError());
    // A callback that ran inside the call would surprise a caller still setting up its own state,
    // so refusals wait for a later frame like other outcomes.
    for (const Outcome& out : outs)
        EXPECT_FALSE(out.any()) << "reported from inside the call";
    frames(3);
    for (const Outcome& out : outs) {
        EXPECT_EQ(out.successes, 0);
        EXPECT_EQ(out.errors, 1);
        EXPECT_NE(out.text.find("odd-length"), std::string::npos) << out.text;
    }
    // One log line per refusal, and the server saw none of the three.
    EXPECT_EQ(log->count("Webrequest refused: "), 3u);
    EXPECT_EQ(seen.hits.load(), 0);
}

TEST_F(WebRequestTest, DownloadProgressReachesTheOverlayOncePerFrame) {
    OverlayProbe* icon = makeOverlay("icon");
    bool done = false;
    const std::string target = (dir / "slow.bin").string();
    host->downloadAndSaveFile(
        server.url("/slow"), target, [&] { done = true; }, nullptr, icon);
    const int64_t startFrame = engine.time().frameCount();
    // The first show comes from inside the call, at zero progress and before a frame is ticked.
    ASSERT_EQ(icon->calls.size(), 1u);
    EXPECT_TRUE(icon->calls[0].shown);
    EXPECT_EQ(icon->calls[0].progress, 0.0f);

    frameUntil([&] { return done; });
    const int64_t endFrame = engine.time().frameCount();
    // With a shorter transfer the frame-by-frame check below would say little.
    ASSERT_GT(endFrame - startFrame, 3) << "the transfer should span several frames";
    // One show per frame from the first pass up to the frame that ended it, then the hide.
    std::vector<int64_t> showFrames;
    float last = 0;
    // Leaves out the first entry, made by the call itself, and the last one, which is the hide.
    for (std::size_t i = 1; i + 1 < icon->calls.size(); ++i) {
        ASSERT_TRUE(icon->calls[i].shown);
        EXPECT_GE(icon->calls[i].progress, last);
        last = icon->calls[i].progress;
        showFrames.push_back(icon->calls[i].frame);
    }
    ASSERT_FALSE(showFrames.empty());
    // Frames must follow on without a gap or a repeat: if the call was made in frame 7, the shows
    // belong to frames 8, 9, 10 and so on.
    for (std::size_t i = 0; i < showFrames.size(); ++i)
        EXPECT_EQ(showFrames[i], startFrame + 1 + static_cast<int64_t>(i));
    // The frame that finishes the transfer still shows its progress before the hide.
    EXPECT_EQ(showFrames.back(), endFrame);
    EXPECT_TRUE(icon->endedHidden());
    EXPECT_GT(last, 0.0f);
    EXPECT_EQ(readFile(target).size(), 40000u);
    EXPECT_TRUE(log->contains("Saved Data to: " + backslash(target)));
    EXPECT_EQ(stepCount(), 0u);
}

// Work is bound to the screen that started it: when the screen goes mid-transfer or mid-unpack, the
// transfer is aborted or the unpacking stops, nothing is reported and nothing is written
// afterwards; an installation leaves its record, for the next start to undo.
TEST_F(WebRequestTest, WorkEndsWithItsOwner) {
    // One entry per frame, so an unpacking spans ten frames.
    ClockedZipReader clocked(*clock, 0.02);

    // Hides the enum of the same name inside this test.
    struct Op {
        const char* what;
        // Starts the work into `target`, counting its callbacks in `out`.
        std::function<void(const std::string& target, Outcome& out)> start;
        // True once the work is where the owner should go.
        std::function<bool(const std::filesystem::path& target)> underWay;
        // Whether installing.txt must be in the target after the owner has gone. For an archive it
        // is there even when the transfer was cut off, so it is written before the download ends.
        bool leavesRecord;
    };
    // The archive and the file download both use the slow route, so the transfer is still open
    // when this first holds.
    const auto transferRunning = [this](const std::filesystem::path&) { return http->activeCount() == 1; };
    // The first page is out and, at one entry per frame, the other nine are still to come.
    const auto unpacking = [](const std::filesystem::path& target) {
        return std::filesystem::exists(target / "page0.html");
    };
    const std::vector<Op> ops = {
        {"saved download",
         [&](const std::string& target, Outcome& out) {
             host->downloadAndSaveFile(
                 server.url("/slow"), target + "/file.bin", [&out] { ++out.successes; }, out.onError(),
                 nullptr);
         },
         transferRunning, false},
        {"archive download",
         [&](const std::string& target, Outcome& out) {
             host->downloadAndUnzipToDestination(
                 server.url("/slow"), target, [&out] { ++out.successes; }, out.onError(), nullptr);
         },
         transferRunning, true},
        {"archive unpacking",
         [&](const std::string& target, Outcome& out) {
             host->downloadAndUnzipToDestination(
                 server.url("/pages.zip"), target, [&out] { ++out.successes; }, out.onError(), nullptr);
         },
         unpacking, true},
        {"unpacking of bytes in hand",
         [&](const std::string& target, Outcome& out) {
             // The stream ends with this lambda while the unpacking runs on over later frames, so
             // the call must have taken the bytes it needs by the time it returns.
             std::istringstream stream(pagesZip);
             ASSERT_TRUE(host->UnZipToDestination(
                 stream, target, [&out](const std::vector<std::string>&) { ++out.successes; }));
         },
         unpacking, false},
    };
    struct Drop {
        const char* how;
        std::function<void()> dropOwner;
    };
    // A deactivated screen still exists and a destroyed one does not; work has to stop in both
    // cases. The lambdas read `hostObj` when they run, so they act on the owner of the current
    // round.
    const std::vector<Drop> drops = {
        {"deactivated", [this] { hostObj->setActive(false); }},
        {"destroyed", [this] { engine.destroy(hostObj); }},
    };
    for (const Op& op : ops) {
        for (const Drop& drop : drops) {
            SCOPED_TRACE(std::string(op.what) + ", " + drop.how);
            log->clear();
            // Each round needs a new owner, since the one before was switched off or destroyed.
            // Storing it in the fixture's members lets the starting and dropping lambdas reach it.
            hostObj = engine.createObject("owner");
            host = hostObj->addComponent<WebHost>();
            host->setWebServices(*http, clocked);
            // Each of the eight combinations gets its own folder, such as "archive download
            // destroyed", so files from one round cannot count in another.
            const std::filesystem::path target = dir / (std::string(op.what) + " " + drop.how);
            std::filesystem::create_directories(target);
            Outcome out;
            op.start(target.string(), out);
            frameUntil([&] { return op.underWay(target); });
            // Makes sure the drop hits running work; after a finished job the checks below would
            // pass without testing it.
            ASSERT_FALSE(out.any()) << "the work should still run";
            // Name and size of each file at the moment of the drop, the measure for what may still
            // be there later.
            const std::map<std::string, std::uintmax_t> atDrop = test::filesWithSizes(target);
            // Starting the work logs lines of its own, so only what follows the drop is kept.
            log->clear();
            drop.dropOwner();
            frames(1);
            EXPECT_EQ(http->activeCount(), 0u);
            // Long enough for the whole reply to have come in and be unpacked, had it gone on.
            for (int i = 0; i < 15; ++i) {
                // Fifteen rounds of up to 20 ms allow 300 ms, against about 150 ms for the slow
                // reply.
                http->waitForActivity(std::chrono::milliseconds(20));
                frames(1);
            }
            EXPECT_FALSE(out.any());
            // Nothing new and nothing grown; the abort may take away the transfer's partial file.
            for (const auto& [name, size] : test::filesWithSizes(target)) {
                const auto before = atDrop.find(name);
                EXPECT_TRUE(before != atDrop.end() && before->second == size) << name;
            }
            EXPECT_EQ(std::filesystem::exists(target / "installing.txt"), op.leavesRecord);
            EXPECT_FALSE(log->contains("Webrequest")) << log->text();
            EXPECT_FALSE(log->contains("unzipped to")) << log->text();
        }
    }
}

TEST_F(WebRequestTest, FileSizeFromContentLength) {
    struct Row {
        std::string url;
        // A reply that states no length gives 0, and -1 stands for a failed request or an unusable
        // length.
        int64_t size;
    };
    const std::vector<Row> rows = {
        {server.url("/sized"), 1234},
        {server.url("/unsized"), 0},
        {server.url("/fail"), -1},
        // A length that is not a whole number is no size.
        {server.url("/badlength?n=12abc"), -1},
        {server.url("/badlength?n=1.5"), -1},
        {server.url("/badlength?n=-3"), -1},
        {refusedUrl("/gone.zip"), -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        log->clear();
        // Optional, because both 0 and -1 are real answers and could not mark a callback that has
        // not run.
        std::optional<int64_t> got;
        host->getFileSize(row.url, [&](int64_t size) { got = size; });
        frameUntil([&] { return got.has_value(); });
        EXPECT_EQ(got, row.size);
        // The error line must appear exactly when the size is negative, so the unsized reply's 0
        // is not logged as an error.
        EXPECT_EQ(log->contains("Error While Getting Length from " + row.url + ": "), row.size < 0)
            << log->text();
        // The size query has neither a progress step nor an overlay.
        EXPECT_EQ(stepCount(), 0u);
        // The overlay's calls are not cleared between rows, so this holds for all rows up to here.
        EXPECT_TRUE(shared->calls.empty());
    }
}

TEST_F(WebRequestTest, DownloadAndSaveFileCreatesFoldersAndReportsAFailedWrite) {
    // Neither "new" nor "deeper" exists yet, so the save has to create both.
    const std::string nested = (dir / "new" / "deeper" / "panel.png").string();
    // A file in the folder's place stops the write even for a user whom permissions would not hold
    // back.
    writeFile(dir / "blocker", "a file where a folder should be");
    const std::string blocked = (dir / "blocker" / "panel.png").string();

    int saved = 0;
    Outcome failed;
    host->downloadAndSaveFile(
        server.url("/hello"), nested, [&] { ++saved; }, nullptr, nullptr);
    host->downloadAndSaveFile(
        server.url("/hello"), blocked, [&] { ++saved; }, failed.onError(), nullptr);
    // Both downloads run at once and may end in either order, so the wait is for two outcomes of
    // any kind.
    frameUntil([&] { return saved + failed.errors >= 2; });
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(readFile(nested), "reply body");
    EXPECT_TRUE(log->contains("downloadWebRequest: " + server.url("/hello")));
    EXPECT_TRUE(log->contains("Saved Data to: " + backslash(nested)));

    ASSERT_EQ(failed.errors, 1);
    // The callback gets the path as the caller gave it, while the log line below has backslashes.
    EXPECT_TRUE(failed.text.starts_with("Failed To Save Data to: " + blocked)) << failed.text;
    EXPECT_EQ(log->count("Failed To Save Data to: " + backslash(blocked)), 1u);
    // The cause is logged as a separate warning. Its wording comes from elsewhere, so only the
    // level and the start of the text are checked.
    bool reason = false;
    for (const auto& entry : log->entries())
        reason |= entry.level == LogLevel::Warning && entry.text.starts_with("Error: ");
    EXPECT_TRUE(reason) << log->text();

    Outcome httpError;
    host->downloadAndSaveFile(
        server.url("/fail"), (dir / "never.txt").string(), [&] { ++saved; }, httpError.onError(), nullptr);
    frameUntil([&] { return httpError.any(); });
    EXPECT_EQ(httpError.text, "server says no");
    // The body of an error reply goes to the callback and must not be saved as if it were the
    // file.
    EXPECT_FALSE(std::filesystem::exists(dir / "never.txt"));
}

TEST_F(WebRequestTest, BuiltInAssetsReadThroughFileUrls) {
    writeFile(dir / "assets" / "Manifest.json", R"({"readers":[]})");
    Outcome out;
    // A file URL has no HTTP status, so success here cannot depend on a 200.
    host->getUrl("file://" + (dir / "assets" / "Manifest.json").string(), out.onSuccess(), out.onError());
    frameUntil([&] { return out.any(); });
    EXPECT_EQ(out.successes, 1);
    EXPECT_EQ(out.text, R"({"readers":[]})");
}

// A plain test without the fixture: the function is static and needs neither engine nor server.
TEST(WebBase64, StandardAlphabetWithPaddingOnOneLine) {
    // "f" is 01100110: the first six bits are 25, "Z", the last two filled with zeros are 32, "g",
    // and two padding signs complete the group of four. The last row has bytes above 7F and ends
    // in 63, which is "/" in the standard alphabet and "_" in the URL one.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {"\xC3\xA9\xFF", "w6n/"},
    };
    for (const auto& [input, expected] : rows)
        EXPECT_EQ(BaseUtilsMono::ConvertToBase64(input), expected) << input;
    // Long inputs are never broken into lines.
    std::string expected;
    // 300 bytes make 100 groups of "aaa", each encoded as "YWFh", so 400 characters, well past the
    // 76 at which MIME encoders break lines.
    for (int i = 0; i < 100; ++i)
        expected += "YWFh";
    EXPECT_EQ(BaseUtilsMono::ConvertToBase64(std::string(300, 'a')), expected);
}

}  // namespace
}  // namespace wf::webtest
