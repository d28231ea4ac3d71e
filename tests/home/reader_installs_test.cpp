// ReaderInstalls on its own, against a loopback server: one reader's whole transaction, its
// failures and cancels leaving nothing behind, the size cache and the sleep inhibit.

#include "home/reader_installs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "../services/web_fixture.h"
#include "catalogue/app_config.h"
#include "catalogue/reader_data.h"
#include "catalogue/storage_layout.h"
#include "home_fixture.h"
#include "platform/null_facilities.h"
#include "platform/preferences.h"
#include "services/app_services.h"
#include "services/partial_download.h"

namespace wf::webtest {
namespace {

namespace fs = std::filesystem;
using Phase = ReaderInstallState::Phase;

// Runs the installer without a home screen. A test registers its routes, calls start() or serve(),
// then begins an install and runs frames until it is over; `phases` collects every state reported
// on the way.
class ReaderInstallsTest : public WebTest {
  protected:
    // `services` is built from `config`, so `config` has to stay declared before it.
    ReaderInstallsTest() : services(config) {
        // The id is used twice: as the folder below the data root and as the preferences key that
        // holds the installed version.
        reader.id = "L/Book";
        reader.version = "3";
        fs::create_directories(dir / "assets/images");
        // These are the app's own pictures that an install adds to the archive's files. Their text
        // names them, so a test can tell a built-in copy from the archive's own.
        for (const char* picture : {"panel", "link", "toggleRes", "close"})
            writeFile(dir / "assets/images" / (std::string(picture) + ".png"),
                      std::string("built-in ") + picture);
        services.dataRoot = (dir / "data").string();
        services.assetsRoot = (dir / "assets").string();
        services.http = *http;
        services.zip = *zip;
        services.preferences = prefs;
        services.appFacts = facts;
    }

    // Serves `archive` as the reader's archive (GET and HEAD) once the test has set its routes.
    void serve(std::string archive) {
        // The archive is captured by value because the route is used long after serve() has
        // returned.
        server->Get("/b/L/Book.zip", [archive](const httplib::Request&, httplib::Response& res) {
            res.set_content(archive, "application/zip");
        });
        start();
    }
    void start() {
        // Routes have to be registered before this point, since the server begins to answer here.
        server.start();
        installs = hostObj->addComponent<ReaderInstalls>();
        installs->configure(services);
        // A function and not a fixed address, so a test that changes `bucket` sends the next
        // download elsewhere.
        installs->bucketURL = [this] { return server.url(bucket); };
        installs->changed = [this](const std::string& id) {
            EXPECT_EQ(id, "L/Book");
            // Reads the phase back through state(), so the installer must have stored the new
            // state before it reports the change.
            phases.push_back(installs->state(id).phase);
        };
    }
    ReaderInstallState state() const { return installs->state("L/Book"); }
    // A cancelled install goes back to Idle and does not count as ended here; the tests that
    // cancel wait for running() to reach 0 instead.
    bool ended() const { return state().phase == Phase::Installed || state().phase == Phase::Failed; }
    fs::path folder() const { return dir / "data/L/Book"; }
    // Nothing of the reader is left: no folder, or an empty one.
    bool leftNothing() const { return !fs::exists(folder()) || test::namesIn(folder()).empty(); }

    AppConfig config;
    AppServices services;
    MemoryPreferences prefs;
    test::TestAppFacts facts;
    ReaderData reader;
    // Points at the `reader` member above, which lives as long as the test does.
    ReaderInstalls::Reader book{"L", "Book", &reader};
    ReaderInstalls* installs = nullptr;
    std::vector<Phase> phases;
    // The bucket's path; a test serving several archives names one bucket per case.
    std::string bucket = "/b";
};

TEST_F(ReaderInstallsTest, InstallsTheArchiveAndTheExtrasInOneListThenStoresTheVersion) {
    // The archive brings its own close.png, which clashes with a built-in picture, and a __MACOSX
    // entry that must not turn up in the file list.
    serve(zipBytes({{"index.html", "<html>"}, {"close.png", "own close"}, {"__MACOSX/._index.html", "x"}}));
    installs->start(book);
    // Phase, count and sleep setting are checked before any frame has run, so start() itself has
    // to set them.
    EXPECT_EQ(state().phase, Phase::Downloading);
    EXPECT_EQ(installs->running(), 1u);
    EXPECT_EQ(facts.sleep, SLEEP_TIMEOUT_NEVER_SLEEP);
    frameUntil([&] { return ended(); });

    ASSERT_EQ(state().phase, Phase::Installed) << state().error;
    // The archive's files come first and the extras follow. close.png stands there twice, once for
    // each source.
    EXPECT_EQ(readFile(folder() / "files.txt"),
              "index.html\nclose.png\npanel.png\nlink.png\ntoggleRes.png\nclose.png\nassets/pages/flashcards/"
              "close.png\n"
              "assets/pages/abc/song_as_sent/U01/P28/2/close.png\n"
              "assets/pages/songs/song_as_sent/U01/P28/2/close.png\n"
              "assets/pages/goodbye/song_as_sent/U01/P28/2/close.png\n");
    // On a clash the archive's file wins; the built-in picture only fills a gap.
    EXPECT_EQ(readFile(folder() / "close.png"), "own close");
    EXPECT_EQ(readFile(folder() / "panel.png"), "built-in panel");
    EXPECT_TRUE(isInstalled(folder().string()));
    EXPECT_FALSE(fs::exists(folder() / READER_ARCHIVE_NAME));
    EXPECT_EQ(prefs.getString("L/Book"), "3");
    EXPECT_EQ(installs->running(), 0u);
    // 30 is the value TestAppFacts starts with, so the earlier setting is back and not just some
    // default.
    EXPECT_EQ(facts.sleep, 30);
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases.front(), Phase::Downloading);
    EXPECT_EQ(phases.back(), Phase::Installed);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::Installed), 1);
}

TEST_F(ReaderInstallsTest, EachFailureIsReportedOnceAndLeavesNothingOfTheReader) {
    struct Case {
        // Each case has a bucket path of its own, so one route can tell from the address which
        // reply to give.
        const char* bucket;
        std::string body;  // empty: no archive at that address
        int spareMegabytes;
        std::string error;
    };
    const Case cases[] = {
        {"/missing", "", 0, "Http Error: "},
        {"/html", "<html>sorry</html>", 0, "not a readable ZIP archive"},
        // A petabyte to keep free: no disk has room for the archive after it.
        {"/full", zipBytes({{"index.html", "<html>"}}), 1 << 30, "Disk Error: "},
        // A reply without end stops where the room for it ends, here at once.
        {"/endless", "", 1 << 30,
         "Disk Error: not enough space: the download is larger than the 0.0 MB free"},
    };
    // Declared after `cases`, so it is destroyed before them: the server is stopped while the
    // table its route reads still exists.
    const test::StopOnScopeExit stops(server);
    // The group catches the bucket: /full/L/Book.zip gives "/full".
    server->Get(R"((/\w+)/L/Book\.zip)", [&](const httplib::Request& req, httplib::Response& res) {
        // Checked before the table, since this case has an empty body too and would otherwise end
        // as a 404.
        if (req.matches[1].str() == "/endless")
            return res.set_chunked_content_provider("application/zip", [](size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'z');
                return sink.write(chunk.data(), chunk.size());
            });
        for (const Case& c : cases)
            if (!c.body.empty() && c.bucket == req.matches[1].str())
                return res.set_content(c.body, "application/zip");
        res.status = 404;
    });
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bucket);
        bucket = c.bucket;
        config.unpackSpareMegabytes = c.spareMegabytes;
        // Configured anew for each case, so that the changed spare space takes effect.
        installs->configure(services);
        phases.clear();
        installs->start(book);
        frameUntil([&] { return ended(); });

        EXPECT_EQ(state().phase, Phase::Failed);
        // Looks for a part of the message, because the rest may vary with the server or the disk.
        EXPECT_NE(state().error.find(c.error), std::string::npos) << state().error;
        EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::Failed), 1);
        EXPECT_TRUE(leftNothing()) << testing::PrintToString(test::namesIn(folder()));
        // The version is stored on success alone; a key left here would make a failed reader look
        // installed.
        EXPECT_FALSE(prefs.hasKey("L/Book"));
        EXPECT_EQ(facts.sleep, 30);
        EXPECT_EQ(installs->running(), 0u);
    }
}

TEST_F(ReaderInstallsTest, ACancelWhileFetchingOrUnpackingUndoesEverything) {
    std::vector<ZipItem> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({"page" + std::to_string(i) + ".html", "<p>" + std::to_string(i)});
    const std::string archive = zipBytes(many);
    // Atomic because the server's threads read it while the test's thread changes it.
    std::atomic<bool> hold{true};
    const test::StopOnScopeExit stops(server);
    server->Get(R"((/\w+)/L/Book\.zip)", [&](const httplib::Request& req, httplib::Response& res) {
        const bool slow = req.matches[1].str() == "/fetching";
        // `slow` is copied because it is a local of the handler and the provider runs after the
        // handler has returned. The archive and `hold` belong to the test and outlive both.
        res.set_chunked_content_provider("application/zip", [&, slow](size_t, httplib::DataSink& sink) {
            if (!sink.write(archive.data(), slow ? 100 : archive.size()))
                return false;
            // The slow reply sends its first bytes and then holds until the test lets go.
            for (int i = 0; slow && hold && i < 20000; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!slow)
                sink.done();
            // False breaks the slow reply off, so the client cannot take those 100 bytes for a
            // whole archive.
            return slow ? false : true;
        });
    });
    start();
    // Each entry costs 4 ms of the budget clock, so the unpacking spans many frames.
    ClockedZipReader clocked(*clock, 0.004);
    services.zip = clocked;
    installs->configure(services);

    for (const char* stage : {"fetching", "unpacking"}) {
        SCOPED_TRACE(stage);
        bucket = std::string("/") + stage;
        installs->start(book);
        // Waits for both reported progress and the marker file, so the cancel has something on
        // disk to undo.
        if (std::string(stage) == "fetching")
            frameUntil(
                [&] { return state().progress.has_value() && fs::exists(folder() / "installing.txt"); });
        else
            frameUntil([&] { return fs::exists(folder() / "page3.html"); });
        installs->cancel("L/Book");
        // The cancel is not taken as finished when the call returns; frames run until the
        // installer has nothing left in hand.
        frameUntil([&] { return installs->running() == 0; });

        EXPECT_EQ(state().phase, Phase::Idle);
        EXPECT_TRUE(leftNothing()) << testing::PrintToString(test::namesIn(folder()));
        EXPECT_EQ(facts.sleep, 30);
    }
    // Frees the slow reply's thread from its wait loop before the server is stopped at the end of
    // the scope.
    hold = false;
}

// A Stop keeps what came of the archive, as a cut does, and the next download asks for the rest
// only; a Stop told to keep nothing (Remove all) leaves no byte of it.
TEST_F(ReaderInstallsTest, AStopKeepsTheReceivedBytesForTheNextDownloadUnlessToldToKeepNothing) {
    std::vector<ZipItem> pages;
    // Page i is 200 times one letter, so its content can be worked out again later. Fifty entries
    // also make the archive larger than the 1000 bytes sent at first.
    for (int i = 0; i < 50; ++i)
        pages.push_back(
            {"page" + std::to_string(i) + ".html", std::string(200, static_cast<char>('a' + i % 26))});
    const std::string archive = zipBytes(pages);
    std::atomic<bool> hold{true};
    // Guards `ranges`, which the server's threads fill and the test reads and clears.
    std::mutex asked;
    std::vector<std::string> ranges;
    const test::StopOnScopeExit stops(server);
    server->Get("/b/L/Book.zip", [&](const httplib::Request& req, httplib::Response& res) {
        // The same tag goes with every reply, which marks the kept bytes and the later range as
        // parts of one unchanged file.
        res.set_header("ETag", "\"v1\"");
        {
            std::lock_guard lock(asked);
            // A request without the header is noted as an empty string, so "" in the table below
            // stands for a download from the first byte.
            ranges.push_back(req.get_header_value("Range"));
        }
        // Once the test lets go, the archive or the range asked for, which the server cuts out.
        if (req.has_header("Range") || !hold)
            return res.set_content(archive, "application/zip");
        // The first 1000 bytes, then nothing until the test lets go.
        res.set_chunked_content_provider("application/zip", [&](size_t, httplib::DataSink& sink) {
            sink.write(archive.data(), 1000);
            for (int i = 0; hold && i < 20000; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        });
    });
    start();
    const std::string archivePath = readerArchiveDownloadPath(folder().string());
    const struct {
        ReaderInstalls::Keep keep;
        std::vector<std::string> rangesAsked;
    } cases[] = {
        {ReaderInstalls::Keep::Partial, {"", "bytes=1000-"}},
        {ReaderInstalls::Keep::Nothing, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep == ReaderInstalls::Keep::Partial ? "partial" : "nothing");
        // The case before ended with an installed reader, which must not be there when this one
        // starts.
        fs::remove_all(folder());
        {
            // The server's threads add to it under the same lock.
            std::lock_guard lock(asked);
            ranges.clear();
        }
        installs->start(book);
        // Exactly what the slow reply sends, so the stop comes when all of it is on disk and no
        // more can follow.
        frameUntil([&] { return keptBytes(archivePath) == 1000; });
        installs->cancel("L/Book", c.keep);
        frameUntil([&] { return installs->running() == 0; });

        EXPECT_EQ(state().phase, Phase::Idle);
        // The marker goes in both cases: kept bytes must not make the reader look as if an install
        // were still running.
        EXPECT_FALSE(fs::exists(folder() / "installing.txt"));
        const bool keeps = c.keep == ReaderInstalls::Keep::Partial;
        // A partial download is two files, the bytes and the record about them; they have to stay
        // or go together.
        EXPECT_EQ(fs::exists(PartialDownload::bytesPathFor(archivePath)), keeps);
        EXPECT_EQ(fs::exists(PartialDownload::recordPathFor(archivePath)), keeps);
        if (!keeps) {
            EXPECT_TRUE(leftNothing()) << testing::PrintToString(test::namesIn(folder()));
        }

        // Lets the stalled reply end and makes the route answer in full, which the case without a
        // Range header needs.
        hold = false;
        installs->start(book);
        frameUntil([&] { return ended(); });
        // Set again for the next case, whose first download has to stall as well.
        hold = true;
        ASSERT_EQ(state().phase, Phase::Installed) << state().error;
        // 49 % 26 is 23, which is the letter x. The last page being right shows that the old and
        // new bytes were joined into a whole archive.
        EXPECT_EQ(readFile(folder() / "page49.html"), std::string(200, 'x'));
        std::lock_guard lock(asked);
        EXPECT_EQ(ranges, c.rangesAsked);
    }
    hold = false;
}

TEST_F(ReaderInstallsTest, SizesAreAskedOnceAndASecondAskWhileSizingGetsNoAnswer) {
    std::atomic<int> heads{0};
    const test::StopOnScopeExit stops(server);
    server->Get("/b/L/Book.zip", [&](const httplib::Request& req, httplib::Response& res) {
        // The same route serves GET and HEAD, so the method is checked to count the size requests
        // alone.
        if (req.method == "HEAD")
            ++heads;
        res.set_content(std::string(3000, 'z'), "application/zip");
    });
    start();
    std::vector<int64_t> answers;
    installs->size(book, [&](int64_t bytes) { answers.push_back(bytes); });
    EXPECT_EQ(state().phase, Phase::Sizing);
    // Asked while the first is still under way. Its -2 would show up in `answers` if this callback
    // were ever called.
    installs->size(book, [&](int64_t) { answers.push_back(-2); });
    frameUntil([&] { return !answers.empty(); });
    // Gives a late answer to the second ask time to arrive before the list is checked.
    frames(3);
    // No frame runs after this, so the answer has to come from the cache within the call itself,
    // and the count of HEAD requests stays at one.
    installs->size(book, [&](int64_t bytes) { answers.push_back(bytes); });

    EXPECT_EQ(answers, (std::vector<int64_t>{3000, 3000}));
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(state().phase, Phase::Idle);
}

}  // namespace
}  // namespace wf::webtest
