#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace wf {
namespace {

using ::testing::ElementsAre;

const Color kBase{0.1f, 0.2f, 0.3f, 1};
const Color kRed = Color::rgb(255, 0, 0);
const Color kGreenHalf = Color::rgb(0, 0x80, 0, 0x80);

struct RichCase {
    const char* name;
    const char* input;
    std::vector<TextRun> runs;
};

class RichTextTest : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextTest, SplitsIntoColouredRuns) {
    EXPECT_EQ(parseRichText(GetParam().input, kBase), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTest,
    ::testing::Values(
        RichCase{"Plain", "sat on a mat", {{"sat on a mat", kBase}}},
        RichCase{"Span", "the <color=#FF0000>c</color>at", {{"the ", kBase}, {"c", kRed}, {"at", kBase}}},
        RichCase{"LowerCaseHexAndAlpha", "<color=#00800080>sh</color>", {{"sh", kGreenHalf}}},
        RichCase{"Nested",
                 "<color=#FF0000>a<color=#00800080>b</color>c</color>d",
                 {{"a", kRed}, {"b", kGreenHalf}, {"c", kRed}, {"d", kBase}}},
        RichCase{"UnclosedSpanRunsToTheEnd", "x<color=#ff0000>yz", {{"x", kBase}, {"yz", kRed}}},
        RichCase{"StrayCloseIsLiteral", "a</color>b", {{"a</color>b", kBase}}},
        RichCase{"BadHexIsLiteral", "<color=#GG0000>a", {{"<color=#GG0000>a", kBase}}},
        RichCase{"WrongLengthIsLiteral", "<color=#F00>a", {{"<color=#F00>a", kBase}}},
        RichCase{"EmptySpanLeavesNoRun", "a<color=#FF0000></color>b", {{"ab", kBase}}},
        RichCase{"Utf8Untouched", "<color=#FF0000>ü</color>", {{"ü", kRed}}}, RichCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichText, StripKeepsOnlyTheText) {
    EXPECT_EQ(stripRichText("the <color=#FF0000>c</color>at"), "the cat");
}

class InputFieldTest : public ::testing::Test {
  protected:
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
    field->setText("Zoë!");
    EXPECT_EQ(field->text(), "Zoë");
    field->deleteBackward();
    EXPECT_EQ(field->text(), "Zo");
    field->appendText("\nx");
    EXPECT_EQ(field->text(), "Zox") << "a single-line field drops new lines";
}

TEST_F(InputFieldTest, QueuedTextArrivesAtTheInputStep) {
    engine.queueText(obj, "hello");
    EXPECT_TRUE(changes.empty());
    engine.tick(0.1);
    EXPECT_THAT(changes, ElementsAre("hello"));
}

}  // namespace
}  // namespace wf
