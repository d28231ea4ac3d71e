// The lesson package browser over the sample lesson packages: the three views and the way back,
// downloads, removal and the shared package list.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "cloud/fault_rule.h"
#include "engine/button.h"
#include "engine/game_object.h"
#include "lessons/lesson_packages.h"
#include "lessons/main_o.h"
#include "lessons_fixture.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The visible controls of the top bar, in bar order.
std::vector<std::string> controls(LessonsTest& t) {
    // The remove control is not among the names tried, so a result of just "back" in the page list
    // doesn't mean that remove is hidden there.
    std::vector<std::string> out;
    for (const char* name : {"back", "home", "prev", "next", "download"})
        if (t.shown(std::string("Lessons/topBar/") + name))
            out.push_back(name);
    return out;
}

class MainOTest : public LessonsTest {};

TEST_F(MainOTest, WithNoPackagesTheListIsEmptyAndOnlyTheDownloadControlShows) {
    build();
    EXPECT_EQ(title(), "Larkmoor");
    // The root title is a stack entry of its own, so the stack holds one element at the lesson
    // list and grows by one for the lesson and one for the page.
    EXPECT_THAT(lessons->siteNavStk, ElementsAre("Larkmoor"));
    EXPECT_THAT(labels("Lessons/lessons/content"), IsEmpty());
    EXPECT_THAT(controls(*this), ElementsAre("home", "download"));
    EXPECT_FALSE(shown("Lessons/pages"));
    EXPECT_FALSE(shown("Lessons/zipUrlPanel"));
}

// At the lesson list, where back has nowhere to go, the home control returns to the library.
TEST_F(MainOTest, TheHomeControlAtTheLessonListOpensTheLibrary) {
    build();
    tap("Lessons/topBar/home");
    // The navigator records the request instead of changing scenes; comparing the whole vector
    // also rules out a second request.
    EXPECT_EQ(navigator.shown, std::vector<std::string>{"home"});
}

TEST_F(MainOTest, ListLessonPageNextAndBackTwice) {
    build();
    download(lessonUrl("lesson-2.zip"));
    EXPECT_THAT(labels("Lessons/lessons/content"), ElementsAre("lesson-2"));
    EXPECT_EQ(prefs->getString(PACKAGES_PREF), "lesson-2");

    // The path names a list item, not a package; with several items it reaches the first, here the
    // only one.
    tap("Lessons/lessons/content/lesson");
    EXPECT_EQ(title(), "lesson-2 < Larkmoor");
    EXPECT_FALSE(shown("Lessons/lessons"));
    EXPECT_THAT(controls(*this), ElementsAre("back"));
    // Sorted; the index page of level_1 has no thumbnail (it does not end in ".html").
    ASSERT_TRUE(lessons->currentShowingPages);
    // Five entries here against four thumbnails below: pageIdx counts in this longer list, so a
    // thumbnail's position can't serve as the page index.
    EXPECT_THAT(*lessons->currentShowingPages,
                ElementsAre("Lesson 2/content p4.html", "Lesson 2/intro.html", "Lesson 2/lv1 ihtml",
                            "Lesson 2/lv1 page3.html", "welcome.html"));
    EXPECT_THAT(labels("Lessons/pages/content"),
                ElementsAre("content p4.html", "intro.html", "lv1 page3.html", "welcome.html"));

    // The first page: no previous.
    tap("Lessons/pages/content/page");
    EXPECT_EQ(title(), "content p4.html < lesson-2 < Larkmoor");
    EXPECT_THAT(controls(*this), ElementsAre("back", "next"));
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->visible);
    // The view gets an address under /data with its spaces unescaped, while the file itself is
    // read from the test's data folder below.
    EXPECT_EQ(view()->calls.back(), "load:file:///data/Lesson 2/content p4.html");
    EXPECT_TRUE(log->contains("Launch(Lesson 2/content p4.html,True)"));
    EXPECT_TRUE(log->contains("FULL URL : file:///data/Lesson 2/content p4.html"));
    // The page lies at the top of "Lesson 2", so the link goes down through content/html and back
    // up by ../../ to reach "Lesson 2/level_1/lesson.css". Without the content/html prefix it
    // would climb out of the lesson.
    EXPECT_EQ(
        readFile(data("Lesson 2/content p4.html")).find("href=\"content/html/../../level_1/lesson.css\"") !=
            std::string::npos,
        true);

    // Next walks the whole list, the entry without a thumbnail included.
    const std::vector<std::string> walk = {"intro.html", "lv1 ihtml", "lv1 page3.html", "welcome.html"};
    // Starting at index 0, four taps visit indexes 1 to 4. Each replaces the top of the stack
    // instead of pushing, so one back still leads to the page list from wherever the walk stops.
    for (const std::string& page : walk) {
        SCOPED_TRACE(page);
        tap("Lessons/topBar/next");
        EXPECT_EQ(title(), page + " < lesson-2 < Larkmoor");
        EXPECT_THAT(lessons->siteNavStk, ElementsAre("Larkmoor", "lesson-2", page));
    }
    // The last page: no next, and next does nothing.
    EXPECT_EQ(lessons->pageIdx, 4);
    EXPECT_THAT(controls(*this), ElementsAre("back", "prev"));
    // The control is hidden on the last page, so the handler is called directly to prove that it
    // has its own bound and doesn't rely on the button being out of reach.
    lessons->onNextBtnPressed();
    EXPECT_EQ(lessons->pageIdx, 4);
    EXPECT_EQ(title(), "welcome.html < lesson-2 < Larkmoor");
    tap("Lessons/topBar/prev");
    EXPECT_EQ(title(), "lv1 page3.html < lesson-2 < Larkmoor");
    EXPECT_EQ(webViews.created, 1) << "one view for every page";

    tap("Lessons/topBar/back");
    EXPECT_EQ(title(), "lesson-2 < Larkmoor");
    // Back hides the view but keeps it alive, which is why view() can still be asked here and why
    // one view can serve later pages.
    EXPECT_FALSE(view()->visible);
    EXPECT_FALSE(lessons->webViewShowing);
    EXPECT_TRUE(shown("Lessons/pages"));
    EXPECT_THAT(controls(*this), ElementsAre("back"));

    tap("Lessons/topBar/back");
    EXPECT_EQ(title(), "Larkmoor");
    EXPECT_FALSE(shown("Lessons/pages"));
    // The page list is given up on leaving the lesson, so an empty currentShowingPages marks the
    // lesson list as the current view.
    EXPECT_FALSE(lessons->currentShowingPages);
    EXPECT_THAT(labels("Lessons/lessons/content"), ElementsAre("lesson-2"));
    EXPECT_THAT(controls(*this), ElementsAre("home", "download"));
}

TEST_F(MainOTest, TheViewFramesTheReferenceRectangleAndItsOwnBackReturnsToThePageList) {
    build();
    download(lessonUrl("lesson-1.zip"));
    tap("Lessons/lessons/content/lesson");
    tap("Lessons/pages/content/page");
    // Held by pointer because view() returns the newest view, which is a different one once the
    // second page opens.
    ScriptedWebView* first = view();
    ASSERT_NE(first, nullptr);
    // 1280 x 720 window: the frame is the canvas under the 140-unit top bar.
    ASSERT_TRUE(first->frame);
    EXPECT_EQ(first->frame->x, 0);
    // The numbers fit a scale of two pixels to three units: 140 units make 93.33 pixels, rounded
    // to 93, and the remaining 626.67 round to 627. Together they fill the 720 pixels with no gap
    // or overlap.
    EXPECT_EQ(first->frame->y, 93);
    EXPECT_EQ(first->frame->width, 1280);
    EXPECT_EQ(first->frame->height, 627);

    ASSERT_TRUE(first->onShouldClose);
    // Returning true lets the view close, and the handler has by then done the work of back
    // itself, as the title below shows.
    EXPECT_TRUE(first->onShouldClose(*first));
    EXPECT_TRUE(log->contains("*****webView.onShouldClose!!!"));
    EXPECT_EQ(title(), "lesson-1 < Larkmoor");
    EXPECT_TRUE(shown("Lessons/pages"));
    // The view closes itself; the next page gets a new one.
    first->closed = true;
    tap("Lessons/pages/content/page");
    EXPECT_EQ(webViews.created, 2);
    EXPECT_TRUE(view()->visible);
}

TEST_F(MainOTest, DownloadingTwiceListsTwiceKeepsTheFilesAndRewritesTheLists) {
    build();
    download(lessonUrl("lesson-1.zip"));
    const std::string files = readFile(data("lesson-1_files.txt"));
    // Archive entries come first, folders with a trailing slash, then the pages. "Lesson
    // 1/intro.html" is both an entry and a page, so it stands twice and a removal working from
    // this list meets it twice.
    EXPECT_EQ(files,
              "Lesson 1/\nLesson 1/intro.html\nLesson 1/level_1/\nLesson 1/level_1/lesson.css\n"
              "Lesson 1/level_1/page1.html\nLesson 1/level_1/page2.html\nLesson 1/level_1/ship.svg\n"
              // The pages follow the entries, the one already in the top folder too.
              "Lesson 1/intro.html\nLesson 1/lv1 page1.html\nLesson 1/lv1 page2.html\n");
    EXPECT_EQ(readFile(data("lesson-1_index.txt")),
              "Lesson 1/intro.html\nLesson 1/lv1 page1.html\nLesson 1/lv1 page2.html\n");
    EXPECT_FALSE(fs::exists(data("Lesson 1/level_1/._page1.html"))) << "resource forks are skipped";
    EXPECT_TRUE(log->contains("unzipped Lesson 1/intro.html"));

    // Three marks tell the cases apart: an extracted file that must survive, a generated page that
    // must be rewritten, and an index list that must be filled again.
    writeFile(data("Lesson 1/intro.html"), "changed");
    writeFile(data("Lesson 1/lv1 page1.html"), "changed");
    writeFile(data("lesson-1_index.txt"), "");
    download(lessonUrl("lesson-1.zip"));
    EXPECT_THAT(labels("Lessons/lessons/content"), ElementsAre("lesson-1", "lesson-1"));
    // The stored list isn't a set: a repeated download adds a second entry even though both share
    // the same files.
    EXPECT_EQ(prefs->getString(PACKAGES_PREF), "lesson-1,lesson-1");
    EXPECT_EQ(readFile(data("Lesson 1/intro.html")), "changed") << "extraction never replaces a file";
    EXPECT_NE(readFile(data("Lesson 1/lv1 page1.html")), "changed") << "generated pages are rewritten";
    // Equality with the first run's text shows that the files list is replaced whole and not
    // appended to.
    EXPECT_EQ(readFile(data("lesson-1_files.txt")), files);
    EXPECT_EQ(readFile(data("lesson-1_index.txt")),
              "Lesson 1/intro.html\nLesson 1/lv1 page1.html\nLesson 1/lv1 page2.html\n");
}

TEST_F(MainOTest, ALessonWithoutItsIndexListIsRemovedAndTheListShownAgain) {
    // Recorded by the text-menu browser, which writes no index list.
    ASSERT_TRUE(prefs->setString(PACKAGES_PREF, "menu-pack,other"));
    writeFile(data("menu-pack_files.txt"), "menu/\nmenu/a.html\n");
    writeFile(data("menu/a.html"), "a");
    build();
    EXPECT_THAT(labels("Lessons/lessons/content"), ElementsAre("menu-pack", "other"));
    // Opening the lesson finds no menu-pack_index.txt, and that failure starts the removal; no
    // question is asked first.
    tap("Lessons/lessons/content/lesson");
    ASSERT_TRUE(removalEnded("menu-pack"));
    EXPECT_TRUE(log->contains("Error opening Lesson menu-pack : ")) << log->text();
    EXPECT_EQ(prefs->getString(PACKAGES_PREF), "other");
    EXPECT_FALSE(fs::exists(data("menu/a.html")));
    EXPECT_TRUE(fs::is_directory(data("menu"))) << "folders are not deleted";
    EXPECT_FALSE(fs::exists(data("menu-pack_files.txt")));
    EXPECT_EQ(title(), "Larkmoor");
    EXPECT_THAT(labels("Lessons/lessons/content"), ElementsAre("other"));
    EXPECT_THAT(controls(*this), ElementsAre("home", "download"));

    // The last one goes the same way, and takes the entry with it.
    tap("Lessons/lessons/content/lesson");
    // This package has no files list either, so the removal must end properly when there is
    // nothing on disk to delete.
    ASSERT_TRUE(removalEnded("other"));
    // Taking out the last name deletes the key instead of storing an empty string, which would be
    // a list of its own kind to read back.
    EXPECT_FALSE(prefs->hasKey(PACKAGES_PREF));
    EXPECT_THAT(labels("Lessons/lessons/content"), IsEmpty());
}

TEST_F(MainOTest, RemovalDeletesOnlyWhatLiesInsideTheDataFolder) {
    const fs::path outside = root / "outside";
    writeFile(outside / "keep.txt", "keep");
    // The path link/keep.txt looks as if it stays inside the data folder; only resolving the link
    // shows that it leads out.
    fs::create_directory_symlink(outside, data("link"));
    writeFile(data("inside.txt"), "x");
    // Three spellings of the same outside file come first: by parent folder, by absolute path and
    // through the link. The inside file comes last, so its deletion shows that refused entries
    // don't stop the rest.
    writeFile(data("pack_files.txt"),
              "../outside/keep.txt\n" + (outside / "keep.txt").string() + "\nlink/keep.txt\ninside.txt\n");
    writeFile(data("pack_index.txt"), "inside.txt\n");
    ASSERT_TRUE(prefs->setString(PACKAGES_PREF, "pack"));
    build();
    removePackage("pack");
    EXPECT_EQ(readFile(outside / "keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(data("inside.txt")));
    EXPECT_FALSE(fs::exists(data("pack_files.txt")));
    EXPECT_FALSE(fs::exists(data("pack_index.txt")));
    // One log line for each refused spelling; inside.txt adds none although it stands in both
    // lists.
    EXPECT_EQ(log->count("lies outside the data folder"), 3u) << log->text();
    EXPECT_FALSE(prefs->hasKey(PACKAGES_PREF));
}

TEST_F(MainOTest, FailedDownloadsSayWhyAndListNothing) {
    writeFile(bucketDir / "lessons/not-a-zip.zip", "plain text");
    writeFile(bucketDir / "lessons/empty.zip", "");
    // Three times the limit of 1 MB set below. Sent at full speed it may be in before its size is
    // looked at, so no abort is expected for it.
    writeFile(bucketDir / "lessons/big.zip", std::string(3 * 1024 * 1024, 'x'));
    writeFile(bucketDir / "lessons/slow-big.zip", std::string(3 * 1024 * 1024, 'x'));
    // Slow enough to span frames: stopped once its announced size is seen, long before its end.
    FaultRule slow;
    slow.pattern = "/Rivadiv/lessons/slow-big.zip";
    // At 256 KB a second the 3 MB would take 12 s, and even the permitted 1 MB takes 4 s, so the
    // announced size is known long before either amount has arrived.
    slow.bytesPerSecond = 256 * 1024;
    cloud->setFaults({slow});
    config.lessonPackageMaxMegabytes = 1;
    build();
    struct Row {
        std::string url;
        std::string logged;
        // What the popup says.
        std::string said;
        // Stopped in flight rather than refused once in.
        bool aborted = false;
    };
    // The rows hold fragments, since the messages go on with details; "logged" is matched against
    // the log and "said" against the popup, whose wording differs.
    const std::vector<Row> rows = {
        {lessonUrl("missing.zip"),
         "Webrequest Http Error: ", "The lesson package was not found at " + lessonUrl("missing.zip")},
        {"http://127.0.0.1:1/refused.zip", "Webrequest Network Error: ", "No connection to the server: "},
        {lessonUrl("not-a-zip.zip"), "UnZipToDestination: ", "This is not a ZIP archive: "},
        {lessonUrl("empty.zip"), "UnZipToDestination: the reply is empty", "the server sent nothing"},
        {lessonUrl("big.zip"), "Webrequest refused: " + lessonUrl("big.zip") + " is larger than the 1 MB",
         "larger than the 1 MB a lesson package may have"},
        {lessonUrl("slow-big.zip"),
         "Webrequest refused: " + lessonUrl("slow-big.zip") + " is larger than the 1 MB",
         "larger than the 1 MB a lesson package may have", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        // Cleared for each row, so that an earlier row's line can't satisfy this row's check.
        log->clear();
        download(row.url);
        frames(3);
        EXPECT_TRUE(log->contains(row.logged)) << log->text();
        // Checked in one direction only: a row with aborted left false doesn't claim that the
        // abort line is absent.
        if (row.aborted) {
            EXPECT_TRUE(log->contains("Webrequest Network Error: Request aborted")) << log->text();
        }
        EXPECT_THAT(popupBody(), HasSubstr(row.said));
        // The popup must go before the next row, whose message would otherwise be compared with
        // this one's text.
        closePopup();
        EXPECT_FALSE(log->contains("Files List "));
        EXPECT_FALSE(prefs->hasKey(PACKAGES_PREF));
        EXPECT_THAT(labels("Lessons/lessons/content"), IsEmpty());
        EXPECT_EQ(title(), "Larkmoor");
    }
    // Nothing but the preferences was written.
    for (const auto& e : fs::directory_iterator(dataRoot))
        EXPECT_TRUE(e.path().filename().string().starts_with("preferences.sqlite")) << e.path();
}

TEST_F(MainOTest, APackageWhoseIndexListCannotBeWrittenIsNotListed) {
    // A folder where the index list goes: the list cannot replace it.
    fs::create_directories(data("lesson-1_index.txt/x"));
    // The obstacle is in place before the screen starts. The folder inside it keeps it from being
    // empty, so a plain remove couldn't clear the way for the list either.
    build();
    download(lessonUrl("lesson-1.zip"));
    // The failure comes after unpacking, so there are already files on disk that have to be taken
    // back.
    EXPECT_TRUE(
        log->contains("Download of " + lessonUrl("lesson-1.zip") + " not listed: cannot write its lists"))
        << log->text();
    // The name is stored only once the lists are written; a listed package without its index would
    // be removed when opened.
    EXPECT_FALSE(prefs->hasKey(PACKAGES_PREF));
    EXPECT_THAT(labels("Lessons/lessons/content"), IsEmpty());
    // What was unpacked goes again with its files list: nothing of an unlisted package stays.
    EXPECT_FALSE(fs::exists(data("lesson-1_files.txt")));
    EXPECT_FALSE(fs::exists(data("Lesson 1/intro.html")));
}

TEST_F(MainOTest, ThePageListIsSortedInTheCultureAwareOrder) {
    // The index list is enough to show the page list; none of the four pages exists on disk, and
    // none is opened.
    writeFile(data("p_index.txt"), "b/x.html\nB/y.html\na/Z.html\nA/z.html\n");
    ASSERT_TRUE(prefs->setString(PACKAGES_PREF, "p"));
    build();
    tap("Lessons/lessons/content/lesson");
    ASSERT_TRUE(lessons->currentShowingPages);
    // Letters are compared first without regard to case, and case breaks the tie with lower before
    // upper: a/Z.html precedes A/z.html. Plain byte order would put A/z.html and B/y.html ahead of
    // both lower-case folders.
    EXPECT_THAT(*lessons->currentShowingPages, ElementsAre("a/Z.html", "A/z.html", "b/x.html", "B/y.html"));
    // The labels keep the order of the full paths; sorted by their own text they would begin with
    // x.html.
    EXPECT_THAT(labels("Lessons/pages/content"), ElementsAre("Z.html", "z.html", "x.html", "y.html"));
}

TEST(LessonPackagesTest, NamesFromUrlsAndTheSharedList) {
    // The name is what follows the last slash, with each ".zip" cut out in a single pass. In
    // "a.z.zipip" the cut joins "a.z" and "ip" to "a.zip", which isn't scanned again. A query
    // stays in the name, and a URL ending in a slash gives an empty one.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"http://h/b/pack.zip", "pack"},
        {"http://h/b/pack.zip?x=1", "pack?x=1"},
        {"http://h/b/my.zip.zip", "my"},
        {"http://h/b/a.z.zipip", "a.zip"},
        {"http://h/b/", ""},
        {"pack.zip", "pack"},
    };
    for (const auto& [url, name] : names)
        EXPECT_EQ(packageNameFromUrl(url), name) << url;

    // The list functions need just a preference store, so this test has its own and starts no
    // scene.
    test::TempDir dir;
    SqlitePreferences prefs(dir.path() / "preferences.sqlite");
    EXPECT_THAT(readPackageList(prefs), IsEmpty());
    // Removing from a list that doesn't exist counts as success and must not create the key.
    ASSERT_TRUE(removePackage(prefs, "a"));
    EXPECT_FALSE(prefs.hasKey(PACKAGES_PREF)) << "removal without the entry makes none";
    for (const char* name : {"a", "b", "a"})
        ASSERT_TRUE(appendPackage(prefs, name));
    EXPECT_EQ(prefs.getString(PACKAGES_PREF), "a,b,a");
    // One removal takes one entry, so a package downloaded twice stays listed once.
    ASSERT_TRUE(removePackage(prefs, "a"));
    EXPECT_EQ(prefs.getString(PACKAGES_PREF), "b,a") << "only the first occurrence goes";
    // A name that isn't in the list also succeeds and leaves the others in their order.
    ASSERT_TRUE(removePackage(prefs, "missing"));
    EXPECT_THAT(readPackageList(prefs), ElementsAre("b", "a"));
    ASSERT_TRUE(prefs.setString(PACKAGES_PREF, "x,,y"));
    EXPECT_THAT(readPackageList(prefs), ElementsAre("x", "", "y")) << "empty parts count as names";
    // A store changed on the device may list names no download could have: reading the lists and
    // the removal would follow them out of the data folder, so they are left out.
    ASSERT_TRUE(prefs.setString(PACKAGES_PREF, "a,../../home/x,b/c,..,.,bell\a,d"));
    EXPECT_THAT(readPackageList(prefs), ElementsAre("a", "d"));
    // With "b" as the only entry, the removal leaves nothing to join, which is the case that
    // deletes the key.
    ASSERT_TRUE(prefs.setString(PACKAGES_PREF, "b"));
    ASSERT_TRUE(removePackage(prefs, "b"));
    EXPECT_FALSE(prefs.hasKey(PACKAGES_PREF)) << "deleted rather than left empty";
}

}  // namespace
}  // namespace wf::test
