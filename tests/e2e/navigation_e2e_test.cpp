// One program, three screens: the settings panel's about page, past the grown-ups' question, opens
// each lesson screen, and the home control at the lesson screen's root level returns to the
// reader library with its grid.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLE = WF_BINARY_DIR "/sample";

// The home screen's grid after its splash, then the about page past the question; `asked` gets
// the scene while the question stands.
std::string toAboutPage(const std::filesystem::path& asked) {
    return "wait-log \"showMenuItems: Level 1\" 30\n"
           "wait 4.5\n"
           "tap Home/leftPanel/settings\n"
           "wait 2.5\n"
           "tap Home/Settings/overlay/panel/tabs/about\n"
           "wait 0.5\n"
           "dump-scene " +
           asked.string() +
           "\n"
           "answer-gate Home/Settings/overlay/panel/pages/gate\n"
           "wait 0.5\n";
}

// The settings panel's pages in a scene dump, from the "pages" object on.
std::string pagesIn(const std::string& dump) {
    const size_t at = dump.find("pages #");
    return at == std::string::npos ? std::string() : dump.substr(at);
}

TEST(NavigationEndToEnd, TheAboutPageOpensBothLessonScreensAndTheirHomeControlReturnsToTheGrid) {
    TempDir dir;
    CloudProcess cloud(dir.path() / "cloud.out", {"--settings", WF_SOURCE_DIR "/config/cloud-local.json",
                                                  "--port", "0", "--bucket", SAMPLE + "/bucket/Rivadiv"});
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    std::ofstream(dir.path() / "wrenfold.json") << settingsFor(cloud.url());
    const fs::path asked = dir.path() / "asked.txt";
    const fs::path about = dir.path() / "about.txt";
    const fs::path lessons = dir.path() / "lessons.txt";
    const fs::path menu = dir.path() / "menu.txt";
    std::ofstream(dir.path() / "tour.txt") << toAboutPage(asked) << "dump-scene " << about.string() << "\n"
                                           << "tap Home/Settings/overlay/panel/pages/about/lessonPackages\n"
                                              "wait-log \"Scene: lessons\" 5\n"
                                              "wait 1\n"
                                              "dump-scene "
                                           << lessons.string()
                                           << "\n"
                                              "tap Lessons/topBar/home\n"
                                              "wait-log \"Scene: home\" 5\n"
                                           << toAboutPage(dir.path() / "asked-again.txt")
                                           << "tap Home/Settings/overlay/panel/pages/about/lessonMenu\n"
                                              "wait-log \"Scene: menu\" 5\n"
                                              "wait-log \"showSiblingsOf(Wrenfold > Level 1)\" 10\n"
                                              "dump-scene "
                                           << menu.string()
                                           << "\n"
                                              "tap TextMenu/header/home\n"
                                              "wait-log \"Scene: home\" 5\n"
                                              "wait-log \"showMenuItems: Level 1\" 30\n"
                                              "quit\n";
    const fs::path log = dir.path() / "run.log";
    const ProgramRun run =
        runProgram("--headless --config " + (dir.path() / "wrenfold.json").string() + " --assets " + SAMPLE +
                       "/assets --data-dir " + (dir.path() / "data").string() + " --log " + log.string() +
                       " --script " + (dir.path() / "tour.txt").string(),
                   120);
    ASSERT_EQ(run.status, 0) << run.output;

    // The question stood in front of the about page; once answered the page shows, and the gate
    // has gone.
    const std::string askedPages = pagesIn(readFile(asked));
    EXPECT_NE(askedPages.find("about #2 [inactive]"), std::string::npos) << askedPages;
    EXPECT_NE(askedPages.find("gate #5 [active]"), std::string::npos) << askedPages;
    const std::string aboutPages = pagesIn(readFile(about));
    EXPECT_NE(aboutPages.find("about #2 [active]"), std::string::npos) << aboutPages;
    EXPECT_NE(aboutPages.find("gate #5 [inactive]"), std::string::npos) << aboutPages;
    // At each lesson screen's root level the home control stands where back is hidden.
    for (const fs::path& dump : {lessons, menu}) {
        const std::string text = readFile(dump);
        EXPECT_TRUE(std::regex_search(text, std::regex("\\bhome #[0-9]+ \\[active\\]"))) << text;
        EXPECT_TRUE(std::regex_search(text, std::regex("\\bback #[0-9]+ \\[inactive\\]"))) << text;
    }
    // All of it in the one start.
    const std::string text = readFile(log);
    EXPECT_EQ(text.find("Assets: "), text.rfind("Assets: ")) << text;
}

}  // namespace
}  // namespace wf::test
