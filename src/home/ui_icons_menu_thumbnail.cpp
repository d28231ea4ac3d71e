// Icon taps. The bounce is the grid's; what a tap then does (open, download, update, remove)
// is the installation code's decision, which takes over onMenuThumbnailClick(obj, songId).

#include "engine/game_object.h"
#include "engine/log.h"
#include "home/ui_icons_menu.h"

namespace wf {

void UIIconsMenu::onMenuThumbnailClick(GameObject* obj) {
    if (!obj)
        return;
    bounceFx(obj, 0, 1, 0.3f, [this, target = Ref<GameObject>(obj)] {
        if (GameObject* o = target.get())
            onMenuThumbnailClick(o, -1);
    });
}

void UIIconsMenu::onMenuThumbnailClick(GameObject* obj, int songId) {
    const int position = obj ? obj->siblingIndex() : -1;
    Log::info("onMenuThumbnailClick: cell " + std::to_string(position) + " song " + std::to_string(songId) +
              " (installation not available yet)");
}

}  // namespace wf
