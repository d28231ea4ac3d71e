#pragma once

#include <string>
#include <vector>

#include "home/home_services.h"

namespace wf {

class Engine;
class UIIconsMenu;

struct HomeSceneOptions {
    HomeServices services;
    // Folders searched in order for the screen's pictures (badge_download.png, kind_readers.png,
    // menu_arrow.png, logo.png, star.png, ...). A picture found nowhere is drawn as a plain shape.
    std::vector<std::string> pictureFolders;
};

// Builds the home screen on the engine's canvas (1920 x 1080 reference units) and returns its
// controller. Object names, for scripts and tests:
//   Home/background
//   Home/iconsPanel/topBar/tabs/tab(/label)            the level tabs, tab = the template
//   Home/iconsPanel/topBar/statusIndicator
//   Home/iconsPanel/grid/content/icon                  the template icon, first cell of the grid
//     icon/visual/{cover,badge,label,songs/{abc,reader,goodbye}}, icon/Loading
//   Home/leftPanel/{bg,arrow,logo,readers,flashcards,songs,highlight,settings,privacy,terms,delete}
//   Home/viewBase, Home/Popup, Home/Loading
UIIconsMenu* buildHomeScene(Engine& engine, const HomeSceneOptions& options);

}  // namespace wf
