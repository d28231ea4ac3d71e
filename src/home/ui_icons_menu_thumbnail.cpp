// Icon taps. The bounce is the grid's; what a tap then does (open, download, update, remove)
// is the installation code's decision, onMenuThumbnailClick(obj, songId) in
// ui_icons_menu_install.cpp.

#include "engine/game_object.h"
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

}  // namespace wf
