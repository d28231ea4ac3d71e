#pragma once

namespace wf {

class GameObject;
class UILoading;

// Builds a loading overlay under `parent`, stretched over it, hidden: a dimming layer with the
// percentage in the middle and the dot template at the ring's centre. The object is named
// "Loading"; its children are "overlay", "overlay/ring", "overlay/ring/dot" and "overlay/progress".
UILoading* buildLoadingOverlay(GameObject* parent);

}  // namespace wf
