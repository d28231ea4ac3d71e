#pragma once

namespace wf {

class Engine;
class UIIconsMenu;
struct AppServices;

// Builds the home screen on the engine's canvas (1920 x 1080 reference units) and returns its
// controller. Its pictures (badge_download.png, kind_readers.png, menu_arrow.png, logo.png,
// star.png, ...) come from the services' picture folders; one found nowhere is drawn as a plain
// shape. Object names, for scripts and tests:
//   Home/background
//   Home/iconsPanel/topBar/tabs/tab(/label)            the level tabs, tab = the template
//   Home/iconsPanel/topBar/statusIndicator
//   Home/iconsPanel/grid/content/icon                  the template icon, first cell of the grid
//     icon/visual/{cover,badge,label,songs/{abc,reader,goodbye}}, icon/Loading
//   Home/leftPanel/{bg,arrow,logo,readers,flashcards,songs,highlight,settings,privacy,terms,delete}
//   Home/viewBase, Home/Settings (scenes/settings_builder.h), Home/Popup, Home/Loading,
//   Home/Splash (scenes/splash_builder.h)
UIIconsMenu* buildHomeScene(Engine& engine, const AppServices& services);

}  // namespace wf
