// Lesson packages under the readers' bounds and records: an archive that asks for more than the
// limits allow is refused before a byte is written, a large one is unpacked and its pages made
// over frames within the budget, and a start finishes what a kill cut short.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "../engine/stepping_clock.h"
#include "../platform/clocked_zip_reader.h"
#include "../platform/guarded_wait.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_packages.h"
#include "lessons/main_o.h"
#include "lessons_fixture.h"
#include "platform/atomic_file.h"
#include "platform/background_commit.h"
#include "platform/background_work.h"
#include "services/frame_budget.h"
#include "services/text_files.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

class LessonBoundsTest : public LessonsTest {
  protected:
    // The bucket's lessons/`name`.zip of 200 small pages in the folder `name`.
    void writePackageOfPages(const std::string& name) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (int i = 0; i < 200; ++i)
            entries.emplace_back(name + "/e" + std::to_string(i) + ".html", "<p>e</p>");
        writeZip(bucketDir / "lessons" / (name + ".zip"), entries);
    }
};

// An archive of one stored entry whose header and central directory both declare, in their
// ZIP64 fields, that it inflates to `declared` bytes: sizes past 4 GiB can only be said that way.
std::string zip64ArchiveDeclaring(const std::string& name, const std::string& data, std::uint64_t declared) {
    std::string out;
    auto put = [&out](std::initializer_list<std::pair<std::uint64_t, int>> fields) {
        for (const auto& [value, bytes] : fields)
            for (int i = 0; i < bytes; ++i)
                out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    constexpr std::uint64_t SEE_ZIP64 = 0xffffffff;
    // The ZIP64 extra field: its id and length, then the sizes the 32-bit fields left out.
    auto zip64Sizes = [&] { put({{0x0001, 2}, {16, 2}, {declared, 8}, {data.size(), 8}}); };
    // Local header: version 4.5, no flags, stored, no time, no CRC, the sizes in ZIP64.
    put({{0x04034b50, 4},
         {45, 2},
         {0, 2},
         {0, 2},
         {0, 4},
         {0, 4},
         {SEE_ZIP64, 4},
         {SEE_ZIP64, 4},
         {name.size(), 2},
         {20, 2}});
    out += name;
    zip64Sizes();
    out += data;
    const std::size_t directoryAt = out.size();
    // Central directory: the same, then no comment, disk 0, no attributes, the header at 0.
    put({{0x02014b50, 4},
         {45, 2},
         {45, 2},
         {0, 2},
         {0, 2},
         {0, 4},
         {0, 4},
         {SEE_ZIP64, 4},
         {SEE_ZIP64, 4},
         {name.size(), 2},
         {20, 2},
         {0, 2},
         {0, 2},
         {0, 2},
         {0, 4},
         {0, 4}});
    out += name;
    zip64Sizes();
    const std::size_t directorySize = out.size() - directoryAt;
    put({{0x06054b50, 4}, {0, 2}, {0, 2}, {1, 2}, {1, 2}, {directorySize, 4}, {directoryAt, 4}, {0, 2}});
    return out;
}

TEST_F(LessonBoundsTest, AnArchiveAskingForMoreThanTheLimitsIsRefusedBeforeAByteIsWritten) {
    build();
    // A gigabyte from an archive of a few hundred bytes, as a zip bomb declares.
    writeZip(bucketDir / "lessons/bomb.zip", {{"bomb/page.html", "<p>tiny</p>"}});
    declareEntrySize(bucketDir / "lessons/bomb.zip", 1u << 30);
    // A tebibyte, which only the ZIP64 fields can declare.
    writeFile(bucketDir / "lessons/huge.zip",
              zip64ArchiveDeclaring("huge/page.html", "<p>tiny</p>", std::uint64_t{1} << 40));
    for (const auto& [file, declared] :
         {std::pair{"bomb.zip", "1024.0 MB"}, std::pair{"huge.zip", "1048576.0 MB"}}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> before = namesIn(dataRoot);
        download(lessonUrl(file));

        EXPECT_TRUE(
            popupBody().starts_with("The lesson package is damaged: Archive Error: ") ||
            popupBody().starts_with("There is no room on the disk for the lesson package: Disk Error: "))
            << popupBody();
        EXPECT_NE(popupBody().find(declared), std::string::npos) << popupBody();
        EXPECT_EQ(log->count("unzipped "), 0u);
        EXPECT_EQ(namesIn(dataRoot), before);
        EXPECT_FALSE(prefs->hasKey(PACKAGES_PREF));
        closePopup();
    }
}

TEST_F(LessonBoundsTest, ManyEntriesAreUnpackedOverFramesEachWithinTheBudget) {
    build();
    constexpr int ENTRIES = 500;
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < ENTRIES; ++i)
        entries.emplace_back("many/e" + std::to_string(i) + ".txt", "");
    writeZip(bucketDir / "lessons/many.zip", entries);
    // A millisecond of the budget clock per entry: ten entries fill a frame's batch.
    ClockedZipReader clocked(*clock, 0.001);
    services->zip = clocked;

    startDownload(lessonUrl("many.zip"));
    int frames = 0;
    int mostInAFrame = 0;
    int last = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            mostInAFrame = std::max(mostInAFrame, clocked.extracted - last);
            last = clocked.extracted;
            ++frames;
            return prefs->getString(PACKAGES_PREF) == "many" && !lessons->downloads.downloading();
        },
        "the package listed"));
    EXPECT_EQ(clocked.extracted, ENTRIES);
    EXPECT_LE(mostInAFrame, static_cast<int>(FRAME_BATCH_SECONDS / 0.001) + 1);
    EXPECT_GE(frames, ENTRIES / 11);
    EXPECT_EQ(readTextFileToList(data("many_files.txt").string())->size(), static_cast<size_t>(ENTRIES));
    EXPECT_FALSE(fs::exists(lessonInstallingRecord(dataRoot.string(), "many")));
}

// Regular files under the data root's folder `top`.
std::vector<std::string> filesUnder(const fs::path& top) {
    std::vector<std::string> out;
    if (fs::exists(top))
        for (const auto& e : fs::recursive_directory_iterator(top))
            if (e.is_regular_file())
                out.push_back(e.path().string());
    return out;
}

TEST_F(LessonBoundsTest, AScreenLeftMidUnpackingWritesNothingMoreAndTheNextStartLeavesNothingOfIt) {
    build();
    writePackageOfPages("left");
    ClockedZipReader clocked(*clock, 0.001);
    services->zip = clocked;

    startDownload(lessonUrl("left.zip"));
    ASSERT_TRUE(runUntil([&] { return clocked.extracted > 0; }, "the unpacking under way"));
    // Home, or the window closing: the screen goes with its routines.
    engine->destroy(lessons->gameObject());
    lessons = nullptr;
    frames(2);
    const int writtenWhenLeft = clocked.extracted;
    const std::vector<std::string> onDiskWhenLeft = filesUnder(data("left"));
    ASSERT_LT(writtenWhenLeft, 200);
    frames(30);
    EXPECT_EQ(clocked.extracted, writtenWhenLeft);
    EXPECT_EQ(filesUnder(data("left")), onDiskWhenLeft);
    EXPECT_FALSE(prefs->hasKey(PACKAGES_PREF));

    build();
    EXPECT_TRUE(filesUnder(data("left")).empty());
    EXPECT_FALSE(fs::exists(data("left_files.txt")));
    EXPECT_TRUE(namesIn(data(LESSON_CHANGES_FOLDER)).empty());
}

// Removed while it is downloaded again, a package would be listed again with the files the removal
// deleted: both ways to remove one wait for the download, Remove on its page list and the removal
// of a package whose index list is missing (as the text menu lists one).
TEST_F(LessonBoundsTest, APackageCannotBeRemovedWhileItIsDownloadedAgain) {
    for (const bool withIndexList : {true, false}) {
        const std::string name = withIndexList ? "twice" : "unindexed";
        SCOPED_TRACE(name);
        build();
        writePackageOfPages(name);
        download(lessonUrl(name + ".zip"));
        ASSERT_EQ(prefs->getString(PACKAGES_PREF), name);
        if (!withIndexList)
            fs::remove(data(name + "_index.txt"));

        // Downloaded again, its unpacking spread over frames, and removed meanwhile.
        ClockedZipReader clocked(*clock, 0.001);
        services->zip = clocked;
        const size_t listings = log->count("Files List ");
        startDownload(lessonUrl(name + ".zip"));
        ASSERT_TRUE(runUntil([&] { return clocked.extracted > 0; }, "the unpacking under way"));
        tap("Lessons/lessons/content/lesson");
        if (withIndexList)
            tap("Lessons/topBar/remove");
        EXPECT_NE(popupBody().find(name + " is still downloading"), std::string::npos) << popupBody();
        closePopup();
        ASSERT_TRUE(runUntil(
            [&] { return log->count("Files List ") > listings && !lessons->downloads.downloading(); },
            "the second download listed"));

        EXPECT_EQ(prefs->getString(PACKAGES_PREF), name + "," + name);
        for (const std::string& file : readTextFileToList(data(name + "_files.txt").string()).valueOr({}))
            EXPECT_TRUE(fs::exists(data(file))) << "listed but gone: " << file;
        ASSERT_TRUE(prefs->deleteKey(PACKAGES_PREF));
    }
}

TEST_F(LessonBoundsTest, ManyPagesAreGeneratedOverFramesWithinTheBudgetAndACancelMeanwhileKeepsNothing) {
    // A 1/1024 s step per reading of the budget clock against the 0.01 s batch: ten checks fill
    // a frame's batch, whatever the machine's speed.
    budgetClock = std::make_shared<SteppingClock>(1.0 / 1024);
    build();
    constexpr int PAGES = 300;
    auto deepPages = [](const std::string& top) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (int i = 0; i < PAGES; ++i)
            entries.emplace_back(top + "/level_1/p" + std::to_string(i) + ".html", "<img src=\"a.png\">");
        return entries;
    };
    writeZip(bucketDir / "lessons/deep.zip", deepPages("deep"));
    writeZip(bucketDir / "lessons/cut.zip", deepPages("cut"));

    startDownload(lessonUrl("deep.zip"));
    size_t written = 0, mostInAFrame = 0;
    int framesWriting = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            const size_t now = log->count("Write new file ");
            mostInAFrame = std::max(mostInAFrame, now - written);
            framesWriting += now > written;
            written = now;
            return prefs->getString(PACKAGES_PREF) == "deep" && !lessons->downloads.downloading();
        },
        "the package listed"));
    EXPECT_EQ(written, static_cast<size_t>(PAGES));
    EXPECT_LE(mostInAFrame, static_cast<size_t>(FRAME_BATCH_SECONDS * 1024) + 1);
    EXPECT_GE(framesWriting, PAGES / 11);
    EXPECT_EQ(readTextFileToList(data("deep_index.txt").string())->size(), static_cast<size_t>(PAGES));
    EXPECT_EQ(readFile(data("deep/lv1 p7.html")), "<img src=\"level_1/a.png\">");

    // Cancel while the pages are being written: neither the entries nor the pages stay.
    log->clear();
    startDownload(lessonUrl("cut.zip"));
    ASSERT_TRUE(runUntil([&] { return log->contains("Write new file "); }, "the first page written"));
    ASSERT_TRUE(shown("Lessons/downloadStatus")) << "the strip, with its Cancel, stays up meanwhile";
    tap("Lessons/downloadStatus/cancel");
    ASSERT_TRUE(
        runUntil([&] { return log->contains("Webrequest cancelled: ") && !lessons->downloads.downloading(); },
                 "the cancel"));
    frames(2);
    EXPECT_LT(log->count("Write new file "), static_cast<size_t>(PAGES));
    EXPECT_FALSE(shown("Lessons/downloadStatus"));
    EXPECT_EQ(popupBody(), "<no popup>");
    EXPECT_EQ(prefs->getString(PACKAGES_PREF), "deep");
    EXPECT_TRUE(filesUnder(data("cut")).empty());
    EXPECT_FALSE(fs::exists(data("cut_files.txt")));
    EXPECT_FALSE(fs::exists(data("cut_index.txt")));
    EXPECT_FALSE(fs::exists(lessonInstallingRecord(dataRoot.string(), "cut")));
    EXPECT_EQ(filesUnder(data("deep")).size(), static_cast<size_t>(2 * PAGES)) << "the other package stays";
}

// Background work that runs only when the test lets it; what it hands back waits for the next
// frame start's drain of the hand-back, as a worker's does.
class HeldBackgroundWork final : public BackgroundWork {
  public:
    void run(JobOwner owner, std::function<void()> work, std::function<void()> done) override {
        m_held.emplace_back(std::move(work), m_source.submit(std::move(owner), std::move(done)));
    }
    bool holding() const { return !m_held.empty(); }
    void release() {
        for (auto& [work, ended] : std::exchange(m_held, {})) {
            work();
            ended.ran();
        }
    }

  private:
    HandBack::Source m_source;
    std::vector<std::pair<std::function<void()>, HandBack::Ticket>> m_held;
};

// Every file under the data root, relative to it.
std::set<std::string> filesIn(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out.insert(fs::relative(e.path(), root).generic_string());
    return out;
}

TEST_F(LessonBoundsTest, TheArchiveIsOpenedAndNamedOffTheFrameAndNothingIsWrittenBeforeItEnds) {
    HeldBackgroundWork held;
    backgroundWork = &held;
    build();
    const auto opening = [&] { return held.holding(); };

    startDownload(lessonUrl("lesson-2.zip"));
    ASSERT_TRUE(runUntil(opening, "the archive handed over to be opened"));
    const std::set<std::string> before = filesIn(dataRoot);
    frames(3);
    EXPECT_EQ(filesIn(dataRoot), before) << "nothing recorded or written while it is opened";
    EXPECT_TRUE(shown("Lessons/downloadStatus"));
    held.release();
    ASSERT_TRUE(runUntil(
        [&] { return prefs->getString(PACKAGES_PREF) == "lesson-2" && !lessons->downloads.downloading(); },
        "the package listed"));
    EXPECT_TRUE(fs::exists(data("lesson-2_files.txt")));

    // A cancel while it is opened: the opened archive is dropped unrecorded.
    const std::set<std::string> listed = filesIn(dataRoot);
    log->clear();
    startDownload(lessonUrl("lesson-1.zip"));
    ASSERT_TRUE(runUntil(opening, "the second archive handed over"));
    tap("Lessons/downloadStatus/cancel");
    held.release();
    ASSERT_TRUE(
        runUntil([&] { return log->contains("Webrequest cancelled: ") && !lessons->downloads.downloading(); },
                 "the cancel"));
    frames(2);
    EXPECT_FALSE(log->contains("unzipped "));
    EXPECT_EQ(filesIn(dataRoot), listed);
    EXPECT_EQ(popupBody(), "<no popup>");

    // The screen goes while it is opened: the work ends with nobody to hand its archive to, and
    // leaves its record, naming nothing on disk, for the next start to undo as a kill's.
    startDownload(lessonUrl("lesson-1.zip"));
    ASSERT_TRUE(runUntil(opening, "the third archive handed over"));
    engine.reset();
    held.release();
    HandBack::program().drain();
    std::set<std::string> recorded = listed;
    recorded.insert(
        fs::relative(lessonInstallingRecord(dataRoot.string(), "lesson-1"), dataRoot).generic_string());
    EXPECT_EQ(filesIn(dataRoot), recorded);
    build();
    EXPECT_EQ(filesIn(dataRoot), listed);
    EXPECT_EQ(prefs->getString(PACKAGES_PREF), "lesson-2");
}

TEST_F(LessonBoundsTest, AStartUndoesAnUnlistedInstallFinishesARemovalAndClearsPartFilesOutsideTheReaders) {
    // A download killed half-way: its record, two of its files, a half-written one and its lists.
    writeFile(data("cut/a.html"), "a");
    writeFile(data("cut/deep/b.html"), "b");
    writeFile(data("cut/.c.html.wf-part"), "c, half");
    writeFile(data("cut_files.txt"), "cut/a.html\n");
    writeFile(data("other/keep.html"), "another package's");
    ASSERT_TRUE(recordLessonInstalling(dataRoot.string(), "cut",
                                       {"cut/a.html", "cut/deep/b.html", "cut/c.html", "cut/d.html"}));
    // A download killed after its package was listed: only the record is left to go.
    writeFile(data("done/p.html"), "p");
    writeFile(data("done_files.txt"), "done/p.html\n");
    ASSERT_TRUE(recordLessonInstalling(dataRoot.string(), "done", {"done/p.html"}));
    // A removal killed after its list was moved into the record.
    writeFile(data("gone/x.html"), "x");
    writeFile(data("gone/.y.html.wf-part"), "y, half");
    writeFile(data("gone_index.txt"), "gone/x.html\n");
    fs::create_directories(data(LESSON_CHANGES_FOLDER));
    writeFile(lessonRemovingRecord(dataRoot.string(), "gone"), "gone/x.html\ngone/y.html\n");
    // A record killed while it was written.
    writeFile(data(std::string(LESSON_CHANGES_FOLDER) + "/.late.installing.wf-part"), "late/a.html\n");
    ASSERT_TRUE(prefs->setString(PACKAGES_PREF, "done,gone"));
    // A stopped reader download, its bytes kept for the next one to go on from, and the covers'.
    writeFile(data("Manifest.json"), R"({"readers":[{"id":"Level 1/Reader A"}]})");
    writeFile(data("Level 1/Reader A/.readerArchive.zip.wf-part"), "the first half");
    writeFile(data("Level 1/Reader A/readerArchive.zip.partial.json"), "{}");
    writeFile(data("Covers/.readerArchive.zip.wf-part"), "covers, half");
    // The start of a lesson screen, on the disk as the kills left it.
    build();

    EXPECT_EQ(prefs->getString(PACKAGES_PREF), "done");
    for (const char* gone : {"cut/a.html", "cut/deep/b.html", "cut/.c.html.wf-part", "cut_files.txt",
                             "gone/x.html", "gone/.y.html.wf-part", "gone_index.txt"})
        EXPECT_FALSE(fs::exists(data(gone))) << gone;
    for (const char* kept :
         {"other/keep.html", "done/p.html", "done_files.txt", "Level 1/Reader A/.readerArchive.zip.wf-part",
          "Covers/.readerArchive.zip.wf-part"})
        EXPECT_TRUE(fs::exists(data(kept))) << kept;
    EXPECT_TRUE(namesIn(data(LESSON_CHANGES_FOLDER)).empty());
}

// The disk thread kept busy until release(): what is handed to it meanwhile waits in its queue.
class HeldDiskThread {
  public:
    HeldDiskThread()
        : m_commit(std::make_unique<BackgroundCommit>([released = m_released] {
              released->wait(false);
              return Result<>();
          })) {}
    ~HeldDiskThread() { release(); }
    void release() {
        m_released->store(true);
        m_released->notify_all();
        EXPECT_TRUE(m_commit->waitFinished(10));
    }

  private:
    std::shared_ptr<std::atomic<bool>> m_released = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<BackgroundCommit> m_commit;
};

TEST_F(LessonBoundsTest, AStartFinishesLeftoversWhileFramesGoOnAndADownloadMeanwhileWaitsForIt) {
    // A removal killed after its list was moved into the record, the package still listed.
    writeFile(data("gone/x.html"), "x");
    writeFile(data("gone/deep/y.html"), "y");
    fs::create_directories(data(LESSON_CHANGES_FOLDER));
    writeFile(lessonRemovingRecord(dataRoot.string(), "gone"), "gone/x.html\ngone/deep/y.html\n");
    ASSERT_TRUE(prefs->setString(PACKAGES_PREF, "gone"));

    std::optional<HeldDiskThread> held(std::in_place);
    startScreen();
    frames(3);
    EXPECT_TRUE(lessonChangesFinishing());
    EXPECT_TRUE(fs::exists(data("gone/x.html"))) << "nothing is deleted in the start frame";
    EXPECT_THAT(labels("Lessons/lessons/content"), ::testing::ElementsAre("gone"));

    startDownload(lessonUrl("lesson-2.zip"));
    ASSERT_TRUE(runUntil([&] { return log->contains("SendingWebRequest: "); }, "the request sent"));
    frames(20);
    EXPECT_FALSE(log->contains("unzipped ")) << "the download waits for the finishing";
    EXPECT_FALSE(fs::exists(lessonInstallingRecord(dataRoot.string(), "lesson-2")));

    held.reset();
    ASSERT_TRUE(runUntil(
        [&] { return prefs->getString(PACKAGES_PREF) == "lesson-2" && !lessons->downloads.downloading(); },
        "the package listed"));
    EXPECT_FALSE(lessonChangesFinishing());
    EXPECT_TRUE(filesUnder(data("gone")).empty());
    EXPECT_TRUE(namesIn(data(LESSON_CHANGES_FOLDER)).empty());
    EXPECT_THAT(labels("Lessons/lessons/content"), ::testing::ElementsAre("lesson-2"));
}

TEST_F(LessonBoundsTest, ARemovalCutShortWhenItsScreenGoesIsFinishedByTheNextStart) {
    // The screen goes before the disk thread has taken the package off the list, and after.
    for (const bool unlisted : {false, true}) {
        SCOPED_TRACE(unlisted ? "after the unlisting" : "before the unlisting");
        build();
        download(lessonUrl("lesson-1.zip"));
        download(lessonUrl("lesson-2.zip"));
        ASSERT_EQ(prefs->getString(PACKAGES_PREF), "lesson-1,lesson-2");
        const std::vector<std::string> files =
            readTextFileToList(data("lesson-1_files.txt").string()).valueOr({});
        ASSERT_FALSE(files.empty());

        std::optional<HeldDiskThread> held;
        if (!unlisted)
            held.emplace();
        lessons->removeLessonContents("lesson-1");
        if (unlisted) {
            // The store's write lands on the disk thread; the frame that would go on to the
            // deletions never comes before the thread is held.
            ASSERT_TRUE(waitFor(
                "the unlisting", [&] { return prefs->getString(PACKAGES_PREF) == "lesson-2"; },
                [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
            held.emplace();
            frames(3);
        }
        EXPECT_TRUE(fs::exists(lessonRemovingRecord(dataRoot.string(), "lesson-1")));
        engine.reset();
        held.reset();

        build();
        EXPECT_EQ(prefs->getString(PACKAGES_PREF), "lesson-2");
        for (const std::string& file : files) {
            if (!file.ends_with("/")) {
                EXPECT_FALSE(fs::exists(data(file))) << file;
            }
        }
        EXPECT_FALSE(fs::exists(data("lesson-1_index.txt")));
        EXPECT_TRUE(namesIn(data(LESSON_CHANGES_FOLDER)).empty());
        EXPECT_THAT(labels("Lessons/lessons/content"), ::testing::ElementsAre("lesson-2"));
        removePackage("lesson-2");
    }
}

TEST_F(LessonBoundsTest, ADownloadStartedWhileItsPackageIsRemovedWaitsForTheDeletionsAndIsListedWhole) {
    build();
    download(lessonUrl("lesson-1.zip"));
    {
        // The removal's work waits on the disk thread while the download is sent and arrives.
        HeldDiskThread held;
        lessons->removeLessonContents("lesson-1");
        startDownload(lessonUrl("lesson-1.zip"));
        frames(30);
    }
    ASSERT_TRUE(runUntil([&] { return !lessons->downloads.downloading(); }, "the download to end"));
    EXPECT_EQ(prefs->getString(PACKAGES_PREF), "lesson-1");
    EXPECT_EQ(popupBody(), "<no popup>");
    const std::vector<std::string> files =
        readTextFileToList(data("lesson-1_files.txt").string()).valueOr({});
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files)
        EXPECT_TRUE(fs::exists(data(file))) << "listed but gone: " << file;
}

TEST_F(LessonBoundsTest, AStartSweepsLeftoversButNotTheFileOfAWriteUnderWay) {
    writeFile(data(".dead.html.wf-part"), "a write a kill cut short");
    // The catalogue being stored as the screen starts, its sync still to come; and one whose usual
    // temporary name was taken, so it writes under a random one.
    AtomicFileWriter catalogue, taken;
    ASSERT_TRUE(catalogue.open(data("Manifest.json")));
    ASSERT_TRUE(catalogue.write(R"({"readers":[]})"));
    writeFile(data(".list.txt.wf-part"), "a leftover under the usual name");
    ASSERT_TRUE(taken.open(data("list.txt")));
    ASSERT_TRUE(taken.write("one\n"));
    build();
    EXPECT_FALSE(fs::exists(data(".dead.html.wf-part")));
    EXPECT_FALSE(fs::exists(data(".list.txt.wf-part")));
    EXPECT_TRUE(catalogue.commit());
    EXPECT_TRUE(taken.commit());
    EXPECT_EQ(readFile(data("Manifest.json")), R"({"readers":[]})");
    EXPECT_EQ(readFile(data("list.txt")), "one\n");
}

TEST_F(LessonBoundsTest, ARemovalGoesThroughItsRecordAndAnEntryCannotForgeOne) {
    build();
    writeZip(bucketDir / "lessons/forger.zip",
             {{".lesson-changes/x.removing", "Lesson 1/intro.html\n"}, {"forger/page.html", "<p>f</p>"}});
    download(lessonUrl("lesson-1.zip"));
    download(lessonUrl("forger.zip"));
    EXPECT_TRUE(log->contains("Refused entry .lesson-changes/x.removing: it would land on the app's own"));
    build();
    EXPECT_TRUE(fs::exists(data("Lesson 1/intro.html")));

    removePackage("forger");
    EXPECT_FALSE(fs::exists(data("forger/page.html")));
    EXPECT_FALSE(fs::exists(data("forger_files.txt")));
    EXPECT_FALSE(fs::exists(data("forger_index.txt")));
    EXPECT_FALSE(fs::exists(lessonRemovingRecord(dataRoot.string(), "forger")));
    EXPECT_EQ(prefs->getString(PACKAGES_PREF), "lesson-1");
}

}  // namespace
}  // namespace wf::test
