// The template cover cell: the grid copies it for every further reader.

#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "scenes/home_scene_parts.h"
#include "scenes/loading_builder.h"

namespace wf {

namespace {

// The handlers find their icon from the pressed object, so every copy of the cell reports itself.
template <void (UIMenuIcon::*Press)()>
void wire(GameObject* obj) {
    // Press is a template argument, so the lambda captures nothing tied to one cell. A press on an
    // object with no UIMenuIcon above it is ignored.
    obj->addComponent<Button>()->onClick = [](GameObject* pressed) {
        if (UIMenuIcon* icon = pressed->getComponentInParent<UIMenuIcon>())
            (icon->*Press)();
    };
}

// `x` is the offset from the middle of the row. The corner radius is half the 110-unit side, which
// makes the button a circle.
GameObject* songButton(GameObject* row, const std::string& name, float x, Color color,
                       const std::string& mark) {
    GameObject* btn = addImageObject(row, name, nullptr, color);
    btn->rect().anchorMin = btn->rect().anchorMax = {0.5f, 0.5f};
    btn->rect().size = {110, 110};
    btn->rect().anchoredPosition = {x, 0};
    btn->getComponent<Image>()->cornerRadius = 55;
    Text* label = addCaption(btn, "label", mark, 44);
    label->color = Color{1, 1, 1, 1};
    label->gameObject()->rect().stretchToParent();
    return btn;
}

}  // namespace

// Children are added back to front: card, cover, badge, label, then the song row, so each is drawn
// over the ones before it. The buttons are wired before the UIMenuIcon exists, which works because
// they look it up only when pressed.
UIMenuIcon* buildTemplateIcon(GameObject* container, const HomePictures& pictures,
                              std::shared_ptr<CoverCache> covers) {
    GameObject* cell = container->createChild("icon");
    cell->rect().size = {510, 680};
    wire<&UIMenuIcon::onThumbnailPressed>(cell);

    // The part that pops in; the cell's own rectangle stays put for the layout.
    GameObject* visual = cell->createChild("visual");
    visual->rect().stretchToParent();

    GameObject* card = addImageObject(visual, "card", nullptr, Color{1, 1, 1, 1});
    // Margins of 6 and 18 in a 510 x 680 cell give a card of 498 x 668 and a cover of 474 x 644,
    // so a white rim of 12 shows around the cover. LARGEST_COVER in home_scene.cpp is worked out
    // from the same cell size and cover margin, so change them together.
    card->rect().stretchToParent(6);
    card->getComponent<Image>()->cornerRadius = 28;

    GameObject* cover = addImageObject(visual, "cover", UIMenuIcon::placeholderCover(), Color{});
    cover->rect().stretchToParent(18);
    // addImageObject keeps the proportions only when it is given a picture; setting it here makes
    // it hold for a null placeholder too.
    cover->getComponent<Image>()->preserveAspect = true;

    GameObject* badge = addImageObject(visual, "badge", nullptr, Color::rgb(255, 152, 0));
    badge->rect().anchorMin = badge->rect().anchorMax = badge->rect().pivot = {1, 1};
    badge->rect().size = {130, 130};
    badge->rect().anchoredPosition = {-8, -8};
    // Lets a press on the badge's corner go through to the cell beneath it.
    badge->getComponent<Image>()->raycastTarget = false;

    Text* label = addCaption(visual, "label", "", 36);
    label->gameObject()->rect().anchorMin = {0, 0};
    label->gameObject()->rect().anchorMax = {1, 0};
    label->gameObject()->rect().pivot = {0.5f, 0};
    label->gameObject()->rect().size = {0, 60};

    GameObject* songs = visual->createChild("songs");
    songs->rect().anchorMin = {0, 0};
    songs->rect().anchorMax = {1, 0};
    songs->rect().pivot = {0.5f, 0};
    songs->rect().size = {0, 130};
    songs->rect().anchoredPosition = {0, 24};
    // Centres 130 apart with buttons 110 wide leave gaps of 20; the three together span 370 of the
    // cell's 510 units.
    GameObject* abc = songButton(songs, "abc", -130, Color::rgb(0, 136, 206), "A");
    GameObject* reader = songButton(songs, "reader", 0, Color::rgb(241, 97, 74), "\xE2\x99\xAA");
    GameObject* goodbye = songButton(songs, "goodbye", 130, Color::rgb(13, 127, 61), "\xE2\x97\x8F");
    wire<&UIMenuIcon::onSongBtnABC>(abc);
    wire<&UIMenuIcon::onSongBtnReader>(reader);
    wire<&UIMenuIcon::onSongBtnGoodbye>(goodbye);
    songs->setActive(false);

    // Its own overlay for the download progress of this cell's reader.
    buildLoadingOverlay(cell);

    auto* icon = cell->addComponent<UIMenuIcon>();
    icon->coverImage = cover->getComponent<Image>();
    icon->iconState = badge->getComponent<Image>();
    icon->txtLabel = label;
    // Through the cell's own parents, so a copied screen's cells reach their own controller.
    icon->tapped = [](GameObject* tappedCell, int songId) {
        UIIconsMenu* menu = tappedCell->getComponentInParent<UIIconsMenu>();
        if (!menu)
            return;
        // A negative id means the cover itself was tapped, without a song; ids from 0 up are
        // passed on as songs.
        if (songId < 0)
            menu->onMenuThumbnailClick(tappedCell);
        else
            menu->onMenuThumbnailClick(tappedCell, songId);
    };
    icon->songBtns = songs;
    icon->songBtnABC = abc;
    icon->songBtnReader = reader;
    icon->songBtnGoodbye = goodbye;
    // Any of these three is null when its file was not found or did not decode.
    icon->iconDownload = pictures.get("badge_download.png");
    icon->iconUpdate = pictures.get("badge_update.png");
    icon->iconDelete = pictures.get("badge_delete.png");
    // The cell shares the cache with the caller, since buildHomeScene passes a copy of the pointer
    // it keeps in its parts.
    icon->spritesCache = std::move(covers);
    return icon;
}

}  // namespace wf
