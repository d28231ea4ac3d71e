#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "engine/text.h"
#include "services/gate_purpose.h"
#include "settings_fixture.h"

namespace wf::test {
namespace {

// Nothing in these tests draws from the engine's random source but the gate, so an identically
// seeded source predicts every question: a fresh draw is told from a kept question even when the
// new one happens to be equal.
class AdultGateTest : public SettingsTest {
  protected:
    AdultGateTest() : predicted(SEED) {}

    std::pair<int, int> nextQuestion() {
        const int a = predicted.range(2, 9);
        const int b = predicted.range(2, 9);
        return {a * b, a};
    }
    void expectQuestion(std::pair<int, int> q) {
        EXPECT_EQ(panel->adultQn[0], q.first);
        EXPECT_EQ(panel->adultQn[1], q.second);
    }

    Random predicted;
};

TEST_F(AdultGateTest, KeypadEntriesPassOrDrawANewQuestion) {
    const struct {
        std::vector<std::string> keys;
        bool passes;
        std::string entryAfter;  // when it does not pass
    } cases[] = {
        {{"4", "OK"}, true, ""},
        {{"3", "OK"}, false, ""},
        {{"0", "4", "OK"}, true, ""},                                           // leading zero
        {{"0", "0", "0", "0", "0", "0", "0", "0", "4", "OK"}, true, ""},        // nine digits
        {{"1", "4", "OK"}, false, ""},                                          // two significant digits
        {{"2", "4", "OK"}, false, ""},                                          // the dividend
        {{"0", "0", "0", "0", "0", "0", "0", "0", "0", "4", "OK"}, false, ""},  // ten digits
        {{"9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "OK"}, false, ""},
        {{"OK"}, false, ""},  // nothing typed
        {{"1", "2", "C"}, false, "1"},
        {{"C"}, false, ""},
        {{"5", "C", "4", "OK"}, true, ""},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& k : c.keys)
            trace += k + " ";
        SCOPED_TRACE(trace);
        panel->Show();
        panel->showPanel(3);
        nextQuestion();
        nextQuestion();  // Show and showPanel(3) each draw one
        panel->adultQn = {24, 6};
        const bool submits = c.keys.back() == "OK";
        keys(c.keys);
        EXPECT_EQ(gate()->activeSelf(), !c.passes);
        EXPECT_EQ(page(3)->activeSelf(), c.passes);
        if (c.passes) {
            // The entry stays in the text after a correct answer.
            EXPECT_TRUE(panel->m_adultQnTxt->text.starts_with("24  \xC3\xB7  6  =  "))
                << panel->m_adultQnTxt->text;
            continue;
        }
        EXPECT_EQ(panel->adultEntry, c.entryAfter);
        if (submits)
            expectQuestion(nextQuestion());
        else
            expectQuestion({24, 6});
    }
}

TEST_F(AdultGateTest, TheTextShowsTheQuestionAndTheEntryWithDoubledBlanks) {
    panel->Show();
    panel->adultQn = {24, 6};
    panel->adultVerificationBtnPressed("");
    EXPECT_EQ(panel->m_adultQnTxt->text, "24  \xC3\xB7  6  =  ");
    panel->adultVerificationBtnPressed("4");
    EXPECT_EQ(panel->m_adultQnTxt->text, "24  \xC3\xB7  6  =  4");
}

TEST_F(AdultGateTest, LeadingZerosPassForTwelveByTwo) {
    panel->Show();
    panel->adultQn = {12, 2};
    keys({"0", "6", "OK"});
    EXPECT_FALSE(gate()->activeSelf());
    EXPECT_TRUE(page(3)->activeSelf());
}

TEST_F(AdultGateTest, QuestionsStayInsideTheirBoundsAndCoverEveryPair) {
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 2000; ++i) {
        panel->resetAdultVerificationQn();
        const int dividend = panel->adultQn[0];
        const int divisor = panel->adultQn[1];
        ASSERT_GE(divisor, 2);
        ASSERT_LE(divisor, 8);
        ASSERT_GE(dividend, 4);
        ASSERT_LE(dividend, 64);
        ASSERT_EQ(dividend % divisor, 0);
        ASSERT_GE(dividend / divisor, 2);
        ASSERT_LE(dividend / divisor, 8);
        EXPECT_EQ(panel->adultEntry, "");
        seen.emplace(divisor, dividend / divisor);
    }
    // Both factors take every value from 2 to 8.
    EXPECT_EQ(seen.size(), 49u);
}

TEST_F(AdultGateTest, APassedQuestionIsNotRemembered) {
    panel->Show();
    nextQuestion();
    panel->adultQn = {24, 6};
    keys({"4", "OK"});
    ASSERT_TRUE(page(3)->activeSelf());

    // Another tab, then the links again: the question is back, freshly drawn, with an empty entry.
    press("Settings/overlay/panel/tabs/display");
    press("Settings/overlay/panel/tabs/links");
    EXPECT_TRUE(gate()->activeSelf());
    EXPECT_FALSE(page(3)->activeSelf());
    EXPECT_EQ(panel->adultEntry, "");
    expectQuestion(nextQuestion());
    // Selecting the links page while it is already selected asks again too.
    press("Settings/overlay/panel/tabs/links");
    expectQuestion(nextQuestion());
}

// In front of a way out: the line under the title says what is guarded, and a right answer lets
// exactly one exit through however often OK is pressed while the panel pops out.
TEST_F(AdultGateTest, APassedAnswerLetsOneExitThroughAndTheLineSaysWhatItGuards) {
    int passed = 0;
    int declined = 0;
    panel->askGrownUp(
        GATE_FOR_WEB_PAGE, [&] { ++passed; }, [&] { ++declined; });
    frames(1);
    EXPECT_EQ(panel->m_adultPurposeTxt->text, "to open a web page");
    panel->adultQn = {24, 6};
    keys({"4", "OK", "OK", "4", "OK", "OK"});
    runUntilClosed();
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(declined, 0);

    // The links page's own question guards the page in front of it and says nothing more.
    panel->Show();
    panel->showPanel(3);
    EXPECT_EQ(panel->m_adultPurposeTxt->text, "");
    EXPECT_TRUE(gate()->activeSelf());
}

TEST_F(AdultGateTest, WithEveryExitGatedThreeWrongAnswersInARowRestTheKeypad) {
    for (const bool gated : {true, false}) {
        SCOPED_TRACE(gated ? "gateEveryExit on" : "gateEveryExit off");
        // Read when the answer is judged, so the change counts at once.
        config.gateEveryExit = gated;
        int passed = 0;
        const auto ask = [&] {
            panel->askGrownUp(
                GATE_FOR_REMOVING, [&] { ++passed; }, nullptr);
            frames(1);
        };
        const auto answer = [&](const char* digit) {
            panel->adultQn = {24, 6};
            keys({digit, "OK"});
        };
        ask();
        // A right answer ends a run of wrong ones.
        answer("3"), answer("3"), answer("4");
        runUntilClosed();
        ASSERT_EQ(passed, 1);
        ask();
        answer("3"), answer("3"), answer("3");
        if (!gated) {
            answer("4");
            runUntilClosed();
            EXPECT_EQ(passed, 2);
            continue;
        }
        EXPECT_EQ(panel->m_adultQnTxt->text, UISettingsPanel::REST_LINE);
        answer("4");
        frames(20);
        EXPECT_EQ(passed, 1);
        EXPECT_TRUE(gate()->activeSelf());
        // Closing and asking again does not end the rest.
        press("Settings/overlay/panel/close");
        runUntilClosed();
        ask();
        EXPECT_EQ(panel->m_adultQnTxt->text, UISettingsPanel::REST_LINE);
        frames(static_cast<int>(UISettingsPanel::REST_SECONDS / 0.05f) - 60);
        answer("4");
        EXPECT_EQ(passed, 1);
        EXPECT_TRUE(gate()->activeSelf());
        frames(60);
        EXPECT_NE(panel->m_adultQnTxt->text, UISettingsPanel::REST_LINE);
        answer("4");
        runUntilClosed();
        EXPECT_EQ(passed, 2);
    }
}

}  // namespace
}  // namespace wf::test
