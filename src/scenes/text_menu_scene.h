#pragma once

#include <string>
#include <vector>

namespace wf {

class AppFacts;
class Engine;
class ImageDecoder;
class NativeViewBridge;
class UITextButtonsMenu;
class WebViewPlatform;

struct TextMenuSceneOptions {
    AppFacts* appFacts = nullptr;
    WebViewPlatform* webViews = nullptr;
    NativeViewBridge* nativeViews = nullptr;
    const ImageDecoder* imageDecoder = nullptr;
    // Folders searched in order for menu_closed.png, menu_open.png and menu_page.png.
    std::vector<std::string> pictureFolders;
};

// Builds the text-menu lesson browser on the engine's canvas and returns its controller. Object
// names, for scripts and tests:
//   TextMenu/header/{title,back}
//   TextMenu/tabs/tab(/label)                       the sibling tabs, tab = the template
//   TextMenu/list/content/entry                     the entry template, first child of the list
//     entry/visual/{button/{icon,label,count}}      an entry's visual part; its children's
//     entry/entry ...                               entries follow it inside the entry
//   TextMenu/page                                   the frame of the embedded web view
UITextButtonsMenu* buildTextMenuScene(Engine& engine, const TextMenuSceneOptions& options);

}  // namespace wf
