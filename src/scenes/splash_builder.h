#pragma once

namespace wf {

class GameObject;
class HomePictures;
class RIRadedizArerAvarad;
struct AppServices;

// Builds the splash under `parent`, stretched over it and active, so it runs from the screen's
// first frame and covers what lies under it until it deactivates itself. Its jingle is
// "jingle.wav" from the first picture folder that holds one; without one it runs silently. Object
// names: Splash/{background,logo,star,version}.
RIRadedizArerAvarad* buildSplash(GameObject* parent, const AppServices& services,
                                 const HomePictures& pictures);

}  // namespace wf
