/*
 * Shows a tab for each non-empty level beside the current one and turns a tap on a tab into a
 * change of level. Filling the row records in m_tabLevels which level each tab position stands
 * for, and a tap reads that list by the tab's sibling index. The tap only asks the home screen to
 * show the level; the screen then calls back into showSiblingTabsOf, which moves the highlight.
 */
#include "home/ui_icons_menu_tabs.h"

#include <algorithm>

#include "catalogue/data_tree.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/instantiate.h"
#include "engine/layout.h"
#include "engine/text.h"
#include "home/ui_icons_menu.h"

namespace wf {

const std::array<Color, 3> UIIconsMenuTabs::btnColors = {
    Color{0, 0.53125f, 0.8046875f, 1},
    Color{0.94140625f, 0.37890625f, 0.2890625f, 1},
    Color{0.05078125f, 0.49609375f, 0.23828125f, 1},
};

void UIIconsMenuTabs::showSiblingTabsOf(const DataTree* expandedMenuItem) {
    // A refill of the same level, such as after a change of rows, keeps the tabs as they are.
    if (expandedMenuItem == targMenuItem)
        return;
    targMenuItem = expandedMenuItem;
    GameObject* tmpl = tabTemplate.get();
    GameObject* container = tmpl ? tmpl->parent() : nullptr;
    if (!container)
        return;
    // The template is itself one of these children, so it is hidden and reused like the other
    // tabs.
    for (int i = 0; i < container->childCount(); ++i)
        container->child(i)->setActive(false);
    m_tabLevels.clear();
    if (!targMenuItem || !targMenuItem->parent)
        return;

    const auto& siblings = targMenuItem->parent->subItems;
    for (size_t i = 0; i < siblings.size(); ++i) {
        const DataTree* s = siblings[i].get();
        if (s->subItems.empty())
            continue;
        const int k = static_cast<int>(m_tabLevels.size());
        // Tabs are created only when the existing children run out; k counts tabs, not siblings,
        // because empty levels are skipped.
        GameObject* tab = k < container->childCount() ? container->child(k) : instantiate(tmpl, container);
        tab->setActive(true);
        if (Text* label = tab->getComponentInChildren<Text>())
            label->text = s->name;
        // The colour follows the sibling's position, skipped levels included: sibling 4 takes
        // colour 4 % 3 = 1.
        if (Image* image = tab->getComponent<Image>())
            image->color = s == targMenuItem ? btnColors[i % btnColors.size()] : UNSELECTED_COLOR;
        m_tabLevels.push_back(s);
    }
    rebuildLayoutNow(container);
}

void UIIconsMenuTabs::onBtnClick(GameObject* btnObj) {
    if (!targMenuItem || !targMenuItem->parent || !btnObj)
        return;
    bounceFx(btnObj, 0, 1, 0.2f, nullptr);
    GameObject* tmpl = tabTemplate.get();
    // The sibling index means a tab only for children of the tab row.
    if (!tmpl || btnObj->parent() != tmpl->parent())
        return;
    const size_t i = static_cast<size_t>(btnObj->siblingIndex());
    if (i >= m_tabLevels.size())
        return;
    const DataTree* level = m_tabLevels[i];
    // Tapping the current level's tab only bounces it.
    if (level != targMenuItem)
        if (UIIconsMenu* nav = iconsNav.get())
            nav->showMenuItems(level);
}

void UIIconsMenuTabs::visitRefs(RefVisitor& visitor) {
    Effects::visitRefs(visitor);
    visitor(tabTemplate);
    visitor(iconsNav);
}

}  // namespace wf
