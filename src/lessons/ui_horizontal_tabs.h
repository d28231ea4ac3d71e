#pragma once

#include <array>
#include <cstdint>

#include "engine/math.h"
#include "engine/ref.h"
#include "services/effects.h"

namespace wf {

class GameObject;
class MenuItem;
class UITextButtonsMenu;

// The row of tabs over the lesson menu: one tab per branch sibling of the level on show, the
// current one highlighted. Tabs are copies of the template, which is the first tab itself; they
// are reused, never destroyed.
class UIHorizontalTabs : public Cloneable<UIHorizontalTabs, Effects> {
  public:
    // Highlight colours, taken in turn each time a current tab is drawn.
    static const std::array<Color, 3> btnColors;
    static int32_t colorIdx;
    static constexpr Color UNSELECTED_COLOR{0, 0, 0, 0.5f};

    // Its parent is the tab row.
    Ref<GameObject> tabTemplate;
    Ref<UITextButtonsMenu> mainNav;
    // The level whose siblings are on show; null while the row is empty. Points into the menu's
    // tree, which lives as long as the screen.
    MenuItem* targMenuItem = nullptr;

    // Rebuilds the row for `expandedMenuItem`; a level with fewer than two branch siblings (or
    // the root) gets no tabs.
    void showSiblingTabsOf(MenuItem* expandedMenuItem);
    void onBtnClick(GameObject* btnObj);

    void visitRefs(RefVisitor& visitor) override;
};

}  // namespace wf
