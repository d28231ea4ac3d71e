#pragma once

namespace wf {

class Engine;
class UITextButtonsMenu;
struct AppServices;

// Builds the text-menu lesson browser (`wrenfold --scene menu`) on the engine's canvas and returns
// its controller. The entries' state icons (menu_closed.png, menu_open.png, menu_page.png) come from
// the services' picture folders. Object names, for scripts and tests:
//   TextMenu/header/{title,back,download}             download opens the zip-URL panel
//   TextMenu/tabs/tab(/label)                       the sibling tabs, tab = the template
//   TextMenu/list/content/entry                     the entry template, first child of the list
//     entry/visual/{button/{icon,label,count}}      an entry's visual part; its children's
//     entry/entry ...                               entries follow it inside the entry
//   TextMenu/page                                   the frame of the embedded web view
//   TextMenu/loadZipUrl/box/{prompt,url(/text),ok,cancel}   the zip-URL panel (hidden)
//   TextMenu/Popup                                  why a download failed
UITextButtonsMenu* buildTextMenuScene(Engine& engine, const AppServices& services);

}  // namespace wf
