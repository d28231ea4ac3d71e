// The collapsible left menu: opening and closing effects, and the choice of content kind.

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/text.h"
#include "home/ui_icons_menu.h"

namespace wf {

namespace {

// Captions crowd the menu on wide screens, where the kind icons speak for themselves.
constexpr float CAPTIONS_MAX_ASPECT = 1.7f;

}  // namespace

// Opens the menu and narrows the icon grid to match. The shown flag changes in the width effect's
// callback, not here, so toggleLeftMenu goes by the last width effect that reported back.
void UIIconsMenu::showLeftMenu() {
    GameObject* panel = m_parts.leftPanel.get();
    if (!panel)
        return;
    // Ends the button effects of an earlier opening, closing or click, which would otherwise act
    // on the same children as the new ones.
    haltAll(m_panelFxHaltFns);
    if (panel->childCount() > 1)
        panel->child(1)->setLocalRotation(-90);
    // The grid gets what the menu leaves: a screen 1280 wide gives it 1000.
    const int w = static_cast<int>(gameObject()->rectSize().x);

    easeObjWidthToFx(panel, LEFT_MENU_WIDTH, 0, [this] { m_leftMenuShown = true; });
    if (GameObject* icons = m_parts.iconsPanel.get())
        easeObjWidthToFx(icons, w - LEFT_MENU_WIDTH, 0, nullptr);
    // Children 0 and 1 stay out of the pop-in. The second argument staggers the rest: 0.3 for
    // child 2, 0.4 for child 3.
    for (int i = 2; i < panel->childCount(); ++i)
        m_panelFxHaltFns.push_back(
            popInFx(panel->child(i), static_cast<float>(i) * 0.1f + 0.1f, 1, 2, nullptr));

    // 16:9 (about 1.78) hides the captions, 4:3 (about 1.33) keeps them; without a camera they
    // stay.
    const bool wide = m_parts.cam && m_parts.cam->aspect() > CAPTIONS_MAX_ASPECT;
    for (const Ref<Text>& label : m_parts.leftPanelBtnLabels)
        if (Text* text = label.get())
            text->gameObject()->setActive(!wide);
}

void UIIconsMenu::hideLeftMenu() {
    GameObject* panel = m_parts.leftPanel.get();
    if (!panel)
        return;
    haltAll(m_panelFxHaltFns);
    if (panel->childCount() > 1)
        panel->child(1)->setLocalRotation(90);
    const int w = static_cast<int>(gameObject()->rectSize().x);

    // Until this callback runs the menu still counts as shown, so another toggle calls
    // hideLeftMenu again.
    easeObjWidthToFx(panel, 0, 0.5f, [this] { m_leftMenuShown = false; });
    if (GameObject* icons = m_parts.iconsPanel.get())
        easeObjWidthToFx(icons, w, 0.5f, nullptr);
    for (int i = 2; i < panel->childCount(); ++i)
        m_panelFxHaltFns.push_back(popOutFx(panel->child(i), static_cast<float>(i) * 0.05f, 0.5f, nullptr));
}

void UIIconsMenu::toggleLeftMenu() {
    if (m_leftMenuShown)
        hideLeftMenu();
    else
        showLeftMenu();
}

void UIIconsMenu::LeftMenuClick(int idx) {
    GameObject* panel = m_parts.leftPanel.get();
    // The kind buttons start at child 3 and the highlight is child 6, hence the minimum of seven
    // children.
    if (idx < 0 || idx > CONTENT_SONGS || !panel || panel->childCount() < 7)
        return;
    GameObject* highlight = panel->child(6);
    GameObject* button = panel->child(idx + 3);

    m_panelFxHaltFns.push_back(bounceFx(button, 0, 1, 0.3f, nullptr));
    highlight->setLocalPosition(button->localPosition() + Vec3{80, 80, 0});
    m_panelFxHaltFns.push_back(popInFx(highlight, 0, 1, 2, nullptr));
    starBurstFx(highlight, 3, 0.1f, 1, 0.4f);
    if (Image* indicator = m_parts.statusIndicator.get())
        indicator->texture = m_parts.statusIcons[static_cast<size_t>(idx)];

    // Picking the current kind replays the effects but does not refill the grid.
    if (m_contentKind == idx)
        return;
    m_contentKind = idx;
    Log::info("isShowing = " + std::to_string(idx));
    if (m_shownLevel)
        showMenuItems(m_shownLevel);
}

}  // namespace wf
