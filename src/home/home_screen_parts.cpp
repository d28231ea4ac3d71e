/*
 * Hands the screen's object references to a visitor. The cover cache and status icons are shared
 * pointers and are not visited; a new Ref field is visited only if it gets a line here.
 */
#include "home/home_screen_parts.h"

#include "home/reader_installs.h"
#include "home/settings_panel_view.h"
#include "home/ui_icons_menu_tabs.h"
#include "widgets/ui_loading.h"
#include "widgets/ui_popup.h"

namespace wf {

void HomeScreenParts::visitRefs(RefVisitor& visitor) {
    visitor(installs);
    visitor(cam);
    visitor(iconsPanel);
    visitor(menuTabs);
    visitor(statusIndicator);
    visitor(templateIcon);
    visitor(gridLayout);
    visitor(gridScroll);
    visitor(leftPanel);
    visitor(leftPanelBtnLabels);
    visitor(viewBase);
    visitor(settingsPanel);
    visitor(popup);
    visitor(loadingScreen);
}

}  // namespace wf
