/*
 * Checks how coloured text is parsed and how an editable text field behaves. The parsing tests are
 * table driven: each row pairs an input with the exact runs it must yield, with text outside a
 * span taking the base colour. The field tests share a fixture that wires an InputField to a label
 * and records each reported text, so a test can compare the field, the label and the reports.
 * Edits go straight to the field except in the last test, which goes through the engine's queue
 * and so needs a tick.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace wf {
namespace {

using ::testing::ElementsAre;

// Differs from both span colours, so a run that falls back to the base colour cannot pass for a
// coloured one.
const Color BASE{0.1f, 0.2f, 0.3f, 1};
const Color RED = Color::rgb(255, 0, 0);
const Color GREEN_HALF = Color::rgb(0, 0x80, 0, 0x80);

// The name becomes the suffix of the generated test's name, so it must be unique and made of
// letters and digits. The runs are compared whole: text, colour and order.
struct RichCase {
    const char* name;
    const char* input;
    std::vector<TextRun> runs;
};

class RichTextTest : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextTest, SplitsIntoColouredRuns) {
    EXPECT_EQ(parseRichText(GetParam().input, BASE), GetParam().runs);
}

// In Nested, closing the inner span returns to the outer red, so "c" is red again and only "d" has
// the base colour. In EmptySpanLeavesNoRun, "a" and "b" must come back as the single run "ab", not
// as two runs of one colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTest,
    ::testing::Values(
        RichCase{"Plain", "sat on a mat", {{"sat on a mat", BASE}}},
        RichCase{"Span", "the <color=#FF0000>c</color>at", {{"the ", BASE}, {"c", RED}, {"at", BASE}}},
        RichCase{"LowerCaseHexAndAlpha", "<color=#00800080>sh</color>", {{"sh", GREEN_HALF}}},
        RichCase{"Nested",
                 "<color=#FF0000>a<color=#00800080>b</color>c</color>d",
                 {{"a", RED}, {"b", GREEN_HALF}, {"c", RED}, {"d", BASE}}},
        RichCase{"UnclosedSpanRunsToTheEnd", "x<color=#ff0000>yz", {{"x", BASE}, {"yz", RED}}},
        RichCase{"StrayCloseIsLiteral", "a</color>b", {{"a</color>b", BASE}}},
        RichCase{"BadHexIsLiteral", "<color=#GG0000>a", {{"<color=#GG0000>a", BASE}}},
        RichCase{"WrongLengthIsLiteral", "<color=#F00>a", {{"<color=#F00>a", BASE}}},
        RichCase{"EmptySpanLeavesNoRun", "a<color=#FF0000></color>b", {{"ab", BASE}}},
        RichCase{"Utf8Untouched", "<color=#FF0000>ü</color>", {{"ü", RED}}}, RichCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichText, StripKeepsOnlyTheText) {
    EXPECT_EQ(stripRichText("the <color=#FF0000>c</color>at"), "the cat");
}

class InputFieldTest : public ::testing::Test {
  protected:
    // Members are initialised in the order declared, so the engine must come before the object,
    // and the object before its components.
    Engine engine{std::make_shared<ManualClock>(), 1};
    GameObject* obj = engine.createObject("email");
    InputField* field = obj->addComponent<InputField>();
    Text* label = obj->createChild("label")->addComponent<Text>();
    std::vector<std::string> changes;

    void SetUp() override {
        field->textComponent = label;
        field->onValueChanged = [&](const std::string& t) { changes.push_back(t); };
    }
};

// Four edits give three reports, because setting the same text again is silent.
TEST_F(InputFieldTest, ReportsOnlyRealChangesAndKeepsTheLabelInStep) {
    field->setText("a@b");
    field->setText("a@b");
    field->appendText("c");
    field->deleteBackward();
    EXPECT_THAT(changes, ElementsAre("a@b", "a@bc", "a@b"));
    EXPECT_EQ(label->text, "a@b");
}

TEST_F(InputFieldTest, EditingWorksOnWholeCodePoints) {
    field->characterLimit = 3;
    // Four code points in five bytes. The limit of 3 counts code points, so "Zoë" stays although
    // it takes four bytes.
    field->setText("Zoë!");
    EXPECT_EQ(field->text(), "Zoë");
    field->deleteBackward();
    EXPECT_EQ(field->text(), "Zo");
    // Two of the three places are taken, so "x" fits only because the dropped break uses up none.
    field->appendText("\nx");
    EXPECT_EQ(field->text(), "Zox") << "a single-line field drops new lines";
}

TEST_F(InputFieldTest, TheCaretMovesByCodePointsAndEditsWhereItStands) {
    // Each step is one edit, then the text and the caret (as the count of code points before it).
    enum Op { Left, Right, Start, End, Insert, Back, Forward };
    // The rows form one continuous session: each starts from the text and caret the row before
    // left, so a row added or removed changes what later rows must expect. For example, after two
    // Lefts the caret stands behind "Z", and inserting "é" gives "Zéoë" with the caret at 2.
    const struct {
        Op op;
        std::string arg;
        std::string text;
        int caretCodePoints;
    } steps[] = {
        {Insert, "Zoë", "Zoë", 3}, {Left, "", "Zoë", 2},  {Left, "", "Zoë", 1},    {Insert, "é", "Zéoë", 2},
        {Right, "", "Zéoë", 3},    {Back, "", "Zéë", 2},  {Forward, "", "Zé", 2},  {Forward, "", "Zé", 2},
        {Start, "", "Zé", 0},      {Back, "", "Zé", 0},   {Left, "", "Zé", 0},     {Insert, "A\n", "AZé", 1},
        {End, "", "AZé", 3},       {Right, "", "AZé", 3}, {Forward, "", "AZé", 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.op) + " " + step.arg);
        switch (step.op) {
            case Left:
                field->moveCaret(-1);
                break;
            case Right:
                field->moveCaret(1);
                break;
            case Start:
                field->moveCaretToStart();
                break;
            case End:
                field->moveCaretToEnd();
                break;
            case Insert:
                field->insertText(step.arg);
                break;
            case Back:
                field->deleteBackward();
                break;
            case Forward:
                field->deleteForward();
                break;
        }
        EXPECT_EQ(field->text(), step.text);
        // The caret is a byte offset, so it can cut the UTF-8 string directly.
        const std::string before = field->text().substr(0, field->caret());
        // Counts the bytes that do not continue a code point (those not of the form 10xxxxxx):
        // "Zé" is three bytes and counts as 2.
        EXPECT_EQ(static_cast<int>(
                      std::count_if(before.begin(), before.end(),
                                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; })),
                  step.caretCodePoints);
        EXPECT_EQ(label->text, field->text());
    }
}

TEST_F(InputFieldTest, InsertingAtTheCaretKeepsTheLimitAndMultiLineKeepsBreaks) {
    field->characterLimit = 5;
    field->setText("abcd");
    field->setCaret(1);
    // Four of five places are taken, so only "X" goes in, and the caret moves from 1 to 2, behind
    // it.
    field->insertText("XYZ");
    EXPECT_EQ(field->text(), "aXbcd") << "only what fits goes in, at the caret";
    EXPECT_EQ(field->caret(), 2u);
    field->insertText("Q");
    EXPECT_EQ(field->text(), "aXbcd");
    // A caret set inside a code point falls back to its start.
    field->characterLimit = 0;
    // The limit of 0 set above means no limit, otherwise this text would be refused.
    field->setText("ë");
    field->setCaret(1);
    EXPECT_EQ(field->caret(), 0u);
    field->multiLine = true;
    // The caret is still at 0, so without this the new text would land before "ë".
    field->moveCaretToEnd();
    field->insertText("\nx");
    EXPECT_EQ(field->text(), "ë\nx");
}

TEST_F(InputFieldTest, QueuedTextArrivesAtTheInputStep) {
    // Queuing alone leaves the field untouched; the tick delivers the text.
    engine.queueText(obj, "hello");
    EXPECT_TRUE(changes.empty());
    engine.tick(0.1);
    EXPECT_THAT(changes, ElementsAre("hello"));
}

}  // namespace
}  // namespace wf
