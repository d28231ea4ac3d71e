// The settings panel in the running program: the settings button, the grown-ups' question answered
// from what the screen shows, a link of the links page, and the grid layout kept for the next start.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "../platform/temp_dir.h"
#include "../shell/program_run.h"
#include "cloud_process.h"
#include "platform/sqlite_preferences.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

// One test runs the headless program twice on the same data directory. The first run's script goes
// through the settings panel and writes scene dumps at chosen moments; once the program has ended,
// the test reads the log, the dumps and the stored preferences. The second script changes nothing
// and only dumps the grid, so a two-row layout there can come only from what the first run kept.
// Positions are compared between cells of one dump, not with fixed numbers.
const std::string SAMPLE = WF_BINARY_DIR "/sample";

// Only the first two numbers of a dumped rect. Canvas y grows upwards, so a lower cell has the
// smaller y.
struct DumpRect {
    float x = 0, y = 0;
};

// The canvas position of grid cell `index` in a scene dump.
std::optional<DumpRect> cellRect(const std::string& dump, int index) {
    // For index 1, a line "icon #1 [active] rect=(420, 300, ..." gives x 420 and y 300. The space
    // after the number keeps #1 from matching #10, and an inactive cell does not match.
    const std::regex line("^\\s*icon #" + std::to_string(index) +
                          " \\[active\\] rect=\\(([-0-9.]+), ([-0-9.]+),");
    std::istringstream lines(dump);
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line))
            return DumpRect{std::stof(m[1]), std::stof(m[2])};
    }
    // No active cell of that index; callers assert on the result before they use it.
    return std::nullopt;
}

TEST(SettingsEndToEnd, TheGrownUpsQuestionOpensTheLinksAndTheLayoutChoiceSurvivesARestart) {
    TempDir dir;
    CloudProcess cloud(dir.path() / "cloud.out", {"--settings", WF_SOURCE_DIR "/config/cloud-local.json",
                                                  "--port", "0", "--bucket", SAMPLE + "/bucket/Rivadiv"});
    ASSERT_FALSE(cloud.url().empty()) << "the stand-in did not start";
    std::ofstream(dir.path() / "wrenfold.json") << settingsFor(cloud.url());
    const fs::path data = dir.path() / "data";
    // Both runs take these arguments. The shared data directory carries the layout choice from one
    // to the other.
    const std::string common = "--headless --config " + (dir.path() / "wrenfold.json").string() +
                               " --assets " + SAMPLE + "/assets --data-dir " + data.string();
    const std::string gate = "Home/Settings/overlay/panel/pages/gate";

    // The order of the dumps matters: one-row.txt before anything touches the layout, question.txt
    // while the question still stands, closed.txt after the choice of two rows. The links can be
    // tapped only after answer-gate, as their page is inactive until then.
    std::ofstream(dir.path() / "settings.txt") << "wait-log \"showMenuItems: Level 1\" 30\n"
                                                  "wait 4.5\n"  // the splash is over
                                                  "dump-scene "
                                               << (dir.path() / "one-row.txt").string()
                                               << "\n"
                                                  "tap Home/leftPanel/settings\n"
                                                  "wait 2.5\n"
                                                  "dump-scene "
                                               << (dir.path() / "question.txt").string()
                                               << "\n"
                                                  "answer-gate "
                                               << gate
                                               << "\n"
                                                  "wait 0.5\n"
                                                  "tap Home/Settings/overlay/panel/pages/links/queries\n"
                                                  "wait-log \"openUrl: \" 5\n"
                                                  "tap Home/Settings/overlay/panel/pages/links/website\n"
                                                  "wait-log \"openUrl: \" 5\n"
                                                  "tap Home/Settings/overlay/panel/tabs/display\n"
                                                  "wait 0.5\n"
                                                  "tap Home/Settings/overlay/panel/pages/display/twoRows\n"
                                                  "wait 1\n"
                                                  "dump-scene "
                                               << (dir.path() / "closed.txt").string()
                                               << "\n"
                                                  "quit\n";
    const fs::path log = dir.path() / "first.log";
    const ProgramRun first = runProgram(
        common + " --log " + log.string() + " --script " + (dir.path() / "settings.txt").string(), 90);
    // Everything below reads files the script wrote, so a run that failed stops the test here with
    // its output.
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string text = readFile(log);
    EXPECT_EQ(text.find("openSettingsPanel: no settings panel"), std::string::npos);

    // The question stood in front of the links page, and the answer opened it.
    const std::string question = readFile(dir.path() / "question.txt");
    // A dot does not match a line break, so the pattern asks for three lines in a row: the active
    // gate, its prompt, and the active question. The two escaped bytes are the division sign in
    // UTF-8; a text such as "42  ÷  6  =  " fits, with a divisor from 2 to 8.
    EXPECT_TRUE(std::regex_search(
        question, std::regex("gate #[0-9]+ \\[active\\].*\\n\\s*prompt.*\\n\\s*question #[0-9]+ "
                             "\\[active\\] .*text=\"[0-9]+  \xC3\xB7  [2-8]  =  \"")))
        << question;
    // Inactive in the same dump as the question; the openUrl lines checked next come from taps on
    // this page after the answer.
    EXPECT_NE(question.find("links #3 [inactive]"), std::string::npos) << question;
    // Checks the start of the mail link only; whatever follows "Customer" in the subject is left
    // open.
    EXPECT_NE(text.find("openUrl: mailto:hello@wrenfold.example?subject=Wrenfold%20Customer%20"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("openUrl: https://www.wrenfold.example/"), std::string::npos) << text;
    EXPECT_NE(readFile(dir.path() / "closed.txt").find("Settings #"), std::string::npos);
    {
        // The block closes the database again before the second run starts on the same file.
        SqlitePreferences prefs(data / "preferences.sqlite");
        EXPECT_EQ(prefs.getInt("displayRows"), 2);
    }

    // One row at first: the second cover stands beside the first; after the restart below it.
    const std::string oneRow = readFile(dir.path() / "one-row.txt");
    const auto a = cellRect(oneRow, 0), b = cellRect(oneRow, 1);
    // Both cells must have been found, or the comparisons below would read empty optionals.
    ASSERT_TRUE(a && b) << oneRow;
    EXPECT_GT(b->x, a->x);
    // Exact equality is fine here: both numbers are parsed from the same printed form.
    EXPECT_EQ(b->y, a->y);

    std::ofstream(dir.path() / "again.txt") << "wait-log \"showMenuItems: Level 1\" 30\n"
                                               "wait 4.5\n"
                                               "dump-scene "
                                            << (dir.path() / "two-rows.txt").string() << "\nquit\n";
    // Runs without --log, since only the dump is needed from this run.
    const ProgramRun second = runProgram(common + " --script " + (dir.path() / "again.txt").string(), 60);
    ASSERT_EQ(second.status, 0) << second.output;
    const std::string twoRows = readFile(dir.path() / "two-rows.txt");
    const auto c = cellRect(twoRows, 0), d = cellRect(twoRows, 1);
    ASSERT_TRUE(c && d) << twoRows;
    // Two rows fill downwards first: with the first cover at (100, 400), the second could be at
    // (100, 200), same x and smaller y.
    EXPECT_EQ(d->x, c->x);
    EXPECT_LT(d->y, c->y);
}

}  // namespace
}  // namespace wf::test
