#pragma once

namespace wf {

class GameObject;

// Makes `view` a list that scrolls up and down (drag, wheel, keyboard focus): its rectangle clips
// a "content" child as wide as the view and as tall as the layout the caller gives it, which
// starts at the view's top. Returns the content.
GameObject* addVerticalScrollContent(GameObject* view);

}  // namespace wf
