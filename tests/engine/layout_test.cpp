/*
 * Checks how layout groups place and size their children, and how anchors, pivot, rotation and
 * scale turn into canvas rectangles. Groups are laid out during an engine tick, or at once by
 * rebuildLayoutNow(). The outermost groups hang from the canvas's upper-left corner, so expected
 * positions are measured from the top and converted with y = 1080 - top - height, as y grows
 * upwards. The last two tests use no group, and there changes take effect without a tick.
 */
#include <gtest/gtest.h>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/layout.h"

namespace wf {
namespace {

// Compares field by field, so that a failure names the one that is off; the tolerance absorbs
// float rounding.
void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-3) << "y";
    EXPECT_NEAR(got.width, want.width, 1e-3) << "width";
    EXPECT_NEAR(got.height, want.height, 1e-3) << "height";
}

class LayoutTest : public ::testing::Test {
  protected:
    Engine engine{std::make_shared<ManualClock>(), 1};

    // A container whose upper-left corner sits at the canvas's upper-left corner (0, 1080).
    GameObject* topLeftContainer(const char* name, Vec2 size) {
        GameObject* c = engine.createObject(name);
        RectTransform& r = c->rect();
        r.anchorMin = r.anchorMax = r.pivot = {0, 1};
        r.size = size;
        return c;
    }
    GameObject* child(GameObject* parent, Vec2 size) {
        // The count is taken before the new child joins, so the first one is item0.
        GameObject* c = parent->createChild("item" + std::to_string(parent->childCount()));
        c->rect().size = size;
        return c;
    }
};

TEST_F(LayoutTest, TwoRowGridFillsColumnsTopToBottom) {
    GameObject* grid = topLeftContainer("grid", {100, 100});
    auto* layout = grid->addComponent<GridLayout>();
    // Without fillRows this is the number of rows, and the cells run down each column first.
    layout->constraintCount = 2;
    layout->cellSize = {400, 500};
    layout->spacing = {20, 10};
    layout->padding = {5, 0, 7, 0};
    layout->fitToContents = true;
    for (int i = 0; i < 5; ++i)
        child(grid, {1, 1});
    engine.tick(0.016);

    // Column = i / 2, row = i % 2; a cell's upper-left corner is padding + index * (cell + spacing).
    const struct {
        int index;
        float left, top;
    } cells[] = {{0, 5, 7}, {1, 5, 517}, {2, 425, 7}, {3, 425, 517}, {4, 845, 7}};
    // Child 3 is in column 1, row 1: left is 5 + 420 = 425 and top is 7 + 510 = 517. The cell size
    // replaces the children's own 1 x 1.
    for (const auto& c : cells) {
        SCOPED_TRACE(c.index);
        expectRect(grid->child(c.index)->canvasRect(), {c.left, 1080 - c.top - 500, 400, 500});
    }
    // Five children in two rows need three columns, with gaps only between cells, which gives 1245
    // x 1017.
    EXPECT_EQ(grid->rect().size, (Vec2{5 + 3 * 400 + 2 * 20, 7 + 2 * 500 + 10}));
}

TEST_F(LayoutTest, AGridFillingRowsTakesAsManyColumnsAsFitItsWidth) {
    struct Row {
        float width;
        int columns;
    };
    // n columns fit from a width of 220 n on: 10 + 10 of padding, n cells of 200, n - 1 gaps of 20.
    for (const Row& row : {Row{1000, 4}, Row{880, 4}, Row{879, 3}, Row{660, 3}, Row{659, 2}, Row{100, 1}}) {
        SCOPED_TRACE(row.width);
        GameObject* grid = topLeftContainer("grid", {row.width, 0});
        auto* layout = grid->addComponent<GridLayout>();
        layout->fillRows = true;
        // A count of 0 leaves the number of columns to the width. At 880 four fit exactly (20 +
        // 800 + 60) and at 879 only three; a width of 100 is too narrow for a cell but still gets
        // one column.
        layout->constraintCount = 0;
        layout->cellSize = {200, 100};
        layout->spacing = {20, 30};
        layout->padding = {10, 10, 5, 5};
        layout->fitToContents = true;
        for (int i = 0; i < 9; ++i)
            child(grid, {1, 1});
        rebuildLayoutNow(grid);
        // Rounds up: 9 children in 4 columns need (9 + 3) / 4 = 3 rows, so the height is 10 + 300
        // + 60 = 370.
        const int rows = (9 + row.columns - 1) / row.columns;
        EXPECT_EQ(grid->rect().size.y, 5 + 5 + rows * 100 + (rows - 1) * 30);
        // Child i: column i % columns, row i / columns.
        for (int i : {0, row.columns - 1, row.columns, 8}) {
            const float left = 10 + static_cast<float>(i % row.columns) * 220;
            const float top = 5 + static_cast<float>(i / row.columns) * 130;
            expectRect(grid->child(i)->canvasRect(), {left, 1080 - top - 100, 200, 100});
        }
        engine.destroy(grid);
        engine.tick(0.016);
    }
}

TEST_F(LayoutTest, GridSkipsInactiveChildrenAndRespectsThePivot) {
    GameObject* grid = topLeftContainer("grid", {1000, 1000});
    auto* layout = grid->addComponent<GridLayout>();
    layout->constraintCount = 1;
    layout->cellSize = {100, 200};
    GameObject* hidden = child(grid, {1, 1});
    hidden->setActive(false);
    GameObject* shown = child(grid, {1, 1});
    shown->rect().pivot = {0, 0};
    rebuildLayoutNow(grid);
    // The hidden child takes no cell, so the shown one gets the first. Its pivot is its lower-left
    // corner, 200 below the container's top, hence the anchored y of -200; the rectangle fills the
    // cell whatever the pivot.
    expectRect(shown->canvasRect(), {0, 880, 100, 200});
    EXPECT_EQ(shown->rect().anchoredPosition, (Vec2{0, -200}));
}

TEST_F(LayoutTest, VerticalLayoutFitsItsContentsAndAlignsChildren) {
    GameObject* panel = topLeftContainer("panel", {10, 10});
    auto* layout = panel->addComponent<VerticalLayout>();
    layout->spacing = 10;
    layout->padding = {20, 20, 20, 20};
    layout->childAlignment = Alignment::UpperCenter;
    layout->fitToContents = true;
    GameObject* a = child(panel, {300, 50});
    child(panel, {999, 999})->setActive(false);
    GameObject* b = child(panel, {200, 80});
    rebuildLayoutNow(panel);

    // Width is 20 + 300 + 20 and height 20 + 50 + 10 + 80 + 20; the inactive child adds neither
    // size nor a gap. The narrower child is centred at 20 + (300 - 200) / 2 = 70.
    EXPECT_EQ(panel->rect().size, (Vec2{340, 180}));
    expectRect(a->canvasRect(), {20, 1080 - 20 - 50, 300, 50});
    expectRect(b->canvasRect(), {70, 1080 - 80 - 80, 200, 80});
}

TEST_F(LayoutTest, HorizontalLayoutAlignsTheBlockWithoutFitting) {
    GameObject* row = topLeftContainer("row", {1000, 200});
    auto* layout = row->addComponent<HorizontalLayout>();
    layout->spacing = 10;
    layout->childAlignment = Alignment::MiddleRight;
    GameObject* a = child(row, {100, 50});
    GameObject* b = child(row, {200, 100});
    rebuildLayoutNow(row);
    EXPECT_EQ(row->rect().size, (Vec2{1000, 200}));
    // The block is 100 + 10 + 200 = 310 wide and ends at the right edge, so it begins at 690. Each
    // child is centred vertically by its own height: (200 - 50) / 2 = 75 and (200 - 100) / 2 = 50
    // from the top.
    expectRect(a->canvasRect(), {690, 1080 - 75 - 50, 100, 50});
    expectRect(b->canvasRect(), {800, 1080 - 50 - 100, 200, 100});
}

TEST_F(LayoutTest, NestedFittedGroupsReportTheirFinalSizeUpwards) {
    GameObject* outer = topLeftContainer("outer", {0, 0});
    auto* column = outer->addComponent<VerticalLayout>();
    column->fitToContents = true;
    GameObject* rowObj = child(outer, {0, 0});
    auto* row = rowObj->addComponent<HorizontalLayout>();
    row->fitToContents = true;
    row->spacing = 5;
    child(rowObj, {40, 30});
    child(rowObj, {60, 20});
    GameObject* below = child(outer, {10, 10});
    rebuildLayoutNow(outer);
    // The inner row has to be sized first, since both groups start at 0 x 0: 40 + 5 + 60 = 105
    // wide and 30 tall. The column then takes that width and a height of 30 + 10.
    EXPECT_EQ(rowObj->rect().size, (Vec2{105, 30}));
    EXPECT_EQ(outer->rect().size, (Vec2{105, 40}));
    expectRect(below->canvasRect(), {0, 1080 - 30 - 10, 10, 10});
}

TEST_F(LayoutTest, TextFitsItsHeightAtLayoutTimeWithTheInstalledMeasurer) {
    // Gives 40 of height per character whatever the width, so the expected heights follow from the
    // text alone: 80 for two characters, 120 for three.
    engine.setTextMeasurer([](const Text& t, float) {
        return Vec2{10, 40.f * static_cast<float>(t.text.size())};
    });
    GameObject* panel = topLeftContainer("panel", {300, 0});
    auto* layout = panel->addComponent<VerticalLayout>();
    layout->fitToContents = true;
    layout->expandCrossAxis = true;
    GameObject* label = child(panel, {50, 10});
    auto* text = label->addComponent<Text>();
    text->fitToText = true;
    text->text = "ab";
    engine.tick(0.016);
    // The measured width of 10 is not used: the column's 300 wins.
    EXPECT_EQ(label->rect().size, (Vec2{300, 80})) << "cross axis expanded, height measured";
    EXPECT_EQ(panel->rect().size.y, 80);

    text->text = "abc";
    rebuildLayoutNow(panel);
    EXPECT_EQ(panel->rect().size.y, 120) << "rebuilt at once, not at the next frame";
}

TEST_F(LayoutTest, StretchAndFixedAnchors) {
    GameObject* parent = engine.createObject("parent");
    parent->rect().centreIn({400, 300});
    GameObject* fill = parent->createChild("fill");
    fill->rect().stretchToParent(10);
    GameObject* fixed = parent->createChild("fixed");
    fixed->rect().centreIn({50, 40}, {30, -20});

    // The margin of 10 comes off each side: 400 - 20 by 300 - 20.
    EXPECT_EQ(fill->rectSize(), (Vec2{380, 280}));
    expectRect(fill->canvasRect(), {770, 400, 380, 280});
    expectRect(fixed->canvasRect(), {960 + 30 - 25, 540 - 20 - 20, 50, 40});
    EXPECT_EQ(fixed->localPosition(), (Vec3{30, -20, 0}));

    parent->rect().size = {600, 300};
    EXPECT_EQ(fill->rectSize(), (Vec2{580, 280})) << "a stretched child follows its parent at once";

    // Anchored at the parent's right edge, localPosition and anchoredPosition describe one point.
    fixed->rect().anchorMin = fixed->rect().anchorMax = {1, 0.5f};
    // The parent is now 600 wide, so its right edge is 300 from its centre, and a local x of 250
    // is 250 - 300 = -50 from that anchor.
    fixed->setLocalPosition({250, 0, 0});
    EXPECT_EQ(fixed->rect().anchoredPosition, (Vec2{-50, 0}));
}

TEST_F(LayoutTest, CanvasTransformComposesPivotPositionRotationAndScale) {
    GameObject* parent = engine.createObject("parent");
    parent->rect().centreIn({200, 200});
    parent->setLocalRotation(90);
    parent->setLocalScale({2, 2, 1});
    GameObject* kid = parent->createChild("kid");
    kid->rect().centreIn({10, 10}, {100, 0});
    // The kid's offset of (100, 0) is doubled to (200, 0) and then turned to (0, 200), which puts
    // its centre at (960, 740).
    const Vec2 centre = kid->localToCanvas().apply({0, 0});
    EXPECT_NEAR(centre.x, 960, 1e-3);
    EXPECT_NEAR(centre.y, 540 + 200, 1e-3) << "+x turns to +y: counter-clockwise with +y up";
    // A transform with a non-zero scale can be undone, so the canvas point must lead back to the
    // kid's own origin.
    const auto inv = kid->localToCanvas().inverse();
    ASSERT_TRUE(inv.has_value());
    const Vec2 back = inv->apply(centre);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

}  // namespace
}  // namespace wf
