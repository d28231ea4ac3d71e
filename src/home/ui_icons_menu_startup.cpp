// The home screen's services and parts, and its start-up: the catalogue loader runs the start-up
// and hands the catalogue over here.

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "platform/web_view.h"
#include "widgets/ui_loading.h"
#include "widgets/ui_popup.h"

namespace wf {

void UIIconsMenu::configure(const AppServices& services) {
    m_services = services;
    setWebServices(services.http, services.zip);
    unpackLimits = UnpackLimits::fromConfig(services.config);
    m_readerView.configure(services);
    m_catalogueLoader.configure(services);
    m_versionCheck.configure(services);
    m_exitGate.configure(services);
    m_coverTaps.configure(services);
    m_installBadges.configure(services);
}

// Has to come before start, which reads the installations, the loading screen and the view base
// from these parts once.
void UIIconsMenu::attach(HomeScreenParts parts) {
    m_parts = std::move(parts);
}

const std::string& UIIconsMenu::dataRoot() const {
    return m_services->dataRoot;
}

Preferences& UIIconsMenu::preferences() const {
    return m_services->preferences;
}

std::string UIIconsMenu::bucketURL() const {
    return m_catalogueLoader.bucketURL();
}

// Null when no catalogue is kept yet or it has no levels. The level belongs to m_tree, so the
// pointer is good only while that tree lives.
const DataTree* UIIconsMenu::firstLevel() const {
    if (!m_tree || m_tree->subItems.empty())
        return nullptr;
    return m_tree->subItems.front().get();
}

void UIIconsMenu::start() {
    if (ReaderInstalls* readers = m_parts.installs.get()) {
        // Both hooks hold a Ref and look the screen up at each call, because the installations may
        // call after it has gone: the address is then empty and the change is dropped.
        readers->bucketURL = [self = Ref<UIIconsMenu>(this)] {
            const UIIconsMenu* menu = self.get();
            return menu ? menu->bucketURL() : std::string();
        };
        readers->changed = [self = Ref<UIIconsMenu>(this)](const std::string& readerId) {
            if (UIIconsMenu* menu = self.get())
                menu->m_installBadges.changed(*menu, readerId);
        };
        readers->setLoadingScreen(m_parts.loadingScreen.get());
    }
    if (GameObject* viewBase = m_parts.viewBase.get())
        viewBase->setActive(false);
    // The hooks are in place before the loader starts, so an installation change during start-up
    // already reaches the cells.
    startRoutine(m_catalogueLoader.run(*this));
}

// Both arguments are moved in, so the tree is not copied; it replaces the one held before.
void UIIconsMenu::useCatalogue(ReadersManifest manifest, DataTree tree) {
    m_manifest = std::move(manifest);
    m_tree = std::make_shared<DataTree>(std::move(tree));
}

// The menu has to open before the click: showLeftMenu halts the effects in m_panelFxHaltFns, and
// LeftMenuClick adds its bounce and highlight to that list. The other way round they would be cut
// off at once.
void UIIconsMenu::showCatalogue(ReadersManifest manifest, DataTree tree) {
    useCatalogue(std::move(manifest), std::move(tree));
    showLeftMenu();
    LeftMenuClick(CONTENT_READERS);
    appVersionCheck(nullptr);
    startRoutine(warmReaderView());
}

// Waits in real time first, then tries once per frame until warmUp reports success; yielding
// between tries keeps the frames running.
Routine UIIconsMenu::warmReaderView() {
    co_await waitRealtime(WARM_READER_VIEW_AFTER_SECONDS);
    while (!m_services->webViews->warmUp())
        co_await nextFrame();
    // Scripted runs that measure the tap on a reader wait for this line.
    Log::info("webview warmed up");
}

void UIIconsMenu::appVersionCheck(Callback callBack) {
    startRoutine(m_versionCheck.run(*this, std::move(callBack)));
}

// Does nothing while there is no level to show, so an empty catalogue leaves the grid as it is.
void UIIconsMenu::showFirstLevel() {
    if (const DataTree* level = firstLevel())
        showMenuItems(level);
}

void UIIconsMenu::visitRefs(RefVisitor& visitor) {
    HomeScreenView::visitRefs(visitor);
    m_parts.visitRefs(visitor);
}

}  // namespace wf
