/*
 * Runs one entry of the text menu: binding it to a tree node, and animating its scale as levels
 * open and close. Binding links node and entry both ways, so the level filter can walk the tree
 * and reach the entries that exist. The filter and the press animation only set a target scale and
 * perhaps a delay; update then moves the visual part there frame by frame.
 */
#include "lessons/ui_menu_entry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/game_object.h"
#include "engine/text.h"
#include "engine/time.h"
#include "lessons/menu_item.h"
#include "platform/translations.h"

namespace wf {

namespace {

constexpr float GROW_SPEED = 5;  // scale units per second, per component

Routine waitThenCall(float delay, Callback callBack) {
    co_await waitSeconds(delay);
    if (callBack)
        callBack();
}

std::string displayName(const std::string& name) {
    // Names carry "/" escaped, since a real "/" would cut the path into two levels.
    std::string shown;
    size_t from = 0;
    // "Up-2FDown" is found at 2, so "Up" and a slash are copied, the search resumes at 5, and the
    // tail "Down" is added after the loop.
    for (size_t at = name.find("-2F"); at != std::string::npos; at = name.find("-2F", from)) {
        shown.append(name, from, at - from).push_back('/');
        from = at + 3;
    }
    shown.append(name, from, std::string::npos);
    return shown;
}

}  // namespace

const std::array<Color, 6> UIMenuEntry::btnColors = {
    Color{0.28125f, 0.57421875f, 0.78515625f, 1},   Color{0.78515625f, 0.375f, 0.3125f, 1},
    Color{0.35546875f, 0.66796875f, 0.203125f, 1},  Color{0.7578125f, 0.5625f, 0.328125f, 1},
    Color{0.5234375f, 0.45703125f, 0.76171875f, 1}, Color{0.68359375f, 0.6796875f, 0.125f, 1},
};
int32_t UIMenuEntry::colorIdx = 0;

GameObject* UIMenuEntry::visualPart() const {
    GameObject* obj = gameObject();
    return obj && obj->childCount() > 0 ? obj->child(0) : nullptr;
}

void UIMenuEntry::initialize(MenuItem* itm) {
    menuItem = itm;
    if (!itm)
        return;
    // Opening the node places its children's entries inside this object, behind the visual part.
    // For the root, UITextButtonsMenu::start replaces this with the list container afterwards.
    itm->container = gameObject();
    itm->uiMenuEntry = this;
    if (Text* label = txtLabel.get())
        label->text = displayName(itm->name);
    if (itm->hasChildren()) {
        if (Text* count = txtSubtopics.get())
            // English says "items" for one as well; a translation may have a form for one.
            count->text = trPlural("{count} items", "{count} items", itm->subItems.size(),
                                   {{"count", std::to_string(itm->subItems.size())}});

        setIconMinimize();
    } else {
        if (Text* count = txtSubtopics.get())
            count->gameObject()->setActive(false);
        if (Image* icon = iconState.get())
            icon->texture = iconContent;
    }
    if (Image* icon = iconState.get())
        icon->color = btnColors[static_cast<size_t>(colorIdx % 6)];
    // Wraps to 0 instead of overflowing; the rotation only matters modulo 6.
    colorIdx = colorIdx == std::numeric_limits<int32_t>::max() ? 0 : colorIdx + 1;
    // The template is kept inactive, so a copy has to be switched on here.
    gameObject()->setActive(true);
}

void UIMenuEntry::setIconMaximize() {
    if (Image* icon = iconState.get())
        icon->texture = iconMaximize;
}

void UIMenuEntry::setIconMinimize() {
    if (Image* icon = iconState.get())
        icon->texture = iconMinimize;
}

void UIMenuEntry::UIAnimExpand(float delay) {
    targSc = {1, 1};
    scDelay = delay;
}

void UIMenuEntry::UIAnimRetract(float delay) {
    targSc = {0, 0};
    scDelay = delay;
}

// An entry belongs to the level when its parent's title equals `menuId`; a node without a parent
// expands regardless. The walk goes on below entries that shrink, because the open level may lie
// deeper. Nodes with no entry are skipped along with all below them. The third child of the root's
// second child waits 1/20 + 2/20 = 0.15 s.
void UIMenuEntry::showOnlyCurrentLevelMenuItems(const std::string& menuId, float delay) {
    if (!menuItem)
        return;
    if (!menuItem->parent || menuItem->parent->toString() == menuId)
        UIAnimExpand(delay);
    else
        UIAnimRetract(delay);
    for (size_t i = 0; i < menuItem->subItems.size(); ++i) {
        if (UIMenuEntry* entry = menuItem->subItems[i]->uiMenuEntry.get())
            entry->showOnlyCurrentLevelMenuItems(menuId, delay + static_cast<float>(i) / 20.f);
    }
}

void UIMenuEntry::playClickedAnim(Callback callBack) {
    targSc = {1.1f, 0.9f};
    delayedCall(0.1f, [this, callBack = std::move(callBack)]() mutable {
        targSc = {1, 1};
        delayedCall(0.1f, std::move(callBack));
    });
}

void UIMenuEntry::delayedCall(float delay, Callback callBack) {
    startRoutine(waitThenCall(delay, std::move(callBack)));
}

void UIMenuEntry::update() {
    const float dt = time().deltaTime();
    GameObject* visual = visualPart();
    if (scDelay > 0) {
        scDelay -= dt;
    } else {
        const float step = GROW_SPEED * dt;
        // The clamp lands exactly on the target instead of swinging around it. At 0.02 s a frame
        // the step is 0.1, so 0.95 heading for 1 moves by just 0.05.
        sc.x += std::clamp(targSc.x - sc.x, -step, step);
        sc.y += std::clamp(targSc.y - sc.y, -step, step);
        // Only the visual part is hidden: the entry's own object stays active, so update keeps
        // running and can bring it back, and the entries of an open branch below it remain
        // visible.
        if (visual)
            visual->setActive(std::sqrt(sc.x * sc.x + sc.y * sc.y) > step * step);
    }
    if (visual)
        visual->setLocalScale({sc.x, sc.y, 1});
}

void UIMenuEntry::visitRefs(RefVisitor& visitor) {
    visitor(iconState);
    visitor(txtLabel);
    visitor(txtSubtopics);
}

}  // namespace wf
