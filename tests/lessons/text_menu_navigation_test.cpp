// Moving through the text menu: opening and closing levels by entry, tab and back, with the title,
// the back control, the tabs and the entries on show after each step.

#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/scroll_rect.h"
#include "engine/text.h"
#include "text_menu_fixture.h"

namespace wf::lessontest {
namespace {

const std::vector<std::string> LEVEL_TABS{"Level 1", "Level 2", "Level 3"};
const std::vector<std::string> LEVEL1_GROUPS{"Readers 1-9", "Readers 10-18", "Readers 19-26"};
const std::vector<std::string> LEVEL1_ENTRIES{"Readers 1-9", "Readers 10-18", "Readers 19-26", "FlashCards"};
const std::vector<std::string> ROOT_ENTRIES{"Level 1", "Level 2", "Level 3", "Songs"};

class TextMenuNavigationTest : public TextMenuTest {
  protected:
    void SetUp() override {
        build();
        settle();
    }
    void tab(int i) {
        menu->horizontalTabs->onBtnClick(find("TextMenu/tabs")->child(i));
        settle();
    }
};

TEST_F(TextMenuNavigationTest, EntriesTabsAndBackKeepTitleBackControlAndTabsInStep) {
    enum class Act { Start, Click, Tab, Back };
    struct Step {
        Act act;
        std::vector<std::string> node;  // Click: names below the root; Tab: {index}
        std::string title;
        bool back;
        std::vector<std::string> tabs;
        std::vector<std::string> shown;  // the entries on show, or only the first of them
        size_t shownCount;
        bool page;
    };
    const std::vector<std::string> none;
    const Step steps[] = {
        {Act::Start, {}, "Wrenfold > Level 1", false, LEVEL_TABS, LEVEL1_ENTRIES, 4, false},
        {Act::Click,
         {"Level 1", "Readers 1-9"},
         "Wrenfold > Level 1 > Readers 1-9",
         true,
         LEVEL1_GROUPS,
         {"Sam’s Cat"},
         9,
         false},
        {Act::Tab,
         {"1"},
         "Wrenfold > Level 1 > Readers 10-18",
         true,
         LEVEL1_GROUPS,
         {"Fish and Chips"},
         9,
         false},
        {Act::Back, {}, "Wrenfold > Level 1", false, LEVEL_TABS, LEVEL1_ENTRIES, 4, false},
        // A page keeps the level on show and names the leaf in the title.
        {Act::Click,
         {"Level 1", "FlashCards"},
         "Wrenfold > Level 1 > FlashCards",
         true,
         LEVEL_TABS,
         LEVEL1_ENTRIES,
         4,
         true},
        // Closing the page keeps the title and shows back, since Level 1 has a parent.
        {Act::Back, {}, "Wrenfold > Level 1 > FlashCards", true, LEVEL_TABS, LEVEL1_ENTRIES, 4, false},
        {Act::Back, {}, "Wrenfold", false, none, ROOT_ENTRIES, 4, false},
        // At the root with no page open, back does nothing.
        {Act::Back, {}, "Wrenfold", false, none, ROOT_ENTRIES, 4, false},
        {Act::Click,
         {"Level 3"},
         "Wrenfold > Level 3",
         false,
         LEVEL_TABS,
         {"Readers", "FlashCards"},
         2,
         false},
        // "Readers" is Level 3's only branch: one tab is no row.
        {Act::Click,
         {"Level 3", "Readers"},
         "Wrenfold > Level 3 > Readers",
         true,
         none,
         {"Reader 1"},
         25,
         false},
        {Act::Back, {}, "Wrenfold > Level 3", false, LEVEL_TABS, {"Readers", "FlashCards"}, 2, false},
        {Act::Tab,
         {"1"},
         "Wrenfold > Level 2",
         false,
         LEVEL_TABS,
         {"Readers 1-9", "Readers 10-18", "Readers 19-25", "FlashCards"},
         4,
         false},
        {Act::Click,
         {"Level 2", "Readers 19-25"},
         "Wrenfold > Level 2 > Readers 19-25",
         true,
         {"Readers 1-9", "Readers 10-18", "Readers 19-25"},
         {"The Lost Crown"},
         7,
         false},
        {Act::Back, {}, "Wrenfold > Level 2", false, LEVEL_TABS, {"Readers 1-9"}, 4, false},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++) + ": " + s.title);
        switch (s.act) {
            case Act::Start:
                break;
            case Act::Click:
                click(node(s.node));
                settle();
                break;
            case Act::Tab:
                tab(std::stoi(s.node.front()));
                break;
            case Act::Back:
                menu->onBackBtnPressed();
                settle();
                break;
        }
        EXPECT_EQ(title(), s.title);
        EXPECT_EQ(backShown(), s.back);
        EXPECT_EQ(homeShown(), !s.back) << "home where back is hidden";
        EXPECT_EQ(tabLabels(), s.tabs);
        const std::vector<std::string> shown = shownEntries();
        EXPECT_EQ(shown.size(), s.shownCount);
        if (s.shown.size() == s.shownCount) {
            EXPECT_EQ(shown, s.shown);
        } else if (!shown.empty()) {
            EXPECT_EQ(shown.front(), s.shown.front());
        }
        EXPECT_EQ(menu->webViewShowing, s.page);
        if (view()) {
            EXPECT_EQ(view()->visible, s.page);
        }
    }
}

TEST_F(TextMenuNavigationTest, ClosingALevelDestroysItsEntriesAndTheirsAtOnce) {
    MenuItem* level1 = node({"Level 1"});
    MenuItem* group = node({"Level 1", "Readers 1-9"});
    click(group);
    ASSERT_TRUE(group->subItems.front()->uiMenuEntry);
    ASSERT_EQ(level1->container->childCount(), 1 + 4);
    UIMenuEntry* level1Entry = level1->uiMenuEntry.get();
    // Opened at start, not by a click: its icon says open all the same.
    EXPECT_EQ(level1Entry->iconState->texture, level1Entry->iconMaximize);

    menu->collapseMenu(level1);
    EXPECT_EQ(level1Entry->iconState->texture, level1Entry->iconMinimize);
    // Detached before the frame ends: counts drop and every entry below reads as gone.
    EXPECT_EQ(level1->container->childCount(), 1);
    for (const auto& child : level1->subItems)
        EXPECT_FALSE(child->uiMenuEntry) << child->name;
    EXPECT_FALSE(group->subItems.front()->uiMenuEntry);
    EXPECT_EQ(menu->currentMenu, menu->rootMenuItem.get());
    EXPECT_EQ(title(), "Wrenfold");
    settle();
    EXPECT_EQ(shownEntries(), ROOT_ENTRIES);

    // Opened again, the level gets fresh entries.
    click(level1);
    settle();
    EXPECT_EQ(shownEntries(), LEVEL1_ENTRIES);
    EXPECT_EQ(level1->container->childCount(), 1 + 4);
}

TEST_F(TextMenuNavigationTest, TwoQuickClicksOnAClosedBranchOpenItThenCloseIt) {
    MenuItem* group = node({"Level 1", "Readers 1-9"});
    UIMenuEntry* entry = group->uiMenuEntry.get();
    menu->onMenuEntryClick(entry);
    frames(2);
    menu->onMenuEntryClick(entry);
    // Nothing happens before the first press's 0.2 s are up.
    frames(9);
    EXPECT_EQ(title(), "Wrenfold > Level 1");
    frames(2);
    EXPECT_EQ(title(), "Wrenfold > Level 1 > Readers 1-9");
    EXPECT_EQ(group->container->childCount(), 1 + 9);
    frames(2);
    EXPECT_EQ(title(), "Wrenfold > Level 1");
    EXPECT_EQ(group->container->childCount(), 1);
    EXPECT_EQ(entry->iconState->texture, entry->iconMinimize);
    settle();
    EXPECT_EQ(shownEntries(), LEVEL1_ENTRIES);
    // The level on show is Level 1 again, and so are the tabs and the back control.
    EXPECT_EQ(tabLabels(), LEVEL_TABS);
    EXPECT_FALSE(backShown());
}

TEST_F(TextMenuNavigationTest, HighlightAdvancesOnEveryLevelChangeAndNotOnTheCurrentTab) {
    auto highlight = [&](int i) { return find("TextMenu/tabs")->child(i)->getComponent<Image>()->color; };
    const int first = UIHorizontalTabs::colorIdx;
    const auto& c = UIHorizontalTabs::btnColors;
    EXPECT_EQ(c[0], (Color{255 / 256.f, 255 / 256.f, 0, 1}));
    EXPECT_EQ(highlight(0), c[(first + 2) % 3]);  // drawn at start
    EXPECT_EQ(highlight(1), UIHorizontalTabs::UNSELECTED_COLOR);
    tab(1);
    EXPECT_EQ(highlight(1), c[first % 3]);
    EXPECT_EQ(highlight(0), UIHorizontalTabs::UNSELECTED_COLOR);
    tab(2);
    EXPECT_EQ(highlight(2), c[(first + 1) % 3]);

    // The current tab only bounces: nothing is rebuilt and the colour stays.
    GameObject* current = find("TextMenu/tabs")->child(2);
    log->clear();
    menu->horizontalTabs->onBtnClick(current);
    frames(3);
    EXPECT_GT(std::abs(current->localScale().x - 1.f), 0.01f);
    settle();
    EXPECT_NEAR(current->localScale().x, 1.f, 1e-5f);
    EXPECT_EQ(UIHorizontalTabs::colorIdx, (first + 2) % 3);
    EXPECT_FALSE(log->contains("showSiblingsOf("));
    EXPECT_EQ(title(), "Wrenfold > Level 3");
}

TEST_F(TextMenuNavigationTest, OpeningALevelScrollsTheListToItsTop) {
    tab(2);
    click(node({"Level 3", "Readers"}));
    settle();
    auto* scroll = find("TextMenu/list")->getComponent<ScrollRect>();
    scroll->setVerticalNormalizedPosition(0);
    ASSERT_LT(scroll->normalizedPosition().y, 0.5f);  // 25 entries are taller than the list
    menu->onBackBtnPressed();
    settle();
    click(node({"Level 3", "Readers"}));
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.f);
}

// The title shows a book's whole path on one line: a long one ends in "…" short of the header's
// controls instead of running under them (the renderer cuts it at its rectangle).
TEST_F(TextMenuNavigationTest, ALongTitleIsCutShortOfTheHeadersControls) {
    tab(1);
    click(node({"Level 2", "Readers 19-25"}));
    settle();
    click(node({"Level 2", "Readers 19-25", "Goodnight, Little Star."}));
    ASSERT_EQ(title(), "Wrenfold > Level 2 > Readers 19-25 > Goodnight, Little Star.");
    const Text* text = menu->m_titleText.get();
    EXPECT_TRUE(text->ellipsis);
    EXPECT_FALSE(text->wrap);
    const Rect titleRect = text->gameObject()->canvasRect();
    for (const char* control : {"TextMenu/header/download", "TextMenu/header/back", "TextMenu/header/home"}) {
        SCOPED_TRACE(control);
        const Rect c = find(control)->canvasRect();
        EXPECT_TRUE(titleRect.xMax() <= c.x || titleRect.x >= c.xMax())
            << "title " << titleRect.x << ".." << titleRect.xMax() << ", control " << c.x << ".." << c.xMax();
    }
}

// A tree of another shape than the built-in one: a leaf before the branches, and a name with
// an escaped "/".
class TextMenuOwnTreeTest : public TextMenuTest {
  protected:
    void SetUp() override {
        customPaths = {"Unit/Intro/index.html", "Unit/Part A/P1/index.html", "Unit/Part B/P2/index.html",
                       "Unit/A-2FB/P3/index.html", "Other/index.html"};
        build();
        settle();
    }
};

TEST_F(TextMenuOwnTreeTest, TabsNameTheBranchesAndATabOpensTheBranchItNames) {
    EXPECT_EQ(title(), "Wrenfold > Unit");
    click(node({"Unit", "Part A"}));
    settle();
    EXPECT_EQ(tabLabels(), (std::vector<std::string>{"Part A", "Part B", "A-2FB"}));
    // The second tab stands for "Part B" although "Part A" is the unit's second child.
    menu->horizontalTabs->onBtnClick(find("TextMenu/tabs")->child(1));
    settle();
    EXPECT_EQ(title(), "Wrenfold > Unit > Part B");
    EXPECT_EQ(shownEntries(), (std::vector<std::string>{"P2"}));
    menu->horizontalTabs->onBtnClick(find("TextMenu/tabs")->child(2));
    settle();
    // The escaped name stays escaped in the title and the tabs, and reads "A/B" in its entry.
    EXPECT_EQ(title(), "Wrenfold > Unit > A-2FB");
    EXPECT_EQ(tabLabels().back(), "A-2FB");
    menu->onBackBtnPressed();
    settle();
    EXPECT_EQ(node({"Unit", "A-2FB"})->uiMenuEntry->txtLabel->text, "A/B");
}

}  // namespace
}  // namespace wf::lessontest
