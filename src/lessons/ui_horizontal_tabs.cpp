/*
 * Draws the row of tabs for the level on show and switches level when one is pressed. The menu
 * calls showSiblingTabsOf when a level opens or closes, which refills the row from the branches
 * beside that level. A press maps the tab's position back to a branch, then has the menu close the
 * current level and open the other, and that opening redraws the row. Drawing and pressing must
 * therefore count siblings in the same way.
 */
#include "lessons/ui_horizontal_tabs.h"

#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/instantiate.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/text.h"
#include "lessons/menu_item.h"
#include "lessons/ui_text_buttons_menu.h"

namespace wf {

namespace {

// The branch sibling that tab `tabIndex` stands for: tabs are drawn for branches only, so the
// tab's position counts branches and skips leaves.
MenuItem* branchSiblingAt(const MenuItem& parent, int tabIndex) {
    int n = 0;
    for (const auto& sibling : parent.subItems) {
        // With siblings branch A, leaf B and branch C, tab 1 gives C: A takes number 0, B is
        // passed over without being counted, and C takes 1.
        if (!sibling->hasChildren())
            continue;
        if (n++ == tabIndex)
            return sibling.get();
    }
    return nullptr;
}

}  // namespace

const std::array<Color, 3> UIHorizontalTabs::btnColors = {
    Color{0.99609375f, 0.99609375f, 0, 1},
    Color{0, 0.99609375f, 0, 1},
    Color{0.99609375f, 0, 0, 1},
};
int32_t UIHorizontalTabs::colorIdx = 0;

void UIHorizontalTabs::showSiblingTabsOf(MenuItem* expandedMenuItem) {
    if (expandedMenuItem == targMenuItem)
        return;
    targMenuItem = expandedMenuItem;
    GameObject* tmpl = tabTemplate.get();
    GameObject* row = tmpl ? tmpl->parent() : nullptr;
    if (!row)
        return;
    for (int i = 0; i < row->childCount(); ++i)
        row->child(i)->setActive(false);
    if (!targMenuItem || !targMenuItem->parent)
        return;

    Log::info("showSiblingsOf(" + targMenuItem->toString() + ")");
    int made = 0;
    for (const auto& sibling : targMenuItem->parent->subItems) {
        if (!sibling->hasChildren())
            continue;
        // Children are filled from the front, the template being the first, and copies are made
        // only when the row runs out. A tab's child index thus equals its place among the
        // branches, which onBtnClick relies on.
        GameObject* tab = made < row->childCount() ? row->child(made) : instantiate(tmpl, row);
        ++made;
        tab->setActive(true);
        if (Text* label = tab->getComponentInChildren<Text>())
            label->text = sibling->name;
        Image* image = tab->getComponent<Image>();
        if (sibling.get() == targMenuItem) {
            if (image)
                image->color = btnColors[static_cast<size_t>(colorIdx)];
            colorIdx = (colorIdx + 1) % 3;
        } else if (image) {
            image->color = UNSELECTED_COLOR;
        }
    }
    // A lone tab offers no choice. The nested call hides the row again and stops there, since its
    // target is null; that also lets a later call for the same level get past the check for an
    // unchanged target.
    if (made < 2) {
        showSiblingTabsOf(nullptr);
        return;
    }
    rebuildLayoutNow(row);
}

void UIHorizontalTabs::onBtnClick(GameObject* btnObj) {
    if (!targMenuItem || !targMenuItem->parent || !btnObj)
        return;
    bounceFx(btnObj, 0, 1, 0.2f, nullptr);
    GameObject* tmpl = tabTemplate.get();
    if (!tmpl || btnObj->parent() != tmpl->parent())
        return;
    MenuItem* sibling = branchSiblingAt(*targMenuItem->parent, btnObj->siblingIndex());
    UITextButtonsMenu* nav = mainNav.get();
    if (sibling && sibling != targMenuItem && nav) {
        // Closing comes first because expandMenu calls showSiblingTabsOf, which moves targMenuItem
        // on to the new level.
        nav->collapseMenu(targMenuItem);
        nav->expandMenu(sibling);
    }
}

void UIHorizontalTabs::visitRefs(RefVisitor& visitor) {
    Effects::visitRefs(visitor);
    visitor(tabTemplate);
    visitor(mainNav);
}

}  // namespace wf
