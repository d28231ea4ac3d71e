// The home screen's services and parts, the catalogue it is handed, and the objects it is made of:
// the start-up, the version check, the ways out and the installations.

#include "home/ui_icons_menu.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "home/home_screen_wiring.h"
#include "home/reader_installs.h"
#include "services/gate_purpose.h"
#include "widgets/ui_loading.h"
#include "widgets/ui_popup.h"

namespace wf {

void UIIconsMenu::configure(const AppServices& services) {
    m_services = services;
    useServices(services);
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
    if (ReaderInstalls* readers = m_parts.installs.get())
        observeInstalls(*this, *readers);
    if (GameObject* viewBase = m_parts.viewBase.get())
        viewBase->setActive(false);
    startRoutine(m_catalogueLoader.run(*this, catalogueScreenOf(*this)));
}

void UIIconsMenu::useCatalogue(ReadersManifest manifest, DataTree tree) {
    keepCatalogue(std::move(manifest), std::make_shared<DataTree>(std::move(tree)));
}

void UIIconsMenu::showCatalogue(ReadersManifest manifest, std::shared_ptr<DataTree> tree) {
    keepCatalogue(std::move(manifest), std::move(tree));
    showLeftMenu();
    LeftMenuClick(CONTENT_READERS);
    appVersionCheck(nullptr);
    startRoutine(m_reader.warmUp());
}

void UIIconsMenu::keepCatalogue(ReadersManifest manifest, std::shared_ptr<DataTree> tree) {
    m_manifest = std::move(manifest);
    // The tree holds its own copy of every reader, and the screen reads only the links and
    // addresses from the rest: ten thousand readers kept twice are megabytes.
    m_manifest.readers = std::vector<ReaderData>();
    m_tree = std::move(tree);
}

void UIIconsMenu::showFirstLevel() {
    if (m_tree && !m_tree->subItems.empty())
        showMenuItems(m_tree->subItems.front().get());
}

void UIIconsMenu::appVersionCheck(Callback callBack) {
    startRoutine(m_versionCheck.run(*this, m_parts.popup.get(), storeOpenerOf(*this), std::move(callBack)));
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

void UIIconsMenu::showInstallChange(const std::string& readerId) {
    if (const ReaderInstalls* readers = m_parts.installs.get())
        m_installBadges.changed(shownGrid(), readerId, readers->state(readerId), popup());
}

void UIIconsMenu::visitRefs(RefVisitor& visitor) {
    HomeScreenView::visitRefs(visitor);
    m_parts.visitRefs(visitor);
}

}  // namespace wf
