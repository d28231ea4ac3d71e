// The left menu. Its children's positions are part of how the controller drives it:
// 0 backdrop, 1 arrow, 2 logo, 3-5 the content kinds 0-2, 6 the selection highlight, then the
// settings button, the two links and the delete-mode button. Everything from 2 on pops in and out
// with the menu.

#include <functional>

#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "home/ui_icons_menu.h"
#include "platform/translations.h"
#include "scenes/home_scene_parts.h"

namespace wf {

namespace {

// Fixed to the panel's upper-left corner, so children stay put while its width eases.
void placeTopLeft(GameObject* obj, Vec2 size, Vec2 centre) {
    obj->rect().anchorMin = obj->rect().anchorMax = {0, 1};
    obj->rect().pivot = {0.5f, 0.5f};
    obj->rect().size = size;
    obj->rect().anchoredPosition = centre;
}

// Buttons reach the controller through the pressed object, so a copied screen drives its own.
void wire(GameObject* obj, std::function<void(UIIconsMenu&)> press) {
    obj->addComponent<Button>()->onClick = [press = std::move(press)](GameObject* pressed) {
        if (UIIconsMenu* menu = pressed->getComponentInParent<UIIconsMenu>())
            press(*menu);
    };
}

GameObject* kindButton(GameObject* panel, HomeScreenParts& parts, const HomePictures& pictures,
                       const std::string& name, const std::string& picture, const std::string& caption,
                       int kind, float y, Color fallback) {
    GameObject* btn = addImageObject(panel, name, pictures.get(picture), fallback);
    placeTopLeft(btn, {150, 150}, {140, y});
    wire(btn, [kind](UIIconsMenu& m) { m.LeftMenuClick(kind); });
    Text* label = addCaption(btn, "caption", caption, 30);
    label->gameObject()->rect().anchorMin = label->gameObject()->rect().anchorMax = {0.5f, 0};
    label->gameObject()->rect().pivot = {0.5f, 1};
    label->gameObject()->rect().size = {260, 40};
    label->gameObject()->rect().anchoredPosition = {0, -2};
    parts.leftPanelBtnLabels.emplace_back(label);
    return btn;
}

GameObject* linkButton(GameObject* panel, const std::string& name, const std::string& caption, float x,
                       std::function<void(UIIconsMenu&)> press) {
    GameObject* btn = addImageObject(panel, name, nullptr, Color::rgb(255, 255, 255, 200));
    placeTopLeft(btn, {120, 96}, {x, -1010});
    btn->getComponent<Image>()->cornerRadius = 20;
    wire(btn, std::move(press));
    Text* label = addCaption(btn, "label", caption, 26);
    label->gameObject()->rect().stretchToParent();
    return btn;
}

}  // namespace

void buildLeftPanel(GameObject* home, HomeScreenParts& parts, const HomePictures& pictures) {
    GameObject* panel = home->createChild("leftPanel");
    panel->rect().anchorMin = {0, 0};
    panel->rect().anchorMax = {0, 1};
    panel->rect().pivot = {0, 0.5f};
    panel->rect().size = {0, 0};  // closed; the start-up opens it

    GameObject* bg = addImageObject(panel, "bg", nullptr, Color::rgb(255, 250, 235));
    bg->rect().stretchToParent();

    GameObject* arrow =
        addImageObject(panel, "arrow", pictures.get("menu_arrow.png"), Color::rgb(255, 193, 7));
    arrow->rect().anchorMin = arrow->rect().anchorMax = {1, 0.5f};
    arrow->rect().size = {100, 100};
    arrow->rect().anchoredPosition = {60, 0};
    arrow->setLocalRotation(90);
    wire(arrow, [](UIIconsMenu& m) { m.toggleLeftMenu(); });

    GameObject* logo = addImageObject(panel, "logo", pictures.get("logo.png"), Color::rgb(0, 136, 206));
    placeTopLeft(logo, {150, 150}, {140, -100});
    wire(logo, [](UIIconsMenu& m) { m.links().onLeftMainIconClicked(); });

    kindButton(panel, parts, pictures, "readers", "kind_readers.png", tr("Readers"), CONTENT_READERS, -290,
               Color::rgb(0, 136, 206));
    kindButton(panel, parts, pictures, "flashcards", "kind_flashcards.png", tr("Flashcards"),
               CONTENT_FLASHCARDS, -480, Color::rgb(241, 97, 74));
    kindButton(panel, parts, pictures, "songs", "kind_songs.png", tr("Songs"), CONTENT_SONGS, -670,
               Color::rgb(13, 127, 61));

    GameObject* highlight =
        addImageObject(panel, "highlight", pictures.get("star.png"), Color::rgb(255, 214, 64));
    placeTopLeft(highlight, {72, 72}, {220, -210});
    highlight->getComponent<Image>()->raycastTarget = false;

    GameObject* settings = addImageObject(panel, "settings", nullptr, Color::rgb(120, 144, 156));
    placeTopLeft(settings, {110, 110}, {75, -880});
    settings->getComponent<Image>()->cornerRadius = 55;
    wire(settings, [](UIIconsMenu& m) { m.links().openSettingsPanel(); });
    addCaption(settings, "label", "\xE2\x9A\x99", 64)->gameObject()->rect().stretchToParent();

    linkButton(panel, "privacy", tr("Privacy"), 75,
               [](UIIconsMenu& m) { m.links().onPrivacyPolicyClicked(true); });
    linkButton(panel, "terms", tr("Terms"), 205, [](UIIconsMenu& m) { m.links().onTermsClicked(true); });

    // Delete mode: the button hands itself over, so it is the one that keeps bouncing.
    GameObject* remove = addImageObject(panel, "delete", nullptr, Color::rgb(229, 57, 53));
    placeTopLeft(remove, {110, 110}, {205, -880});
    remove->getComponent<Image>()->cornerRadius = 55;
    remove->addComponent<Button>()->onClick = [](GameObject* pressed) {
        if (UIIconsMenu* m = pressed->getComponentInParent<UIIconsMenu>())
            m->onDeletePressed(pressed);
    };
    addCaption(remove, "label", "\xE2\x9C\x96", 56)->gameObject()->rect().stretchToParent();

    // Hidden until the menu first opens.
    for (int i = 2; i < panel->childCount(); ++i)
        panel->child(i)->setLocalScale({0, 0, 0});
    parts.leftPanel = panel;
}

}  // namespace wf
