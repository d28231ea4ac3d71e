#include "engine/input/focus_neighbour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input/button_focus.h"

namespace wf::test {
namespace {

using D = FocusDirection;

// The home screen's shape on the 1920 x 1080 canvas: a column of menu buttons on the left, two tabs
// along the top, and a two-row grid of covers in a sideways scroll view that shows three columns
// of eight.
class FocusNeighbourTest : public ::testing::Test {
  protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock, 1};
    ButtonFocus focus{engine};
    GameObject* viewport = nullptr;
    GameObject* content = nullptr;

    void SetUp() override {
        for (int i = 0; i < 3; ++i)
            button("menu" + std::to_string(i), {100, 100}, {-860, 300.f - 250 * i});
        button("tab0", {200, 80}, {-300, 480});
        button("tab1", {200, 80}, {100, 480});
        viewport = engine.createObject("grid");
        viewport->rect().centreIn({1500, 800}, {150, -60});
        viewport->addComponent<Image>();
        viewport->addComponent<RectMask>();
        content = engine.createObject("content", viewport);
        content->rect().anchorMin = content->rect().anchorMax = content->rect().pivot = {0, 1};
        content->rect().size = {8 * 500, 800};
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 8; ++column) {
                GameObject* cell =
                    button("cell" + std::to_string(row) + std::to_string(column), {400, 350}, {}, content);
                cell->rect().anchorMin = cell->rect().anchorMax = {0, 1};
                cell->rect().anchoredPosition = {250.f + 500 * column, -200.f - 400 * row};
            }
        auto* scroll = viewport->addComponent<ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
        frame();
    }

    void frame() {
        clock->advance(1.0 / 60);
        engine.tick(1.0 / 60);
    }

    GameObject* button(const std::string& name, Vec2 size, Vec2 offset, GameObject* parent = nullptr) {
        GameObject* obj = engine.createObject(name, parent);
        obj->rect().centreIn(size, offset);
        obj->addComponent<Image>();
        obj->addComponent<Button>()->onClick = [](GameObject*) {};
        return obj;
    }

    GameObject* named(const std::string& name) {
        for (GameObject* parent : {engine.root(), content})
            for (int i = 0; i < parent->childCount(); ++i)
                if (parent->child(i)->name() == name)
                    return parent->child(i);
        return nullptr;
    }

    std::string from(const std::string& start, D direction) {
        focus.setFocused(named(start));
        focus.moveToward(direction);
        return focus.focused() ? focus.focused()->name() : "(none)";
    }
};

TEST_F(FocusNeighbourTest, EachArrowStepsToTheNearestControlThatWay) {
    const struct {
        const char* start;
        D direction;
        const char* expected;
    } cases[] = {
        {"cell00", D::Right, "cell01"},
        {"cell01", D::Left, "cell00"},
        {"cell00", D::Down, "cell10"},
        {"cell11", D::Up, "cell01"},
        {"cell01", D::Up, "tab1"},
        {"cell00", D::Up, "tab0"},
        {"tab0", D::Down, "cell00"},
        {"tab0", D::Right, "tab1"},
        {"cell00", D::Left, "menu1"},
        {"cell10", D::Left, "menu2"},
        {"menu0", D::Down, "menu1"},
        {"menu1", D::Right, "cell00"},
        // Nothing lies that way: the focus stays.
        {"menu0", D::Left, "menu0"},
        {"tab1", D::Up, "tab1"},
        {"cell10", D::Down, "cell10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(from(c.start, c.direction), c.expected) << c.start << " " << static_cast<int>(c.direction);
}

TEST_F(FocusNeighbourTest, ACoverPastTheEdgeIsReachedAndScrolledIntoView) {
    // A strip over the view's left edge, as the home screen's left menu arrow lies over the grid's.
    GameObject* strip = engine.createObject("strip");
    strip->rect().centreIn({60, 1080}, {-570, 0});
    strip->addComponent<Image>();
    const float contentStart = content->canvasRect().x;
    // Three columns show; the fourth lies past the viewport's right edge.
    EXPECT_GT(named("cell03")->canvasRect().center().x, viewport->canvasRect().xMax());
    EXPECT_EQ(from("cell02", D::Right), "cell03");
    const Rect shown = named("cell03")->canvasRect();
    const Rect view = viewport->canvasRect();
    EXPECT_LE(shown.xMax(), view.xMax() + 0.01f);
    EXPECT_GE(shown.x, view.x - 0.01f);
    EXPECT_LT(content->canvasRect().x, contentStart);
    // To the last cover and back to the first: the grid scrolls back only as far as it has to.
    for (int i = 0; i < 10; ++i)
        focus.moveToward(D::Right);
    EXPECT_EQ(focus.focused(), named("cell07"));
    for (int i = 0; i < 10; ++i)
        focus.moveToward(D::Left);
    EXPECT_EQ(focus.focused(), named("menu1"));
    // The least move that shows the first cover again: its edge at the viewport's, not the content's.
    EXPECT_NEAR(named("cell00")->canvasRect().x, view.x, 0.01f);
}

TEST_F(FocusNeighbourTest, AnOverlayKeepsTheArrowsOnItsOwnButtonsAndNoFocusStartsAtTheFirst) {
    GameObject* overlay = engine.createObject("overlay");
    overlay->rect().stretchToParent();
    overlay->addComponent<Image>();
    GameObject* yes = button("yes", {200, 100}, {-150, -300}, overlay);
    GameObject* no = button("no", {200, 100}, {150, -300}, overlay);
    focus.clear();
    focus.moveToward(D::Right);
    EXPECT_EQ(focus.focused(), yes);
    focus.moveToward(D::Right);
    EXPECT_EQ(focus.focused(), no);
    // The covers beyond the screen stay out of reach behind it, as the ones on it do.
    focus.moveToward(D::Right);
    EXPECT_EQ(focus.focused(), no);
    focus.moveToward(D::Up);
    EXPECT_EQ(focus.focused(), no);
}

}  // namespace
}  // namespace wf::test
