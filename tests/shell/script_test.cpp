/*
 * Checks the text side of automation without running a driver. parseScript turns lines into
 * command records, findByPath and pathOf go between path text and scene objects, and
 * parseWebViewMessageUrl takes a message URL apart. Many error messages are compared by their
 * wording, so rewording one means changing it here too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "shell/automation/scene_path.h"
#include "shell/automation/script.h"
#include "shell/web/message_url.h"

namespace wf::test {
namespace {

using K = ScriptCommand::Kind;

TEST(ScriptParse, CommandsAndTheirArguments) {
    // A row gives the whole record, with 0 or an empty string where the command has no such value.
    // A number at the end of wait-log is a time-out only when text stands before it: "wait-log 42"
    // looks for "42", and the quotes in "Level 2" keep the 2 in the text. An unquoted tap path may
    // hold blanks, since it takes the rest of the line, but an unquoted path for type ends at the
    // first blank; the text after it keeps its double blank.
    const struct {
        const char* line;
        K kind;
        double seconds;
        const char* path;
        const char* text;
    } cases[] = {
        {"wait 1.5", K::Wait, 1.5, "", ""},
        {"wait-log catalogue ready", K::WaitLog, DEFAULT_WAIT_LOG_TIMEOUT, "", "catalogue ready"},
        {"wait-log catalogue ready 3", K::WaitLog, 3, "", "catalogue ready"},
        {"wait-log \"Level 2\"", K::WaitLog, DEFAULT_WAIT_LOG_TIMEOUT, "", "Level 2"},
        {"wait-log \"Level 2\" 0.5", K::WaitLog, 0.5, "", "Level 2"},
        {"wait-log 42", K::WaitLog, DEFAULT_WAIT_LOG_TIMEOUT, "", "42"},
        {"tap Demo/Buttons/Play", K::Tap, 0, "Demo/Buttons/Play", ""},
        {"tap Menu/My Books", K::Tap, 0, "Menu/My Books", ""},
        {"tap \"Grid/#3\"", K::Tap, 0, "Grid/#3", ""},
        {"type Demo/NameField Sam  Lee", K::Type, 0, "Demo/NameField", "Sam  Lee"},
        {"type \"Form/E mail\" \"a@b.c\"", K::Type, 0, "Form/E mail", "a@b.c"},
        {"screenshot out/home.png", K::Screenshot, 0, "", "out/home.png"},
        {"dump-scene scene.txt", K::DumpScene, 0, "", "scene.txt"},
        {"webview-message wrenfold://close-web-view", K::WebViewMessage, 0, "", "wrenfold://close-web-view"},
        {"webview-click #quitbtn", K::WebViewClick, 0, "", "#quitbtn"},
        {"webview-back", K::WebViewBack, 0, "", ""},
        {"answer-gate Home/Settings/overlay/panel/pages/gate", K::AnswerGate, 0,
         "Home/Settings/overlay/panel/pages/gate", ""},
        // A "#" standing alone starts a comment; "#N" in a path and "#id" in a selector do not.
        {"wait 0.5  # frame time", K::Wait, 0.5, "", ""},
        {"tap Home/grid/content/#0       # child 0", K::Tap, 0, "Home/grid/content/#0", ""},
        {"webview-click #quitbtn # the page's own", K::WebViewClick, 0, "", "#quitbtn"},
        {"wait-log \"a # b\" 3 #", K::WaitLog, 3, "", "a # b"},
        {"type Form/Name Sam#1", K::Type, 0, "Form/Name", "Sam#1"},
        {"  quit  ", K::Quit, 0, "", ""},
    };
    for (const auto& c : cases) {
        const Result<std::vector<ScriptCommand>> r = parseScript(c.line);
        ASSERT_TRUE(r) << c.line << ": " << r.error();
        // The size is checked with ASSERT because front() on an empty vector is undefined.
        ASSERT_EQ(r->size(), 1u) << c.line;
        const ScriptCommand& cmd = r->front();
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        EXPECT_DOUBLE_EQ(cmd.seconds, c.seconds) << c.line;
        EXPECT_EQ(cmd.path, c.path) << c.line;
        EXPECT_EQ(cmd.text, c.text) << c.line;
    }
}

TEST(ScriptParse, CommentsAndBlankLinesAreSkippedAndLinesNumbered) {
    // The five lines are a comment, a blank line, the wait, an indented comment and the tap.
    // Skipped lines still count, so the two commands report 3 and 5. The wait line ends in a
    // carriage return and a newline, and must parse all the same.
    const Result<std::vector<ScriptCommand>> r =
        parseScript("# start\n\nwait 1\r\n   # indented comment\ntap A/B\n");
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 2u);
    EXPECT_EQ((*r)[0].line, 3);
    EXPECT_EQ((*r)[1].line, 5);
}

// The README's listing of the commands is what people copy from, so it must parse as it stands.
TEST(ScriptParse, TheReadmeExampleParses) {
    // The macro is a string literal, so the compiler joins it with the file name.
    std::ifstream in(WF_SOURCE_DIR "/README.md");
    ASSERT_TRUE(in) << "no README.md";
    // The fenced block that lists the commands; other blocks may come before or after it.
    std::string line, current, block;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (line.starts_with("```")) {
            // Checked while inBlock is still true, that is at a closing fence, when current holds
            // the whole block. The test for an empty block makes the first listing with "wait-log
            // " win over later ones.
            if (inBlock && block.empty() && current.find("wait-log ") != std::string::npos)
                block = current;
            // Opening and closing fences are told apart only by taking turns, so a fence line of
            // either kind flips the state.
            inBlock = !inBlock;
            current.clear();
        } else if (inBlock) {
            current += line + "\n";
        }
    }
    // Stops here when no listing was found, since an empty script would tell nothing about the
    // README.
    ASSERT_NE(block.find("wait-log"), std::string::npos) << "the automation listing moved";
    const Result<std::vector<ScriptCommand>> r = parseScript(block);
    ASSERT_TRUE(r) << r.error() << "\n" << block;
    ASSERT_FALSE(r->empty());
    // Ties the README to its first command: the listing has to open with a wait of 0.5 seconds.
    EXPECT_EQ(r->front().kind, K::Wait);
    EXPECT_DOUBLE_EQ(r->front().seconds, 0.5);
}

TEST(ScriptParse, BadLinesAreReportedWithTheirNumber) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"wait 1\nwait soon", "line 2: wait needs a number of seconds"},
        {"wait -1", "line 1: wait needs a number of seconds"},
        {"wait-log", "line 1: wait-log needs the text"},
        {"wait-log \"open", "line 1: wait-log has an unterminated quote"},
        {"wait-log \"x\" later", "line 1: wait-log time-out is not a number"},
        {"tap", "line 1: tap needs an object path"},
        {"answer-gate", "line 1: answer-gate needs the path of the question's page"},
        {"type", "line 1: type needs an object path"},
        {"screenshot shot.jpg", "line 1: screenshot writes PNG files"},
        {"dump-scene", "line 1: dump-scene needs a file name"},
        {"quit now", "line 1: quit takes no arguments"},
        {"webview-back twice", "line 1: webview-back takes no arguments"},
        {"wait # soon", "line 1: wait needs a number of seconds"},
        {"\n\nfly away", "line 3: unknown command \"fly\""},
    };
    for (const auto& c : cases) {
        const Result<std::vector<ScriptCommand>> r = parseScript(c.script);
        EXPECT_FALSE(r) << c.script;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the expected words but may go on after them.
        EXPECT_EQ(r.error().rfind(c.error, 0), 0u) << c.script << " gave: " << r.error();
    }
}

TEST(ScenePath, NamesAndIndicesWalkDownFromTheRoot) {
    Engine engine(std::make_shared<ManualClock>(), 1);
    GameObject* menu = engine.createObject("Menu");
    engine.createObject("Item", menu);
    GameObject* second = engine.createObject("Item", menu);
    GameObject* label = engine.createObject("Label", second);
    GameObject* hidden = engine.createObject("Hidden", menu);
    hidden->setActive(false);

    // Indices count from 0, so "#1" is the second Item, the one that holds the label.
    EXPECT_EQ(findByPath(engine.root(), "Menu/#1/Label").valueOr(nullptr), label);
    // A name shared by several children means the first of them.
    EXPECT_EQ(findByPath(engine.root(), "Menu/Item").valueOr(nullptr), menu->child(0));
    // Inactive objects are found as well; whether one can be tapped is not decided by the path.
    EXPECT_EQ(findByPath(engine.root(), "Menu/Hidden").valueOr(nullptr), hidden);
    // The path is built from names alone, so it does not tell the two Items apart.
    EXPECT_EQ(pathOf(label), "Menu/Item/Label");

    const Result<GameObject*> missing = findByPath(engine.root(), "Menu/Items/Label");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "no child \"Items\" under \"Menu\" (children: \"Item\", \"Item\", \"Hidden\")");
    // With three children the last valid index is 2, so "#3" is just past the end.
    EXPECT_EQ(findByPath(engine.root(), "Menu/#3").error(), "no child #3 under \"Menu\" (it has 3)");
    EXPECT_EQ(findByPath(engine.root(), "Menu/#x").error(), "\"#x\" is not a child index");
    EXPECT_EQ(findByPath(engine.root(), "Menu/#1/Label/Deeper").error(),
              "no child \"Deeper\" under \"Menu/#1/Label\" (it has no children)");
}

TEST(MessageUrl, PathAndDecodedArguments) {
    // Shows several rules at once: the slash before the "?" is not part of the path, "%40" becomes
    // "@", "+" becomes a blank, an argument without "=" gets an empty value, and the part after
    // "#" is dropped, which leaves three arguments.
    const auto m =
        parseWebViewMessageUrl("wrenfold://send-reader-resource/?email=a%40b.org&name=Big+Cat&flag#top");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Path, "send-reader-resource");
    EXPECT_EQ(m->Args.at("email"), "a@b.org");
    EXPECT_EQ(m->Args.at("name"), "Big Cat");
    EXPECT_EQ(m->Args.at("flag"), "");
    EXPECT_EQ(m->Args.size(), 3u);

    const auto bare = parseWebViewMessageUrl("wrenfold://close-web-view");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->Path, "close-web-view");
    EXPECT_TRUE(bare->Args.empty());
    // A stray "%" is kept rather than swallowing what follows.
    EXPECT_EQ(parseWebViewMessageUrl("app://x?v=100%")->Args.at("v"), "100%");
    // Text without a scheme is no message at all, even if it matches a known path.
    EXPECT_FALSE(parseWebViewMessageUrl("close-web-view"));
}

}  // namespace
}  // namespace wf::test
