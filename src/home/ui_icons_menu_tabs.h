#pragma once

#include <array>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "services/effects.h"

namespace wf {

class DataTree;
class GameObject;
class UIIconsMenu;

// The row of level tabs above the grid: one tab per level that has readers, the selected one in
// its colour, the others dimmed. Tabs are copies of the template tab and are reused, never destroyed.
class UIIconsMenuTabs : public Cloneable<UIIconsMenuTabs, Effects> {
  public:
    // Colour of the selected tab by the level's position among its siblings, modulo 3.
    static const std::array<Color, 3> btnColors;
    static constexpr Color UNSELECTED_COLOR{0, 0, 0, 0.5f};

    // The first tab; its parent is the tab container.
    Ref<GameObject> tabTemplate;
    Ref<UIIconsMenu> iconsNav;
    // The level whose tab is selected; absent at first. Points into the home screen's tree,
    // which lives for the process.
    const DataTree* targMenuItem = nullptr;

    void showSiblingTabsOf(const DataTree* expandedMenuItem);
    void onBtnClick(GameObject* btnObj);

    void visitRefs(RefVisitor& visitor) override;

  private:
    // The level each visible tab stands for, by tab position. Levels without readers get no tab,
    // so tab positions and sibling positions differ when one exists; this keeps the two apart.
    std::vector<const DataTree*> m_tabLevels;
};

}  // namespace wf
