#pragma once

namespace wf {

struct AppServices;
class GameObject;
class HomeScreenView;
class UISettingsPanel;

// Builds the settings overlay under `parent` (the home screen), stretched over it, closed. Object
// names, for scripts and tests:
//   Settings/overlay/panel/{title,close}
//   Settings/overlay/panel/tabs/{display,contact,about,links}      tab i selects page i
//   Settings/overlay/panel/pages/display/{oneRow,twoRows}
//   Settings/overlay/panel/pages/contact/{name,email,message,send}
//   Settings/overlay/panel/pages/about/{name,version,credits}
//   Settings/overlay/panel/pages/links/{queries,customerService,website}
//   Settings/overlay/panel/pages/gate/{question,keypad/{0..9,C,OK}}
// The panel takes its settings (the support address) and adapters from `services`.
UISettingsPanel* buildSettingsPanel(GameObject* parent, HomeScreenView* home, const AppServices& services);

}  // namespace wf
