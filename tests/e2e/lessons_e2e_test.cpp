// The lesson package browser in the headless program (--scene lessons) against the cloud stand-in
// serving the sample bucket: the archive URL typed into the panel, the download, a page opened,
// the next page, and back twice to the lesson list; a screenshot of each view.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "../platform/write_zip.h"
#include "../shell/program_run.h"
#include "cloud_process.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLE = WF_BINARY_DIR "/sample";

// The dump line of the object at `path` (its name is the last part), empty when absent.
std::string dumpLine(const std::string& dump, const std::string& name) {
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);)
        if (line.find(name) != std::string::npos)
            return line;
    return {};
}

TEST(LessonsEndToEnd, TypeTheUrlDownloadOpenAPageStepNextAndBackTwice) {
    TempDir dir;
    CloudProcess cloud(dir.path() / "cloud.out",
                       {"--settings", WF_SOURCE_DIR "/config/cloud-local.json", "--port", "0", "--bucket",
                        SAMPLE + "/bucket/Rivadiv", "--request-log", (dir.path() / "requests.log").string()});
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    const std::string url = cloud.url() + "/Rivadiv/lessons/lesson-2.zip";
    const fs::path data = dir.path() / "data";
    const fs::path shots = dir.path() / "shots";
    fs::create_directories(shots);
    // Cancel first: the panel closes and nothing is sent, although the field lost its focus.
    std::ofstream(dir.path() / "tour.txt") << "wait 0.5\n"
                                              "tap Lessons/topBar/download\n"
                                              "type Lessons/zipUrlPanel/panel/field "
                                           << url
                                           << "\n"
                                              "tap Lessons/zipUrlPanel/panel/cancel\n"
                                              "wait 0.5\n"
                                              "tap Lessons/topBar/download\n"
                                              // The text stays in the field; an edit of its end.
                                              "type Lessons/zipUrlPanel/panel/field \\b\\b\\bzip\n"
                                              "tap Lessons/zipUrlPanel/panel/ok\n"
                                              "wait-log \"Files List \" 10\n"
                                              "wait 0.5\n"
                                              "screenshot "
                                           << (shots / "list.png").string()
                                           << "\n"
                                              "tap Lessons/lessons/content/lesson\n"
                                              "wait 0.5\n"
                                              "screenshot "
                                           << (shots / "pages.png").string()
                                           << "\n"
                                              "dump-scene "
                                           << (dir.path() / "pages.txt").string()
                                           << "\n"
                                              "tap Lessons/pages/content/#1\n"
                                              "wait-log \"FULL URL : \" 5\n"
                                              "wait 0.5\n"
                                              "screenshot "
                                           << (shots / "page.png").string()
                                           << "\n"
                                              "tap Lessons/topBar/next\n"
                                              "wait 0.5\n"
                                              "dump-scene "
                                           << (dir.path() / "next.txt").string()
                                           << "\n"
                                              "tap Lessons/topBar/back\n"
                                              "wait 0.5\n"
                                              "tap Lessons/topBar/back\n"
                                              "wait 0.5\n"
                                              "dump-scene "
                                           << (dir.path() / "end.txt").string() << "\n"
                                           << "quit\n";
    const ProgramRun run = runProgram("--headless --scene lessons --data-dir " + data.string() +
                                      " --script " + (dir.path() / "tour.txt").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& log = run.output;

    // One request: the OK press alone starts it.
    size_t sent = 0;
    for (size_t at = log.find("SendingWebRequest: "); at != std::string::npos;
         at = log.find("SendingWebRequest: ", at + 1))
        ++sent;
    EXPECT_EQ(sent, 1u) << log;
    EXPECT_NE(log.find("SendingWebRequest: " + url + "\n"), std::string::npos) << log;
    EXPECT_NE(readFile(dir.path() / "requests.log").find("GET /Rivadiv/lessons/lesson-2.zip 200"),
              std::string::npos);
    EXPECT_NE(log.find("Launch(Lesson 2/intro.html,True)"), std::string::npos) << log;
    // Next reaches the level's index page, which has no thumbnail of its own.
    EXPECT_NE(log.find("Launch(Lesson 2/lv1 ihtml,True)"), std::string::npos) << log;
    // In archive order; the page list sorts it.
    EXPECT_EQ(readFile(data / "lesson-2_index.txt"),
              "Lesson 2/content p4.html\nLesson 2/intro.html\nLesson 2/lv1 ihtml\nLesson 2/lv1 page3.html\n"
              "welcome.html\n");
    EXPECT_TRUE(fs::exists(data / "Lesson 2/lv1 page3.html"));

    EXPECT_NE(dumpLine(readFile(dir.path() / "pages.txt"), "title").find("lesson-2 < Larkmoor"),
              std::string::npos);
    EXPECT_NE(dumpLine(readFile(dir.path() / "next.txt"), "title").find("lv1 ihtml < lesson-2 < Larkmoor"),
              std::string::npos);
    const std::string end = readFile(dir.path() / "end.txt");
    EXPECT_NE(dumpLine(end, "title").find("\"Larkmoor\""), std::string::npos) << end;

    for (const char* shot : {"list.png", "pages.png", "page.png"})
        EXPECT_GT(fs::file_size(shots / shot), 1000u) << shot;
}

TEST(LessonsEndToEnd, SixPackagesOneOfFortyPagesEveryThumbnailTappedAfterScrollingToIt) {
    TempDir dir;
    const fs::path bucket = dir.path() / "bucket";
    std::vector<std::string> packages;
    // Package p has p + 1 pages, the sixth forty.
    auto pageCount = [](int p) { return p == 6 ? 40 : p + 1; };
    for (int p = 1; p <= 6; ++p) {
        const std::string name = "pack-" + std::to_string(p);
        std::vector<std::pair<std::string, std::string>> entries;
        for (int i = 0; i < pageCount(p); ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "page%02d.html", i);
            entries.push_back({name + "/" + file, "<p>" + std::to_string(i) + "</p>"});
        }
        writeZip(bucket / "Rivadiv/lessons" / (name + ".zip"), entries);
        packages.push_back(name);
    }
    CloudProcess cloud(dir.path() / "cloud.out", {"--settings", WF_SOURCE_DIR "/config/cloud-local.json",
                                                  "--port", "0", "--bucket", (bucket / "Rivadiv").string()});
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";

    // As the lesson screen lays them out on the 1920 x 1080 canvas: three columns; rows of a
    // thumbnail and the gap under it, of which the view shows three of lessons and four of pages.
    const int COLUMNS = 3;
    const int LESSON_ROW = 260 + 32, LESSON_ROWS_SHOWN = 3;
    const int PAGE_ROW = 180 + 32, PAGE_ROWS_SHOWN = 4;
    std::string clearField;
    for (int i = 0; i < 80; ++i)
        clearField += "\\b";
    const std::string base = cloud.url() + "/Rivadiv/lessons/";
    std::ostringstream script;
    script << "wait 0.5\n";
    for (const std::string& name : packages)
        script << "tap Lessons/topBar/download\n"
               << "type Lessons/zipUrlPanel/panel/field " << clearField << base << name << ".zip\n"
               << "tap Lessons/zipUrlPanel/panel/ok\n"
               << "wait-log \"Files List " << base << name << ".zip\" 10\n";
    // Every lesson scrolled to and opened, each of its pages scrolled to and opened, and back.
    script << "wait 0.2\n";
    for (int p = 0; p < 6; ++p) {
        if (p % COLUMNS == 0 && p / COLUMNS >= LESSON_ROWS_SHOWN)
            script << "scroll Lessons/lessons " << LESSON_ROW << "\nwait 0.2\n";
        script << "tap Lessons/lessons/content/#" << p << "\nwait 0.2\n";
        for (int i = 0; i < pageCount(p + 1); ++i) {
            if (i % COLUMNS == 0 && i / COLUMNS >= PAGE_ROWS_SHOWN)
                script << "scroll Lessons/pages " << PAGE_ROW << "\nwait 0.2\n";
            script << "tap Lessons/pages/content/#" << i << "\nwait-log \"FULL URL : \" 5\n"
                   << "tap Lessons/topBar/back\nwait 0.2\n";
        }
        script << "tap Lessons/topBar/back\nwait 0.2\n";
    }
    script << "quit\n";
    std::ofstream(dir.path() / "tour.txt") << script.str();
    const ProgramRun run =
        runProgram("--headless --scene lessons --data-dir " + (dir.path() / "data").string() + " --script " +
                   (dir.path() / "tour.txt").string());
    ASSERT_EQ(run.status, 0) << run.output;
    for (int p = 1; p <= 6; ++p) {
        for (int i = 0; i < pageCount(p); ++i) {
            char page[48];
            std::snprintf(page, sizeof page, "Launch(pack-%d/page%02d.html,True)", p, i);
            EXPECT_NE(run.output.find(page), std::string::npos) << page;
        }
    }
    EXPECT_EQ(run.output.find("lies outside"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace wf::test
