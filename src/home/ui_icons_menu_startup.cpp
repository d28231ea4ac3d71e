// The home screen's settings and its start-up: the catalogue loader runs the start-up and hands
// the catalogue over here.

#include <algorithm>

#include "engine/game_object.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "platform/app_facts.h"
#include "widgets/ui_loading.h"
#include "widgets/ui_popup.h"

namespace wf {

void UIIconsMenu::configure(const AppServices& services) {
    this->services = &services;
    dataRoot = services.dataRoot;
    preferences = services.preferences;
    appFacts = services.appFacts;
    setWebServices(borrowed(services.http), borrowed(services.zip));
    unpackLimits = UnpackLimits::fromConfig(services.config);
    readerWebView.configure(services);
    m_catalogueLoader.configure(services);
    m_versionCheck.configure(services);
    m_exitGate.configure(services);
}

std::string UIIconsMenu::bucketURL() const {
    return m_catalogueLoader.bucketURL();
}

const DataTree* UIIconsMenu::firstLevel() const {
    if (!rootMenu || rootMenu->subItems.empty())
        return nullptr;
    return rootMenu->subItems.front().get();
}

void UIIconsMenu::start() {
    if (ReaderInstalls* readers = installs.get()) {
        readers->bucketURL = [self = Ref<UIIconsMenu>(this)] {
            const UIIconsMenu* menu = self.get();
            return menu ? menu->bucketURL() : std::string();
        };
        readers->changed = [self = Ref<UIIconsMenu>(this)](const std::string& readerId) {
            if (UIIconsMenu* menu = self.get())
                menu->onInstallChanged(readerId);
        };
        readers->setLoadingScreen(m_loadingScreen.get());
    }
    if (GameObject* viewBase = m_ViewBase.get())
        viewBase->setActive(false);
    startRoutine(m_catalogueLoader.run(*this));
}

void UIIconsMenu::showCatalogue(ReadersManifest manifest, DataTree tree) {
    readersManifest = std::move(manifest);
    rootMenu = std::make_shared<DataTree>(std::move(tree));
    showLeftMenu();
    LeftMenuClick(CONTENT_READERS);
    appVersionCheck(nullptr);
}

void UIIconsMenu::appVersionCheck(Callback callBack) {
    startRoutine(m_versionCheck.run(*this, std::move(callBack)));
}

void UIIconsMenu::showFirstLevel() {
    if (const DataTree* level = firstLevel())
        showMenuItems(level);
}

void UIIconsMenu::visitRefs(RefVisitor& visitor) {
    BaseUtilsMono::visitRefs(visitor);
    visitor(popupPanel);
    visitor(m_loadingScreen);
    visitor(m_ViewBase);
    visitor(templateIcon);
    visitor(gridLayout);
    visitor(gridScroll);
    visitor(iconsPanel);
    visitor(leftPanel);
    visitor(leftPanelBtnLabels);
    visitor(cam);
    visitor(statusIndicator);
    visitor(menuTabs);
    visitor(settingsPanel);
    visitor(installs);
}

}  // namespace wf
