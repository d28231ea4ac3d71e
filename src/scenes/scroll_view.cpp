/*
 * Turns a plain object into a clipped, vertical-only scrolling list and returns the object that
 * holds its rows.
 */
#include "scenes/scroll_view.h"

#include "engine/game_object.h"
#include "engine/rect_mask.h"
#include "engine/scroll_rect.h"

namespace wf {

GameObject* addVerticalScrollContent(GameObject* view) {
    view->addComponent<RectMask>();
    GameObject* content = view->createChild("content");
    // Anchored to both top corners, so a width of 0 means the view's full width.
    content->rect().anchorMin = {0, 1};
    content->rect().anchorMax = {1, 1};
    content->rect().pivot = {0.5f, 1};
    content->rect().size = {0, 0};
    auto* scroll = view->addComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    return content;
}

}  // namespace wf
