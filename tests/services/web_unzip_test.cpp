// Frame-spread unpacking, alone and behind downloadAndUnzipToDestination, with real libzip and
// (for the downloads) real curl against a loopback server.

#include <map>
#include <mutex>
#include <sstream>

#include "../platform/file_size_limit.h"
#include "catalogue/storage_layout.h"
#include "platform/atomic_file.h"
#include "platform/background_commit.h"
#include "services/text_files.h"
#include "services/unpack_limits.h"
#include "services/zip_unpacker.h"
#include "web_fixture.h"

namespace wf::webtest {
namespace {

namespace fs = std::filesystem;

class WebUnzipTest : public WebTest {
  protected:
    void SetUp() override {
        server->Get("/bucket/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto it = files.find(req.matches[1]);
            if (it == files.end()) {
                res.status = 404;  // with an empty body
                return;
            }
            res.set_content(it->second, "application/zip");
        });
        server.start();
        host->setLoadingScreen(shared = makeOverlay("shared"));
    }
    void publish(const std::string& name, std::string bytes) {
        std::lock_guard lock(mutex);
        files[name] = std::move(bytes);
    }
    // Unpacks through the stream form and returns the list, ticking frames until it arrives.
    std::vector<std::string> unpack(const std::string& bytes, const fs::path& dest,
                                    int* framesTaken = nullptr) {
        std::optional<std::vector<std::string>> list;
        std::istringstream stream(bytes);
        EXPECT_TRUE(host->UnZipToDestination(stream, dest.string(),
                                             [&](const std::vector<std::string>& names) { list = names; }));
        const int n = frameUntil([&] { return list.has_value(); });
        if (framesTaken)
            *framesTaken = n;
        return list.value_or(std::vector<std::string>{"<no list>"});
    }
    size_t errorLines() const {
        size_t n = 0;
        for (const auto& e : log->entries())
            n += e.level == LogLevel::Error;
        return n;
    }

    std::mutex mutex;
    std::map<std::string, std::string> files;
    OverlayProbe* shared = nullptr;
};

TEST_F(WebUnzipTest, MacMetadataIsNeitherExtractedNorListedButATopLevelDotUnderscoreIs) {
    const fs::path dest = dir / "reader";
    const auto list = unpack(zipBytes({{"__MACOSX/", ""},
                                       {"__MACOSX/._index.html", "fork"},
                                       {"assets/", ""},
                                       {"assets/__MACOSX/x.png", "fork"},
                                       {"assets/._page.png", "fork"},
                                       {"._top", "kept"},
                                       {"index.html", "<html>"},
                                       {"assets/page.png", "png"}}),
                             dest);
    EXPECT_EQ(list, (std::vector<std::string>{"assets/", "._top", "index.html", "assets/page.png"}));
    EXPECT_EQ(readFile(dest / "._top"), "kept");
    EXPECT_EQ(readFile(dest / "index.html"), "<html>");
    EXPECT_EQ(readFile(dest / "assets/page.png"), "png");
    EXPECT_FALSE(fs::exists(dest / "__MACOSX"));
    EXPECT_FALSE(fs::exists(dest / "assets/._page.png"));
    EXPECT_FALSE(fs::exists(dest / "assets/__MACOSX"));
    EXPECT_TRUE(log->contains("unzipped to " + (dest / "assets/page.png").string()));
    EXPECT_TRUE(log->contains("unzipped to " + (dest / "assets/").string()));
    EXPECT_EQ(errorLines(), 0u);
}

// A top-level files.txt in the archive would mark the folder as installed before its real list is
// written, with the archive's own idea of what it holds.
TEST_F(WebUnzipTest, TopLevelFilesListOfTheArchiveIsNeitherExtractedNorListed) {
    const fs::path dest = dir / "reader";
    const auto list = unpack(
        zipBytes(
            {{"files.txt", "../../elsewhere.png\n"}, {"index.html", "<html>"}, {"sub/files.txt", "notes"}}),
        dest);
    EXPECT_EQ(list, (std::vector<std::string>{"index.html", "sub/files.txt"}));
    EXPECT_FALSE(fs::exists(dest / "files.txt"));
    EXPECT_EQ(readFile(dest / "sub/files.txt"), "notes") << "only the folder's own list is special";
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(WebUnzipTest, ExistingFilesStayUnchangedWithOneErrorEachAndAreStillListed) {
    const fs::path dest = dir / "reader";
    writeFile(dest / "index.html", "old index");
    writeFile(dest / "assets/a.png", "old a");
    const auto list =
        unpack(zipBytes({{"index.html", "new"}, {"assets/a.png", "new"}, {"assets/b.png", "b"}}), dest);
    EXPECT_EQ(list, (std::vector<std::string>{"index.html", "assets/a.png", "assets/b.png"}));
    EXPECT_EQ(readFile(dest / "index.html"), "old index");
    EXPECT_EQ(readFile(dest / "assets/a.png"), "old a");
    EXPECT_EQ(readFile(dest / "assets/b.png"), "b");
    EXPECT_EQ(errorLines(), 2u) << log->text();
    EXPECT_EQ(log->count("index.html"), 1u) << "one error for it, and nothing else";
    EXPECT_FALSE(log->contains("unzipped to " + (dest / "index.html").string()));
    for (const auto& entry : fs::recursive_directory_iterator(dest))
        EXPECT_EQ(entry.path().string().find("part"), std::string::npos) << "left behind: " << entry.path();
}

TEST_F(WebUnzipTest, EntriesThatClimbOutOfTheFolderAreNotWritten) {
    const fs::path dest = dir / "level" / "reader";
    const auto list = unpack(zipBytes({{"../escaped.txt", "x"},
                                       {"assets/../../escaped2.txt", "x"},
                                       {"/abs-escape.txt", "x"},
                                       {"ok.txt", "fine"}}),
                             dest);
    EXPECT_EQ(list.back(), "ok.txt");
    EXPECT_EQ(readFile(dest / "ok.txt"), "fine");
    EXPECT_FALSE(fs::exists(dir / "level" / "escaped.txt"));
    EXPECT_FALSE(fs::exists(dir / "level" / "escaped2.txt"));
    EXPECT_FALSE(fs::exists("/abs-escape.txt"));
    EXPECT_EQ(errorLines(), list.size() - 1) << log->text();
}

TEST_F(WebUnzipTest, BatchesStopAfterTenMillisecondsOfRealTimeWithAtLeastOneEntryPerFrame) {
    struct Row {
        double perEntry;
        std::vector<size_t> perFrame;  // entries handled in each frame
    };
    // 0.004 s each: the third entry takes the batch past 0.01 s. 0.02 s each: one per frame.
    const std::vector<Row> rows = {{0.004, {3, 3, 3, 1}}, {0.02, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}};
    std::vector<ZipItem> items;
    for (int i = 0; i < 10; ++i)
        items.push_back({"page" + std::to_string(i) + ".html", "p"});
    const std::string bytes = zipBytes(items);

    // Each row's reader outlives the loop: the host keeps the last one.
    std::vector<std::unique_ptr<ClockedZipReader>> readers;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.perEntry);
        readers.push_back(std::make_unique<ClockedZipReader>(*clock, row.perEntry));
        host->setWebServices(*http, *readers.back());
        shared->calls.clear();
        const fs::path dest = dir / ("batch" + std::to_string(row.perFrame.size()));
        std::optional<std::vector<std::string>> list;
        int64_t listFrame = -1;
        std::istringstream stream(bytes);
        ASSERT_TRUE(
            host->UnZipToDestination(stream, dest.string(), [&](const std::vector<std::string>& names) {
                list = names;
                listFrame = engine.time().frameCount();
            }));
        EXPECT_FALSE(fs::exists(dest)) << "nothing is written before the next step pass";

        const int64_t first = engine.time().frameCount() + 1;
        std::vector<size_t> perFrame;
        size_t before = 0;
        while (!list && perFrame.size() < 20) {
            frames(1);
            size_t now = 0;
            for (const ZipItem& item : items)
                now += fs::exists(dest / item.name);
            perFrame.push_back(now - before);
            before = now;
        }
        ASSERT_TRUE(list.has_value());
        // The finishing step is a frame of its own, after the frame of the last entry.
        ASSERT_EQ(perFrame.back(), 0u);
        perFrame.pop_back();
        EXPECT_EQ(perFrame, row.perFrame);
        EXPECT_EQ(listFrame, first + static_cast<int64_t>(row.perFrame.size()));
        EXPECT_EQ(list->size(), 10u);

        // Progress after each batch, then the hide in the finishing frame.
        ASSERT_EQ(shared->calls.size(), row.perFrame.size() + 1);
        size_t done = 0;
        for (size_t i = 0; i < row.perFrame.size(); ++i) {
            done += row.perFrame[i];
            EXPECT_TRUE(shared->calls[i].shown);
            EXPECT_FLOAT_EQ(shared->calls[i].progress, static_cast<float>(done) / 10.0f);
            EXPECT_EQ(shared->calls[i].frame, first + static_cast<int64_t>(i));
        }
        EXPECT_TRUE(shared->endedHidden());
        EXPECT_EQ(stepCount(), 0u);
    }
}

TEST_F(WebUnzipTest, ALargeEntryIsInflatedBesideTheFramesAndAppearsOnlyWhole) {
    // 4 MB of noise and 4 MB of text: 64 pieces each, none of them written by a frame.
    std::string big(4 << 20, '\0');
    unsigned seed = 7;
    for (char& c : big) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    const std::string text(4 << 20, 'a');
    for (bool deflated : {false, true}) {
        SCOPED_TRACE(deflated);
        const std::string& content = deflated ? text : big;
        const std::string bytes = zipBytes({{"small.html", "p"}, {"media/big.bin", content}});
        auto opened = zip->openBytes(bytes);
        ASSERT_TRUE(opened);
        int pieces = 0;
        auto clocked = std::make_unique<PieceClockedArchive>(std::move(*opened), *clock, 0.004, pieces);
        const fs::path dest = dir / (deflated ? "deflated" : "stored");
        const fs::path target = dest / "media/big.bin";
        std::optional<std::vector<std::string>> list;
        shared->calls.clear();
        host->UnZipToDestination(std::move(clocked), dest.string(),
                                 [&](const std::vector<std::string>& names) { list = names; });
        frameUntil([&] {
            // Under its own name only once it is whole.
            if (!list && fs::exists(target)) {
                EXPECT_EQ(fs::file_size(target), content.size());
            }
            return list.has_value();
        });
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(*list, (std::vector<std::string>{"small.html", "media/big.bin"}));
        EXPECT_EQ(readFile(target), content);
        EXPECT_FALSE(fs::exists(AtomicFileWriter::temporaryNameFor(target)));
        EXPECT_EQ(pieces, 2) << "each entry was only handed over by a frame";
        EXPECT_TRUE(log->contains("unzipped to " + joinPath(dest.string(), "media/big.bin")));
        EXPECT_TRUE(shared->endedHidden());
    }

    // Stopped while the entry is inflated (its screen goes): from then on nothing changes under
    // the name, and no temporary file is left.
    const std::string bytes = zipBytes({{"media/big.bin", big}});
    auto opened = zip->openBytes(bytes);
    ASSERT_TRUE(opened);
    const fs::path dest = dir / "stopped";
    const fs::path target = dest / "media/big.bin";
    int pieces = 0;
    host->UnZipToDestination(
        std::make_unique<PieceClockedArchive>(std::move(*opened), *clock, 0.004, pieces), dest.string(),
        [](const std::vector<std::string>&) { ADD_FAILURE() << "finished after its screen went"; });
    frames(2);
    ASSERT_EQ(pieces, 1);
    engine.destroy(hostObj);
    frames(1);
    const bool whole = fs::exists(target);
    ASSERT_TRUE(LibzipReader::waitUntilInflated(20));
    ASSERT_TRUE(BackgroundCommit::waitAllFinished(20));
    EXPECT_EQ(fs::exists(target), whole);
    if (whole) {
        EXPECT_EQ(readFile(target), big);
    }
    EXPECT_FALSE(fs::exists(AtomicFileWriter::temporaryNameFor(target)));
}

// More entries than may sync at once, each written while earlier ones sync on the disk thread:
// still handled one by one in archive order, in the list and in the log.
TEST_F(WebUnzipTest, EntriesSyncingWhileLaterOnesAreWrittenAreHandledInArchiveOrder) {
    std::vector<ZipItem> items;
    std::vector<std::string> names;
    for (int i = 0; i < 3 * static_cast<int>(ZipUnpacker::MAX_SYNCING) / 2; ++i) {
        const std::string folder = "page" + std::to_string(i / 10) + "/";
        if (i % 10 == 0)
            items.push_back({folder, ""});
        items.push_back({folder + "f" + std::to_string(i) + ".bin", std::string(20000 + i, 'a' + i % 26)});
    }
    for (const ZipItem& item : items)
        names.push_back(item.name);
    const fs::path dest = dir / "many";
    EXPECT_EQ(unpack(zipBytes(items), dest), names);

    std::vector<std::string> logged;
    for (const auto& entry : log->entries()) {
        if (entry.text.starts_with("unzipped to "))
            logged.push_back(entry.text.substr(std::string("unzipped to ").size()));
    }
    ASSERT_EQ(logged.size(), items.size()) << log->text();
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(logged[i], joinPath(dest.string(), items[i].name));
        if (!items[i].content.empty()) {
            EXPECT_EQ(readFile(dest / items[i].name), items[i].content) << items[i].name;
        }
    }
    EXPECT_EQ(errorLines(), 0u);
}

// The screen goes while some entries are written and waiting for their sync: each entry is then
// either whole under its name or not there at all, and stays so once the disk thread is idle.
TEST_F(WebUnzipTest, AnUnpackingDroppedWhileEntriesSyncLeavesEachWholeOrAbsent) {
    std::vector<ZipItem> items;
    for (int i = 0; i < 12; ++i)
        items.push_back({"page" + std::to_string(i) + ".bin", std::string(300000, 'a' + i)});
    const std::string bytes = zipBytes(items);
    auto opened = zip->openBytes(bytes);
    ASSERT_TRUE(opened);
    const fs::path dest = dir / "dropped";
    int pieces = 0;
    host->UnZipToDestination(
        std::make_unique<PieceClockedArchive>(std::move(*opened), *clock, 0.004, pieces), dest.string(),
        [](const std::vector<std::string>&) { ADD_FAILURE() << "finished after its screen went"; });
    frames(4);
    ASSERT_GT(pieces, 6) << "some entries were written before the screen went";
    engine.destroy(hostObj);
    frames(1);
    // Commits run in the order handed over: once this one has, every earlier one has too.
    auto writer = std::make_unique<AtomicFileWriter>();
    ASSERT_TRUE(writer->open(dir / "marker"));
    BackgroundCommit marker(std::move(writer), AtomicFileWriter::Existing::Keep);
    ASSERT_TRUE(marker.waitFinished(20));

    for (const auto& entry : fs::directory_iterator(dest)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".wf-part"), std::string::npos) << "left behind: " << name;
        const auto item =
            std::find_if(items.begin(), items.end(), [&](const ZipItem& i) { return i.name == name; });
        ASSERT_NE(item, items.end()) << name;
        EXPECT_EQ(readFile(entry.path()), item->content) << name;
    }
}

TEST_F(WebUnzipTest, AStreamThatIsNoArchiveStartsNothing) {
    std::istringstream stream("definitely not a zip");
    bool called = false;
    EXPECT_FALSE(host->UnZipToDestination(stream, (dir / "x").string(),
                                          [&](const std::vector<std::string>&) { called = true; }));
    frames(2);
    EXPECT_FALSE(called);
    EXPECT_EQ(stepCount(), 0u);
    EXPECT_TRUE(log->contains("UnZipToDestination: ")) << log->text();
}

// Bytes in hand get the same bounds as a download: refused before a byte is written, logged,
// and no list comes.
TEST_F(WebUnzipTest, BytesBeyondTheLimitsAreRefusedBeforeAByteIsWritten) {
    struct Row {
        std::string name;
        std::string archive;
        UnpackLimits limits;
        std::string logged;
    };
    UnpackLimits tight;
    tight.ratioFreeBytes = 1 << 20;
    UnpackLimits noRoom;
    noRoom.spareBytes = std::uint64_t{1} << 60;
    const std::vector<Row> rows = {
        {"bomb", zipBytes({{"index.html", "<html>"}, {"zeros.bin", std::string(4 << 20, '\0')}}), tight,
         "UnZipToDestination: Archive Error: archive is not what it claims: "},
        {"no-room", zipBytes({{"index.html", "<html>"}}), noRoom,
         "UnZipToDestination: Disk Error: not enough space: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host->unpackLimits = row.limits;
        const fs::path dest = dir / row.name;
        fs::create_directories(dest);
        std::istringstream stream(row.archive);
        bool called = false;
        ASSERT_TRUE(host->UnZipToDestination(stream, dest.string(),
                                             [&](const std::vector<std::string>&) { called = true; }));
        frames(3);
        EXPECT_FALSE(called);
        EXPECT_TRUE(fs::is_empty(dest));
        EXPECT_TRUE(log->contains(row.logged)) << log->text();
        EXPECT_TRUE(shared->endedHidden());
    }
}

struct Install {
    int done = 0;
    int errors = 0;
    std::string error;
    bool ended() const { return done + errors > 0; }
};

class WebInstallTest : public WebUnzipTest {
  protected:
    void install(const std::string& url, const fs::path& dest, Install& out, LoadingOverlay* icon) {
        host->downloadAndUnzipToDestination(
            url, dest.string(), [&out] { ++out.done; },
            [&out](const std::string& e) {
                ++out.errors;
                out.error = e;
            },
            icon);
        frameUntil([&] { return out.ended(); });
        frames(3);  // nothing more may come
    }
};

TEST_F(WebInstallTest, DownloadsUnpacksListsAndDeletesTheArchive) {
    publish("Level 1/Reader.zip",
            zipBytes({{"index.html", "<html>"}, {"assets/", ""}, {"assets/p.png", "png"}}));
    OverlayProbe* icon = makeOverlay("icon");
    const fs::path dest = dir / "Level 1" / "Reader";  // not there yet
    Install out;
    const std::string url = server.url("/bucket/Level%201/Reader.zip");
    install(url, dest, out, icon);
    ASSERT_EQ(out.done, 1) << out.error;
    EXPECT_EQ(out.errors, 0);
    EXPECT_EQ(readFile(filesListPath(dest.string())), "index.html\nassets/\nassets/p.png\n");
    EXPECT_EQ(readFile(dest / "assets/p.png"), "png");
    EXPECT_FALSE(fs::exists(dest / "readerArchive.zip"));
    EXPECT_TRUE(log->contains("downloadWebRequest: " + url));
    // Download progress on the icon's overlay, unpacking progress on the shared one.
    EXPECT_TRUE(icon->endedHidden());
    ASSERT_GE(shared->calls.size(), 2u);
    EXPECT_FLOAT_EQ(shared->calls[shared->calls.size() - 2].progress, 1.0f) << "the last progress shown";
    EXPECT_TRUE(shared->endedHidden());
    EXPECT_EQ(stepCount(), 0u);
}

TEST_F(WebInstallTest, AnEmptyArchiveCompletesOnItsFirstStepWithAnEmptyList) {
    publish("Empty.zip", zipBytes({}));
    const fs::path dest = dir / "Empty";
    Install out;
    install(server.url("/bucket/Empty.zip"), dest, out, nullptr);
    ASSERT_EQ(out.done, 1) << out.error;
    EXPECT_TRUE(fs::exists(filesListPath(dest.string())));
    EXPECT_EQ(fs::file_size(filesListPath(dest.string())), 0u);
    EXPECT_FALSE(fs::exists(dest / "readerArchive.zip"));
    // The only thing the shared overlay saw is the hide of the finishing step.
    ASSERT_EQ(shared->calls.size(), 1u);
    EXPECT_FALSE(shared->calls[0].shown);

    // On its own, an empty archive finishes on the very first step pass.
    int framesTaken = 0;
    EXPECT_TRUE(unpack(zipBytes({}), dir / "Empty2", &framesTaken).empty());
    EXPECT_EQ(framesTaken, 1);
}

TEST_F(WebInstallTest, FailuresCallOnErrorOnceHideTheOverlayAndLeaveNoList) {
    publish("garbage.zip", "<html>an error page, not an archive</html>");
    publish("listblocked.zip", zipBytes({{"a.txt", "a"}}));
    struct Row {
        std::string url;
        std::string name;
        std::string errorStart;
    };
    const std::vector<Row> rows = {
        // The body went to a file, so an HTTP error says only the client's description.
        {server.url("/bucket/missing.zip"), "missing", "Http Error: HTTP/1.1 404 Not Found"},
        {refusedUrl("/bucket/x.zip"), "refused", "Network Error: "},
        {server.url("/bucket/garbage.zip"), "garbage", "The downloaded file is not a readable ZIP archive: "},
        {server.url("/bucket/listblocked.zip"), "listblocked", "Disk Error: Cannot write "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path dest = dir / row.name;
        if (row.name == "listblocked")
            fs::create_directories(dest / "files.txt");  // a folder where the list must go
        OverlayProbe* icon = makeOverlay("icon-" + row.name);
        Install out;
        install(row.url, dest, out, icon);
        EXPECT_EQ(out.done, 0);
        EXPECT_EQ(out.errors, 1);
        EXPECT_TRUE(out.error.starts_with(row.errorStart)) << out.error;
        EXPECT_TRUE(icon->endedHidden());
        EXPECT_FALSE(fs::is_regular_file(dest / "files.txt"));
        EXPECT_FALSE(fs::exists(dest / "readerArchive.zip"));
        EXPECT_FALSE(fs::exists(dest / "installing.txt")) << "the failed installation is undone";
        EXPECT_FALSE(fs::exists(dest / "a.txt"));
        EXPECT_EQ(stepCount(), 0u);
    }
    EXPECT_TRUE(log->contains("Webrequest Http Error: HTTP/1.1 404 Not Found"));
}

// The archive with the uncompressed size of entry `name` rewritten in both of its headers: an
// archive that declares one size and holds another.
std::string withDeclaredSize(std::string bytes, const std::string& name, std::uint32_t size) {
    const auto at16 = [&bytes](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    const auto put32 = [&bytes, size](std::size_t i) {
        for (int b = 0; b < 4; ++b)
            bytes[i + b] = static_cast<char>((size >> (8 * b)) & 0xFF);
    };
    // Local header: size at 22, name length at 26, name at 30. Central one: 24, 28 and 46.
    for (std::size_t i = 0; i + 46 < bytes.size(); ++i) {
        if (bytes.compare(i, 4, "PK\x03\x04") == 0 && bytes.compare(i + 30, name.size(), name) == 0 &&
            at16(i + 26) == name.size())
            put32(i + 22);
        if (bytes.compare(i, 4, "PK\x01\x02") == 0 && bytes.compare(i + 46, name.size(), name) == 0 &&
            at16(i + 28) == name.size())
            put32(i + 24);
    }
    return bytes;
}

std::vector<std::string> regularFilesUnder(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file())
            found.push_back(fs::relative(it->path(), folder).string());
    }
    return found;
}

// The record syncs while frames go on, and nothing of the archive lands before it names it: at
// every frame each file in the folder is either the record, the downloaded archive or a name the
// landed record holds, until the list says the folder is installed.
TEST_F(WebInstallTest, NoEntryLandsBeforeTheRecordThatNamesIt) {
    std::vector<ZipItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back({"page" + std::to_string(i) + ".html", std::string(5000 + i, 'a' + i % 26)});
    publish("Level 1/Many.zip", zipBytes(items));
    const fs::path dest = dir / "Level 1" / "Many";
    Install out;
    host->downloadAndUnzipToDestination(
        server.url("/bucket/Level%201/Many.zip"), dest.string(), [&out] { ++out.done; },
        [&out](const std::string& e) {
            ++out.errors;
            out.error = e;
        },
        nullptr);
    int framesChecked = 0;
    frameUntil([&] {
        if (out.ended() || fs::exists(filesListPath(dest.string())))
            return out.ended();
        ++framesChecked;
        const std::string record = fs::exists(installingListPath(dest.string()))
                                       ? readFile(installingListPath(dest.string()))
                                       : std::string();
        // The folder is flat; files come and go under the walk, which must not trip over them.
        std::error_code ec;
        for (fs::directory_iterator it(dest, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name == INSTALLING_LIST_NAME || name.find(".wf-part") != std::string::npos)
                continue;
            EXPECT_NE(record.find(name + "\n"), std::string::npos) << name << " landed before its record";
        }
        return false;
    });
    ASSERT_EQ(out.done, 1) << out.error;
    EXPECT_GT(framesChecked, 0);
    EXPECT_EQ(readFile(dest / "page39.html"), items.back().content);
}

TEST_F(WebInstallTest, ArchivesThatDoNotFitOrLieAreRefusedAndLeaveNothing) {
    const std::string text(100 * 1024, 'a');
    struct Row {
        std::string name;
        std::string archive;
        UnpackLimits limits;
        std::string errorStart;
    };
    UnpackLimits tight;
    tight.ratioFreeBytes = 1 << 20;  // a small bomb is enough to show the rule
    UnpackLimits noRoom;
    noRoom.spareBytes = std::uint64_t{1} << 60;
    const std::vector<Row> rows = {
        // 4 MB of zeros in a few kilobytes: far beyond a hundredfold.
        {"bomb", zipBytes({{"index.html", "<html>"}, {"zeros.bin", std::string(4 << 20, '\0')}}), tight,
         "Archive Error: archive is not what it claims: "},
        // Claims 3 GB it does not hold: refused by its claim, with the usual limits.
        {"claims-more",
         withDeclaredSize(zipBytes({{"index.html", "<html>"}}), "index.html", 3000000000u),
         {},
         "Archive Error: archive is not what it claims: "},
        // Claims 1000 bytes and inflates to 100 KB: stopped at the lie, after a good first entry.
        {"claims-less",
         withDeclaredSize(zipBytes({{"first.html", "<html>"}, {"big.txt", text}}), "big.txt", 1000),
         {},
         "Archive Error: archive is not what it claims: Entry big.txt holds more than the 1000 bytes"},
        {"no-room", zipBytes({{"index.html", "<html>"}}), noRoom, "Disk Error: not enough space: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        publish(row.name + ".zip", row.archive);
        host->unpackLimits = row.limits;
        const fs::path dest = dir / row.name;
        OverlayProbe* icon = makeOverlay("icon-" + row.name);
        Install out;
        install(server.url("/bucket/" + row.name + ".zip"), dest, out, icon);
        EXPECT_EQ(out.done, 0);
        ASSERT_EQ(out.errors, 1);
        EXPECT_TRUE(out.error.starts_with(row.errorStart)) << out.error;
        EXPECT_TRUE(icon->endedHidden());
        EXPECT_TRUE(shared->endedHidden() || shared->calls.empty());
        EXPECT_FALSE(isInstalled(dest.string()));
        EXPECT_EQ(regularFilesUnder(dest), std::vector<std::string>{}) << "nothing half-written remains";
        EXPECT_EQ(stepCount(), 0u);
    }
}

TEST_F(WebInstallTest, AFullDiskWhileUnpackingIsADiskErrorAndLeavesNothing) {
    publish("Big.zip", zipBytes({{"index.html", "<html>"}, {"pages/zeros.bin", std::string(4 << 20, '\0')}}));
    const fs::path dest = dir / "Big";
    Install out;
    {
        // The archive itself is small enough; its large entry is not.
        test::FileSizeLimit full(1 << 20);
        install(server.url("/bucket/Big.zip"), dest, out, nullptr);
    }
    ASSERT_EQ(out.errors, 1);
    EXPECT_TRUE(out.error.starts_with("Disk Error: Cannot write ")) << out.error;
    EXPECT_NE(out.error.find("zeros.bin"), std::string::npos) << out.error;
    EXPECT_FALSE(isInstalled(dest.string()));
    EXPECT_EQ(regularFilesUnder(dest), std::vector<std::string>{});
}

}  // namespace
}  // namespace wf::webtest
