// Lesson packages written to do harm: entries that would land on the app's own files or another
// owner's, names the line and comma lists cannot hold, and lists from before these rules. Each
// ends with nothing outside the package touched and a clear message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>

#include "lessons/lesson_entry_rules.h"
#include "lessons/lesson_packages.h"
#include "lessons/main_o.h"
#include "lessons_fixture.h"
#include "services/text_files.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class LessonHostileTest : public LessonsTest {
  public:
    // Reads a list from the data folder as its lines. A failed read gives the single element
    // "<unreadable>" instead of an empty list, so an ElementsAre check fails and shows why.
    std::vector<std::string> listed(const std::string& list) const {
        return readTextFileToList(data(list).string()).valueOr({"<unreadable>"});
    }
};

TEST_F(LessonHostileTest, EntriesOnTheAppsFilesOrAnotherPackagesAreNeitherWrittenNorListed) {
    // The id "Level 1/Reader A" is what makes Level 1 a readers' folder in this test. No such
    // folder is ever created on disk, so the two Level 1 refusals below rest on the catalogue
    // alone.
    writeFile(data("Manifest.json"), R"({"readers":[{"id":"Level 1/Reader A"}]})");
    build();
    download(lessonUrl("lesson-1.zip"));
    // Both copies are taken after the neighbour is installed and before the hostile archive
    // arrives, so the comparisons further down cover the second download, and for the list the
    // removal too.
    const std::string neighbourList = readFile(data("lesson-1_files.txt"));
    const std::string manifest = readFile(data("Manifest.json"));
    writeZip(bucketDir / "lessons/evil.zip", {
                                                 {"Manifest.json", "x"},
                                                 {"evil/../Manifest.json", "x"},
                                                 {"preferences.sqlite-journal", "x"},
                                                 {"Covers.zip", "x"},
                                                 {"Covers/c.png", "x"},
                                                 {"lesson-1_index.txt", "x"},
                                                 {"other_files.txt", "x"},
                                                 {"Level 1/Reader A/index.html", "x"},
                                                 // A reader the catalogue does not hold yet.
                                                 {"Level 1/Reader B/index.html", "x"},
                                                 // Another package's file: already there, so it stays theirs.
                                                 {"Lesson 1/intro.html", "evil"},
                                                 // A list line of its own would name the neighbour's page.
                                                 {"evil/a\nLesson 1/level_1/page1.html", "x"},
                                                 {"evil/tab\tname.html", "x"},
                                                 {"evil/ok.html", "<p>ok</p>"},
                                             });
    download(lessonUrl("evil.zip"));
    // The files list names the page twice and the index names it once. ElementsAre fixes both
    // count and order, so a refused entry, or the second half of the name with the line break,
    // would fail here as an extra line.
    EXPECT_THAT(listed("evil_files.txt"), ElementsAre("evil/ok.html", "evil/ok.html"));
    EXPECT_THAT(listed("evil_index.txt"), ElementsAre("evil/ok.html"));
    // Some rows stop at "the app's own" because only a fragment has to match. The line break in
    // evil/a\nLesson 1 is logged as "?", which keeps the message on one line.
    for (const char* refused :
         {"Refused entry Manifest.json: it would land on the app's own Manifest.json",
          "Refused entry evil/../Manifest.json: it would land on the app's own Manifest.json",
          "Refused entry preferences.sqlite-journal: it would land on the app's own",
          "Refused entry Covers/c.png: it would land on the app's own Covers",
          "Refused entry lesson-1_index.txt: it would land on the app's own",
          "Refused entry Level 1/Reader A/index.html: it would land in the readers' level folder Level 1",
          "Refused entry Level 1/Reader B/index.html: it would land in the readers' level folder Level 1",
          "Refused entry evil/a?Lesson 1/level_1/page1.html: its name holds a control character"})
        EXPECT_TRUE(log->contains(refused)) << refused << "\n" << log->text();
    EXPECT_EQ(readFile(data("Manifest.json")), manifest);
    // Covers.zip, other_files.txt and the name with the tab have no row in the messages above, so
    // their absence on disk is what shows they were not written. Level 1 stands for both reader
    // entries.
    for (const char* absent : {"preferences.sqlite-journal", "Covers.zip", "Covers", "other_files.txt",
                               "Level 1", "evil/tab\tname.html"})
        EXPECT_FALSE(fs::exists(data(absent))) << absent;
    EXPECT_NE(readFile(data("Lesson 1/intro.html")), "evil");

    // Removing it takes its own page and nothing of the neighbour's.
    removePackage("evil");
    EXPECT_FALSE(fs::exists(data("evil/ok.html")));
    EXPECT_EQ(readFile(data("lesson-1_files.txt")), neighbourList);
    // The neighbour's own list serves as the checklist: each file it names must have outlived the
    // removal. If the list could not be read, "<unreadable>" would be looked up as a file and fail
    // too.
    for (const std::string& file : listed("lesson-1_files.txt"))
        EXPECT_TRUE(fs::exists(data(file))) << file;
    EXPECT_TRUE(fs::exists(data("preferences.sqlite")));
    EXPECT_EQ(prefs->getString(PACKAGES_PREF), "lesson-1");
}

TEST_F(LessonHostileTest, ARefusedSymbolicLinkPageIsNeitherListedNorOffered) {
    writeZip(bucketDir / "lessons/linked.zip",
             {{"linked/ok.html", "<p>ok</p>"}, {"linked/link.html", "../Manifest.json"}});
    // Marked as a symbolic link, as a Unix zip tool stores one.
    int error = 0;
    zip_t* archive = zip_open((bucketDir / "lessons/linked.zip").c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    // Index 1 is linked/link.html, the second entry written above. Unix zips keep the file mode in
    // the upper 16 bits of the attributes: S_IFLNK | 0777 is 0xA1FF, stored as 0xA1FF0000. The
    // entry's text, ../Manifest.json, then acts as the link's target.
    ASSERT_EQ(zip_file_set_external_attributes(archive, 1, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16), 0);
    // libzip writes the changed attributes to disk on close, so this has to succeed before the
    // archive is downloaded.
    ASSERT_EQ(zip_close(archive), 0);
    build();
    download(lessonUrl("linked.zip"));
    // symlink_status looks at the link itself. A plain exists would follow it to a Manifest.json
    // this test never writes, and a dangling link would pass as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(data("linked/link.html"))));
    EXPECT_THAT(listed("linked_index.txt"), ElementsAre("linked/ok.html"));
    EXPECT_THAT(listed("linked_files.txt"), ElementsAre("linked/ok.html", "linked/ok.html"));
    tap("Lessons/lessons/content/lesson");
    EXPECT_THAT(labels("Lessons/pages/content"), ElementsAre("ok.html"));
}

TEST_F(LessonHostileTest, AddressesThatCannotNameAPackageAreRefusedBeforeAnythingIsSent) {
    build();
    const std::vector<std::pair<std::string, std::string>> rows = {
        {lessonUrl("a,b.zip"), "holds a \",\""},
        {lessonUrl(""), "names no file"},
    };
    for (const auto& [url, why] : rows) {
        SCOPED_TRACE(url);
        // download() is no use here: it expects a new "SendingWebRequest" line, and a refused
        // address must not produce one.
        startDownload(url);
        // popupBody() gives "<no popup>" while the overlay is hidden, so any other text means the
        // popup is up.
        ASSERT_TRUE(runUntil([&] { return popupBody() != "<no popup>"; }, "the popup"));
        EXPECT_THAT(popupBody(), HasSubstr("cannot be a lesson package"));
        EXPECT_THAT(popupBody(), HasSubstr(why));
        EXPECT_TRUE(log->contains("Webrequest refused: ")) << log->text();
        // Left open, this popup would satisfy the next row's wait at once, and that row would read
        // the old text.
        closePopup();
    }
    // The log spans both rows, so one check after the loop covers them together.
    EXPECT_FALSE(log->contains("SendingWebRequest: "));
    EXPECT_FALSE(prefs->hasKey(PACKAGES_PREF));
}

TEST_F(LessonHostileTest, ARemovalNeverDeletesTheAppsFilesAnOldListStillNames) {
    writeFile(data("Manifest.json"), "{}");
    writeFile(data("old/a.html"), "a");
    // The app's files stand before the package's own page, so the deletion of old/a.html also
    // shows that the removal carries on past names it refuses.
    writeFile(data("old_files.txt"), "preferences.sqlite\nManifest.json\nold/a.html\n");
    // The preference is set before build(), so the screen starts with the package already recorded
    // as installed.
    ASSERT_TRUE(prefs->setString(PACKAGES_PREF, "old"));
    build();
    removePackage("old");
    EXPECT_TRUE(fs::exists(data("preferences.sqlite")));
    EXPECT_TRUE(fs::exists(data("Manifest.json")));
    EXPECT_FALSE(fs::exists(data("old/a.html")));
    EXPECT_TRUE(
        log->contains("removeLessonContents: not deleting Manifest.json: it would land on the app's own"));
}

TEST(LessonEntryRulesTest, WhatALessonEntryMayBeNamed) {
    // The catalogue holds "Level 1/Reader A"; its level's folder is the readers' own, later readers'
    // folders included.
    const std::vector<std::string> levels = {"Level 1"};
    // The rows come in near pairs that mark the edges of each rule. Level 10/x.html shares its
    // first letters with Level 1 but is another folder, so it is allowed. x_files.txt is refused
    // at the top of the data folder, yet Lesson 1/x_files.txt is allowed inside a package's
    // folder.
    const std::vector<std::pair<std::string, bool>> rows = {
        {"Lesson 1/intro.html", true},
        {"Lesson 1/", true},
        {"Level 1/other.html", false},
        {"Level 1/Reader AB/x.html", false},
        {"Level 1", false},
        {"Level 10/x.html", true},
        {"Lesson 1/Level 1/x.html", true},
        {"preferences.sqlite", false},
        {"preferences.sqlite-wal", false},
        {"./Manifest.json", false},
        {"Covers/", false},
        {"x_files.txt", false},
        {"Lesson 1/x_files.txt", true},
        {"Level 1/Reader A/", false},
        {"Level 1/Reader A/x.html", false},
        {"a\rb.html", false},
        {std::string("a\x7f.html"), false},
        {"Manifest.json.validators", false},
        {"Covers.zip.validators", false},
        {"Lesson 1/Manifest.json.validators", true},
    };
    // The rule returns a reason when it refuses and nothing when it allows, hence the negated
    // has_value().
    for (const auto& [name, allowed] : rows)
        EXPECT_EQ(!lessonEntryRefusal(name, levels).has_value(), allowed) << withControlsShown(name);
    for (const auto& [name, allowed] : std::vector<std::pair<std::string, bool>>{
             {"pack", true}, {"pack?x=1", true}, {"a,b", false}, {"", false}, {"a\nb", false}, {"..", false}})
        EXPECT_EQ(!packageNameRefusal(name).has_value(), allowed) << withControlsShown(name);
}

}  // namespace
}  // namespace wf::test
