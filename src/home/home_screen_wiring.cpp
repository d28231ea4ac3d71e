/*
 * Connects the home screen to the start-up, the cover taps, the installations and the store link
 * by giving each of them callbacks into the screen. The start-up's callbacks hold the screen by
 * plain reference. The others hold a Ref and check it on each call, so one that runs after the
 * screen has gone does nothing or returns an empty value.
 */
#include "home/home_screen_wiring.h"

#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "widgets/ui_loading.h"
#include "widgets/ui_popup.h"

namespace wf {

CatalogueScreen catalogueScreenOf(UIIconsMenu& screen) {
    // The start-up is a routine of the screen: it never outlives it, so it may call it directly.
    const HomeScreenParts& parts = screen.parts();
    CatalogueScreen catalogue;
    catalogue.popup = parts.popup.get();
    catalogue.loading = parts.loadingScreen.get();
    catalogue.covers = parts.coverCache;
    catalogue.installs = parts.installs;
    catalogue.showCatalogue = [&screen](ReadersManifest manifest, std::shared_ptr<DataTree> tree) {
        screen.showCatalogue(std::move(manifest), std::move(tree));
    };
    catalogue.showFirstLevel = [&screen] { screen.showFirstLevel(); };
    catalogue.resetGridScroll = [&screen] { screen.resetGridScroll(); };
    catalogue.askAgainForCovers = [&screen] { screen.askAgainForCovers(); };
    return catalogue;
}

CoverTapScreen coverTapScreenOf(UIIconsMenu& screen) {
    const Ref<UIIconsMenu> self(&screen);
    CoverTapScreen taps;
    // A function rather than a stored value, so each call gets the grid as it is shown then;
    // without the screen it is an empty ShownGrid.
    taps.shownGrid = [self] {
        const UIIconsMenu* menu = self.get();
        return menu ? menu->shownGrid() : ShownGrid{};
    };
    // The popup and the installations are taken once, here, unlike the callbacks, which go back to
    // the screen each time.
    taps.popup = screen.popup();
    taps.installs = screen.parts().installs;
    taps.open = [self](const std::string& url, const std::optional<std::string>& readerId) {
        if (UIIconsMenu* menu = self.get())
            menu->Launch(url, READER_ASPECT, readerId);
    };
    taps.install = [self](const ReaderInstalls::Reader& reader) {
        if (UIIconsMenu* menu = self.get())
            menu->installReader(reader);
    };
    taps.remove = [self](const std::string& folder, Callback done) {
        if (UIIconsMenu* menu = self.get())
            menu->removeReader(folder, std::move(done));
    };
    taps.leaveDeleteMode = [self] {
        if (UIIconsMenu* menu = self.get())
            menu->setDeleteMode(false);
    };
    return taps;
}

void observeInstalls(UIIconsMenu& screen, ReaderInstalls& installs) {
    const Ref<UIIconsMenu> self(&screen);
    // Read from the screen on each call, so the installations follow its present value; it is an
    // empty string once the screen has gone.
    installs.bucketURL = [self] {
        const UIIconsMenu* menu = self.get();
        return menu ? menu->bucketURL() : std::string();
    };
    installs.changed = [self](const std::string& readerId) {
        if (UIIconsMenu* menu = self.get())
            menu->showInstallChange(readerId);
    };
    installs.setLoadingScreen(screen.parts().loadingScreen.get());
}

TextCallback storeOpenerOf(UIIconsMenu& screen) {
    // Goes through leaveAppTo, so the grown-ups' question covers the store link too when
    // gateEveryExit is on. The links are made at the time of the call, so the page they set aside
    // is the one open then.
    return [self = Ref<UIIconsMenu>(&screen)](const std::string& url) {
        if (UIIconsMenu* menu = self.get())
            menu->links().leaveAppTo(url);
    };
}

}  // namespace wf
