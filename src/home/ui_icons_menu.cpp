// The home screen's services and parts, the catalogue it is handed, and what it lends the objects
// it is made of: the start-up, the version check, the ways out and the installations.

#include "home/ui_icons_menu.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "home/reader_installs.h"
#include "services/gate_purpose.h"
#include "widgets/ui_loading.h"
#include "widgets/ui_popup.h"

namespace wf {

void UIIconsMenu::configure(const AppServices& services) {
    m_services = services;
    setWebServices(services.http, services.zip);
    unpackLimits = UnpackLimits::fromConfig(services.config);
    m_reader.configure(services);
    m_catalogueLoader.configure(services);
    m_versionCheck.configure(services);
    m_coverTaps.configure(services);
    m_installBadges.configure(services);
}

void UIIconsMenu::attach(HomeScreenParts parts) {
    m_parts = std::move(parts);
}

Preferences& UIIconsMenu::preferences() const {
    return m_services->preferences;
}

void UIIconsMenu::start() {
    if (ReaderInstalls* readers = m_parts.installs.get()) {
        readers->bucketURL = [self = Ref<UIIconsMenu>(this)] {
            const UIIconsMenu* menu = self.get();
            return menu ? menu->bucketURL() : std::string();
        };
        readers->changed = [self = Ref<UIIconsMenu>(this)](const std::string& readerId) {
            if (UIIconsMenu* menu = self.get())
                if (const ReaderInstalls* installs = menu->readerInstalls())
                    menu->m_installBadges.changed(menu->shownGrid(), readerId, installs->state(readerId),
                                                  menu->popup());
        };
        readers->setLoadingScreen(m_parts.loadingScreen.get());
    }
    if (GameObject* viewBase = m_parts.viewBase.get())
        viewBase->setActive(false);
    startRoutine(m_catalogueLoader.run(*this, catalogueScreen()));
}

CatalogueScreen UIIconsMenu::catalogueScreen() {
    // The start-up is a routine of this screen: it never outlives it.
    CatalogueScreen screen;
    screen.popup = m_parts.popup.get();
    screen.loading = m_parts.loadingScreen.get();
    screen.covers = m_parts.coverCache;
    screen.installs = m_parts.installs;
    screen.showCatalogue = [this](ReadersManifest manifest, std::shared_ptr<DataTree> tree) {
        showCatalogue(std::move(manifest), std::move(tree));
    };
    screen.showFirstLevel = [this] { showFirstLevel(); };
    screen.resetGridScroll = [this] { resetGridScroll(); };
    screen.askAgainForCovers = [this] { askAgainForCovers(); };
    return screen;
}

void UIIconsMenu::useCatalogue(ReadersManifest manifest, DataTree tree) {
    m_manifest = std::move(manifest);
    m_tree = std::make_shared<DataTree>(std::move(tree));
}

void UIIconsMenu::showCatalogue(ReadersManifest manifest, std::shared_ptr<DataTree> tree) {
    m_manifest = std::move(manifest);
    m_tree = std::move(tree);
    showLeftMenu();
    LeftMenuClick(CONTENT_READERS);
    appVersionCheck(nullptr);
    startRoutine(m_reader.warmUp());
}

void UIIconsMenu::showFirstLevel() {
    if (m_tree && !m_tree->subItems.empty())
        showMenuItems(m_tree->subItems.front().get());
}

void UIIconsMenu::appVersionCheck(Callback callBack) {
    TextCallback openStore = [self = Ref<UIIconsMenu>(this)](const std::string& url) {
        if (UIIconsMenu* menu = self.get())
            menu->links().leaveAppTo(url);
    };
    startRoutine(m_versionCheck.run(*this, m_parts.popup.get(), std::move(openStore), std::move(callBack)));
}

HomeLinks UIIconsMenu::links() const {
    return HomeLinks(*m_services, m_manifest, m_parts.popup.get(), m_parts.settingsPanel, m_reader.page());
}

bool UIIconsMenu::onQuitKey(const std::function<void()>& quit) {
    links().guardExit(GATE_FOR_QUITTING, quit);
    return true;
}

PopupDialog* UIIconsMenu::popup() const {
    return m_parts.popup.get();
}

void UIIconsMenu::installReader(const ReaderInstalls::Reader& reader) {
    if (ReaderInstalls* readers = m_parts.installs.get())
        m_installBadges.start(shownGrid(), *readers, reader);
}

void UIIconsMenu::visitRefs(RefVisitor& visitor) {
    HomeScreenView::visitRefs(visitor);
    m_parts.visitRefs(visitor);
}

}  // namespace wf
