#pragma once

namespace wf {

class GameObject;
class UIPopup;

// Builds the popup under `parent`, stretched over it, hidden. The object is named "Popup"; its
// overlay ("overlay") takes presses outside the panel, and "overlay/panel" fits its texts with a
// vertical layout: "title", "body" and the row "buttons" with "ok" and "cancel", each holding a
// "label". The buttons find their popup from the pressed object, so a copied popup works as well.
UIPopup* buildPopup(GameObject* parent);

}  // namespace wf
