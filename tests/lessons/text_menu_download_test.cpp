// The text menu's reduced download against the cloud stand-in: the entries and their list, no
// generated pages or index list, the package on the list the lesson package browser shows, and
// removal; the progress strip with its Cancel, and a failure that says why in the menu's popup.

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../platform/file_size_limit.h"
#include "cloud/fault_rule.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "lessons/lesson_download.h"
#include "lessons/main_o.h"
#include "lessons/ui_text_buttons_menu.h"
#include "lessons_fixture.h"
#include "platform/libzip_reader.h"
#include "scenes/text_menu_scene.h"
#include "services/text_files.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

// Both lesson browsers on one engine and one set of services, as two screens of one run share them.
class TextMenuDownloadTest : public LessonsTest {
  protected:
    void SetUp() override {
        build();
        menu = buildTextMenuScene(*engine, *services);
        frames(30);
    }

    // Through the menu's own panel, as a person would.
    void menuDownload(const std::string& url) {
        const size_t ended = downloadEndings();
        tap("TextMenu/header/download");
        ASSERT_TRUE(shown("TextMenu/loadZipUrl"));
        engine->queueText(find("TextMenu/loadZipUrl/box/url"), url);
        tap("TextMenu/loadZipUrl/box/ok");
        EXPECT_FALSE(shown("TextMenu/loadZipUrl")) << "the panel closes at once";
        runUntil([&] { return downloadEndings() > ended && !menu->downloads.downloading(); },
                 "the download to end");
    }
    void menuRemove(const std::string& lessonId) {
        menu->removeLessonContents(lessonId);
        runUntil([&] { return !lessonRemovalUnderWay(lessonId); }, "the removal to end");
    }

    // Every file below the data root but the preferences and the lists.
    std::set<std::string> filesOnDisk() const {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dataRoot)) {
            const std::string rel = fs::relative(e.path(), dataRoot).generic_string();
            if (e.is_regular_file() && !rel.starts_with("preferences.sqlite") && !rel.ends_with("_files.txt"))
                out.insert(rel);
        }
        return out;
    }

    std::string packages() const { return prefs->getString("packages", "<absent>"); }
    std::string menuPopup() const {
        GameObject* body = find("TextMenu/Popup/overlay/panel/body");
        return shown("TextMenu/Popup/overlay") && body ? body->getComponent<Text>()->text : "<no popup>";
    }
    void closeMenuPopup() {
        tap("TextMenu/Popup/overlay/panel/buttons/ok");
        runUntil([&] { return !shown("TextMenu/Popup/overlay"); }, "the popup to close");
    }

    UITextButtonsMenu* menu = nullptr;
};

// Lesson screens built without the program's services have no data folder: their lists are
// refused, never read from or written to the working folder.
TEST(LessonListsWithoutServices, AreRefusedInsteadOfUsingTheWorkingFolder) {
    test::TempDir dir;
    writeFile(dir.path() / "list.txt", "kept\n");
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    {
        Engine engine;
        GameObject* obj = engine.createObject("screens");
        auto* menu = obj->addComponent<UITextButtonsMenu>();
        auto* lessons = obj->addComponent<MainO>();
        EXPECT_FALSE(menu->writeToTextFile({"a"}, "new.txt"));
        EXPECT_FALSE(lessons->writeToTextFile({"a"}, "new.txt"));
        EXPECT_FALSE(menu->readTextFileToList("list.txt"));
        EXPECT_FALSE(lessons->readTextFileToList("list.txt"));
    }
    fs::current_path(before);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"list.txt"});
    EXPECT_EQ(readFile(dir.path() / "list.txt"), "kept\n");
}

TEST_F(TextMenuDownloadTest, EntriesAndTheirListArriveAndTheLessonBrowserListsThePackage) {
    menuDownload(lessonUrl("lesson-2.zip"));
    ASSERT_TRUE(log->contains("Files List " + lessonUrl("lesson-2.zip") + " -> ")) << log->text();

    // The list holds the archive's entries in order, and nothing else was written: no pages.
    LibzipReader reader;
    Result<std::unique_ptr<ZipArchive>> archive =
        reader.openFile((bucketDir / "lessons/lesson-2.zip").string());
    ASSERT_TRUE(archive) << archive.error();
    std::vector<std::string> entries;
    std::set<std::string> entryFiles;
    for (const ZipEntry& entry : (*archive)->entries()) {
        // Resource-fork entries ("/._") are skipped by the unpacking and left off the list.
        if (entry.name.find("/._") != std::string::npos)
            continue;
        entries.push_back(entry.name);
        if (!entry.isDirectory)
            entryFiles.insert(entry.name);
    }
    const Result<std::vector<std::string>> listed =
        readTextFileToList((dataRoot / "lesson-2_files.txt").string());
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(*listed, entries);
    EXPECT_FALSE(fs::exists(dataRoot / "lesson-2_index.txt"));
    EXPECT_EQ(filesOnDisk(), entryFiles);
    EXPECT_EQ(packages(), "lesson-2");
    // The menu's own view is as it was.
    EXPECT_EQ(menu->m_titleText->text, "Wrenfold > Level 1");

    // The same package again is listed twice; the lesson browser shows both.
    menuDownload(lessonUrl("lesson-2.zip"));
    EXPECT_EQ(packages(), "lesson-2,lesson-2");
    lessons->showLessonsThumbs();
    EXPECT_EQ(labels("Lessons/lessons/content"), (std::vector<std::string>{"lesson-2", "lesson-2"}));

    // It has no index list: opening it there takes it off once, with its files and list, and shows
    // the list again.
    lessons->openLesson("lesson-2");
    ASSERT_TRUE(removalEnded("lesson-2"));
    EXPECT_TRUE(log->contains("Error opening Lesson lesson-2 : "));
    EXPECT_EQ(labels("Lessons/lessons/content"), (std::vector<std::string>{"lesson-2"}));
    EXPECT_EQ(packages(), "lesson-2");
    EXPECT_TRUE(filesOnDisk().empty());
    EXPECT_FALSE(fs::exists(dataRoot / "lesson-2_files.txt"));
}

// A download under a name the lists already hold keeps listed what the earlier one wrote: an
// archive of another address with the same name, or the text menu's download without the pages
// the lesson browser made, would otherwise leave those files on the disk with no list naming them.
TEST_F(TextMenuDownloadTest, ADownloadUnderAListedNameKeepsWhatTheEarlierOneWroteListed) {
    writeZip(bucketDir / "elsewhere/lesson-1.zip", {{"Lesson 1/other.html", "<p>other</p>"}});
    const std::string elsewhere = cloud->baseUrl() + "/Rivadiv/elsewhere/lesson-1.zip";
    const std::vector<std::function<void()>> again = {
        [&] { menuDownload(lessonUrl("lesson-1.zip")); },
        [&] { download(elsewhere); },
    };
    for (size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "the text menu's download" : "another archive of that name");
        download(lessonUrl("lesson-1.zip"));
        again[i]();
        ASSERT_EQ(packages(), "lesson-1,lesson-1");
        const std::vector<std::string> listed =
            readTextFileToList((dataRoot / "lesson-1_files.txt").string()).valueOr({});
        for (const std::string& file : filesOnDisk()) {
            if (!file.ends_with("_index.txt")) {
                EXPECT_NE(std::find(listed.begin(), listed.end(), file), listed.end())
                    << "unlisted: " << file;
            }
        }
        removePackage("lesson-1");
        removePackage("lesson-1");
        EXPECT_EQ(packages(), "<absent>");
        EXPECT_TRUE(filesOnDisk().empty());
    }
}

// The lesson rules hold on this way in as on the lesson package browser: nothing lands on the app's
// own files, nor in a catalogued level's folder, where a later reader's folder would find it.
TEST_F(TextMenuDownloadTest, EntriesOnTheAppsFilesOrInTheReadersLevelFoldersAreRefused) {
    writeFile(data("Manifest.json"), R"({"readers":[{"id":"Level 1/Reader A"}]})");
    const std::string manifest = readFile(data("Manifest.json"));
    writeZip(bucketDir / "lessons/evil.zip", {{"Manifest.json", "x"},
                                              {"Covers/c.png", "x"},
                                              {"Level 1/Reader B/index.html", "x"},
                                              {"evil/ok.html", "<p>ok</p>"}});
    menuDownload(lessonUrl("evil.zip"));
    EXPECT_EQ(packages(), "evil");
    EXPECT_EQ(readFile(data("Manifest.json")), manifest);
    EXPECT_FALSE(fs::exists(data("Covers")));
    EXPECT_FALSE(fs::exists(data("Level 1")));
    EXPECT_EQ(readTextFileToList(data("evil_files.txt").string()).valueOr({}),
              std::vector<std::string>{"evil/ok.html"});
    EXPECT_TRUE(log->contains(
        "Refused entry Level 1/Reader B/index.html: it would land in the readers' level folder Level 1"));
}

TEST_F(TextMenuDownloadTest, RemovalTakesThePackageOffAndDeletesWhatItsListNames) {
    menuDownload(lessonUrl("lesson-1.zip"));
    menuDownload(lessonUrl("lesson-2.zip"));
    ASSERT_EQ(packages(), "lesson-1,lesson-2");
    const std::set<std::string> both = filesOnDisk();

    menuRemove("lesson-1");
    EXPECT_EQ(packages(), "lesson-2");
    EXPECT_FALSE(fs::exists(dataRoot / "lesson-1_files.txt"));
    EXPECT_TRUE(fs::exists(dataRoot / "lesson-2_files.txt"));
    for (const std::string& f : both)
        EXPECT_EQ(fs::exists(dataRoot / f), !f.starts_with("Lesson 1/")) << f;

    // The last package deletes the entry instead of leaving it empty; without it nothing happens.
    menuRemove("lesson-2");
    EXPECT_EQ(packages(), "<absent>");
    EXPECT_TRUE(filesOnDisk().empty());
    menuRemove("lesson-2");
    EXPECT_EQ(packages(), "<absent>");
}

TEST_F(TextMenuDownloadTest, ASecondStartWhileOneRunsSendsNothingSoThePackageIsListedOnce) {
    FaultRule slow;
    slow.pattern = "/Rivadiv/lessons/lesson-1.zip";
    slow.bytesPerSecond = 2000;
    cloud->setFaults({slow});
    for (int start = 0; start < 2; ++start) {
        tap("TextMenu/header/download");
        engine->queueText(find("TextMenu/loadZipUrl/box/url"), lessonUrl("lesson-1.zip"));
        tap("TextMenu/loadZipUrl/box/ok");
    }
    EXPECT_TRUE(log->contains("startDownload: lesson-1 is still downloading")) << log->text();
    EXPECT_THAT(menuPopup(), ::testing::HasSubstr("lesson-1 is still downloading"));
    closeMenuPopup();
    runUntil([&] { return log->contains("Files List ") && !menu->downloads.downloading(); },
             "the download to end");
    frames(5);
    EXPECT_EQ(log->count("SendingWebRequest: "), 1u);
    EXPECT_EQ(packages(), "lesson-1");

    // Once it has ended, the next one goes.
    cloud->setFaults({});
    menuDownload(lessonUrl("lesson-2.zip"));
    EXPECT_EQ(packages(), "lesson-1,lesson-2");
}

TEST_F(TextMenuDownloadTest, ASlowDownloadShowsItsProgressOnTheStripAndCancelKeepsNothing) {
    writeFile(bucketDir / "lessons/slow.zip",
              readFile(bucketDir / "lessons/lesson-1.zip") + std::string(40000, 'x'));
    FaultRule slow;
    slow.pattern = "/Rivadiv/lessons/slow.zip";
    slow.bytesPerSecond = 8000;
    cloud->setFaults({slow});
    auto statusText = [&] {
        GameObject* text = find("TextMenu/downloadStatus/text");
        return text && text->activeInHierarchy() ? text->getComponent<Text>()->text : "<hidden>";
    };
    EXPECT_EQ(statusText(), "<hidden>");
    tap("TextMenu/header/download");
    engine->queueText(find("TextMenu/loadZipUrl/box/url"), lessonUrl("slow.zip"));
    tap("TextMenu/loadZipUrl/box/ok");
    ASSERT_TRUE(
        runUntil([&] { return statusText().find(" %") != std::string::npos; }, "progress in per cent"));
    EXPECT_THAT(statusText(), ::testing::HasSubstr("Downloading slow: "));

    tap("TextMenu/downloadStatus/cancel");
    ASSERT_TRUE(runUntil(
        [&] {
            return log->contains("Webrequest cancelled: " + lessonUrl("slow.zip")) &&
                   !menu->downloads.downloading();
        },
        "the cancel"));
    frames(2);
    EXPECT_EQ(statusText(), "<hidden>");
    EXPECT_EQ(menuPopup(), "<no popup>") << "a cancel is no failure";
    EXPECT_EQ(packages(), "<absent>");
    EXPECT_TRUE(filesOnDisk().empty());
    EXPECT_EQ(menu->m_titleText->text, "Wrenfold > Level 1");

    // The next one goes through, and the strip goes with it.
    cloud->setFaults({});
    menuDownload(lessonUrl("lesson-2.zip"));
    EXPECT_EQ(packages(), "lesson-2");
    EXPECT_EQ(statusText(), "<hidden>");
}

TEST_F(TextMenuDownloadTest, CancelAndFailedDownloadsChangeNothing) {
    // Cancel closes the panel and sends nothing.
    tap("TextMenu/header/download");
    engine->queueText(find("TextMenu/loadZipUrl/box/url"), lessonUrl("lesson-1.zip"));
    tap("TextMenu/loadZipUrl/box/cancel");
    EXPECT_FALSE(shown("TextMenu/loadZipUrl"));
    frames(10);
    EXPECT_FALSE(log->contains("SendingWebRequest: "));

    writeFile(bucketDir / "lessons/not-a-zip.zip", "plain text");
    writeFile(bucketDir / "lessons/big.zip", std::string(2 * 1024 * 1024, 'x'));
    writeZip(bucketDir / "lessons/roomy.zip",
             {{"roomy/a.html", "<p>a</p>"}, {"roomy/big.bin", std::string(256 * 1024, 'x')}});
    writeFile(bucketDir / "lessons/empty.zip", "");
    writeZip(bucketDir / "lessons/bomb.zip", {{"bomb/page.html", "<p>tiny</p>"}});
    declareEntrySize(bucketDir / "lessons/bomb.zip", 1u << 30);
    config.lessonPackageMaxMegabytes = 1;
    struct Case {
        std::string url;
        std::string logged;
        std::string said;
        // Writes past 64 KB fail as on a full device; the preferences stay far below it.
        bool diskFull = false;
    };
    for (const Case& c :
         {Case{lessonUrl("missing.zip"), "Webrequest Http Error: ", "was not found"},
          Case{"http://127.0.0.1:1/lesson.zip", "Webrequest Network Error: ", "No connection"},
          Case{lessonUrl("not-a-zip.zip"), "UnZipToDestination: ", "not a ZIP archive"},
          Case{lessonUrl("empty.zip"), "UnZipToDestination: the reply is empty", "the server sent nothing"},
          Case{lessonUrl("a,b.zip"), "Webrequest refused: ", "cannot be a lesson package"},
          Case{lessonUrl("bomb.zip"), "UnZipToDestination: ", "1024.0 MB"},
          Case{lessonUrl("big.zip"),
               "Webrequest refused: ", "larger than the 1 MB a lesson package may have"},
          Case{lessonUrl("roomy.zip"), "UnZipToDestination: ", "There is no room on the disk", true}}) {
        SCOPED_TRACE(c.url);
        log->clear();
        {
            std::optional<test::FileSizeLimit> full;
            if (c.diskFull)
                full.emplace(64 * 1024);
            menuDownload(c.url);
        }
        EXPECT_TRUE(log->contains(c.logged)) << log->text();
        EXPECT_THAT(menuPopup(), ::testing::HasSubstr(c.said));
        closeMenuPopup();
        EXPECT_FALSE(log->contains("Files List "));
        EXPECT_EQ(packages(), "<absent>");
        EXPECT_TRUE(filesOnDisk().empty());
        EXPECT_EQ(menu->m_titleText->text, "Wrenfold > Level 1");
    }
}

}  // namespace
}  // namespace wf::test
