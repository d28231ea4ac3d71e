#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/behaviour.h"
#include "engine/image.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "services/callbacks.h"

namespace wf {

class GameObject;
class MenuItem;
class Text;

// One text-button entry of the lesson menu. Its object's first child is the visual part, which
// the entry scales to grow in, shrink away and squash when pressed; the entries of the node's
// children are the object's further children, so a whole open branch hangs below its entry.
class UIMenuEntry : public Cloneable<UIMenuEntry, Behaviour> {
  public:
    // Entry colours, taken in turn by every entry bound, across levels and re-openings.
    static const std::array<Color, 6> btnColors;
    static int32_t colorIdx;

    Ref<Image> iconState;
    Ref<Text> txtLabel;
    Ref<Text> txtSubtopics;
    // Closed branch, open branch, leaf.
    std::shared_ptr<const Texture> iconMinimize;
    std::shared_ptr<const Texture> iconMaximize;
    std::shared_ptr<const Texture> iconContent;

    // The node shown; owned by the menu's tree, which outlives every entry of the screen.
    MenuItem* menuItem = nullptr;
    float scDelay = 0;
    Vec2 targSc{1, 1};
    Vec2 sc{0, 0.5f};

    void initialize(MenuItem* itm);
    void setIconMaximize();
    void setIconMinimize();
    void UIAnimExpand(float delay);
    void UIAnimRetract(float delay);
    // Entries of the level titled `menuId` grow in, 0.05 s apart, with delays adding up along the
    // tree; every other entry at or below this one shrinks away.
    void showOnlyCurrentLevelMenuItems(const std::string& menuId, float delay);
    // Squash toward (1.1, 0.9) for 0.1 s, back to (1, 1), and `callBack` 0.2 s after the press.
    void playClickedAnim(Callback callBack);
    // A timed wait of its own that cannot be halted; ends with the entry's object.
    void delayedCall(float delay, Callback callBack);

    // The scale step: after `scDelay`, each component moves toward `targSc` by at most 5 units per
    // second; the visual part is hidden once the scale has shrunk to nearly nothing.
    void update() override;
    void visitRefs(RefVisitor& visitor) override;

    GameObject* visualPart() const;
};

}  // namespace wf
