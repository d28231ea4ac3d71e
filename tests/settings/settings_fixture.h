#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/guarded_wait.h"
#include "../services/recording_navigator.h"
#include "catalogue/data_tree.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "home/ui_icons_menu.h"
#include "platform/app_facts.h"
#include "platform/http_client.h"
#include "platform/null_facilities.h"
#include "scenes/settings_builder.h"
#include "services/app_services.h"
#include "settings/ui_settings_panel.h"

namespace wf::test {

// Facts whose product name a test chooses; opened URLs are kept in order.
class RecordingAppFacts final : public AppFacts {
  public:
    std::string product = "Wrenfold";
    std::vector<std::string> opened;

    std::string identifier() const override { return "org.wrenfold.readers"; }
    std::string productName() const override { return product; }
    std::string versionText() const override { return "2.1.0"; }
    AppPlatform platform() const override { return AppPlatform::LinuxPlayer; }
    ScreenSize screenSize() const override { return {1920, 1080}; }
    int sleepTimeout() const override { return 30; }
    void setSleepTimeout(int) override {}
    void openUrl(const std::string& url) override { opened.push_back(url); }
    std::string escapeUrl(const std::string& text) const override { return formUrlEncode(text); }
};

// The settings panel on a manual clock, beside a home screen controller that never starts (it is
// kept inactive): the panel reads its contact links and calls its layout methods, nothing more.
class SettingsTest : public ::testing::Test {
  protected:
    static constexpr uint64_t SEED = 99;

    SettingsTest() : engine(clock, SEED) {
        GameObject* homeObj = engine.createObject("HomeStub");
        homeObj->setActive(false);
        menu = homeObj->addComponent<UIIconsMenu>();
        services.appFacts = facts;
        services.preferences = prefs;
        menu->configure(services);
        ReadersManifest manifest;
        manifest.queriesEmail = "books@example.org";
        manifest.customerServiceEmail = "care@example.org";
        manifest.homeUrl = "https://example.org/home";
        menu->useCatalogue(manifest, buildDataTree(manifest));
        panel = buildSettingsPanel(engine.root(), menu, services);
    }

    void frames(int n, double dt = 0.05) {
        for (int i = 0; i < n; ++i) {
            clock->advance(dt);
            engine.tick(dt);
        }
    }
    // Frames until the overlay is hidden; fails instead of looping when it never is.
    void runUntilClosed() {
        ASSERT_TRUE(test::waitFor(
            "the panel closing", [&] { return !overlay()->activeSelf(); }, [&] { frames(1); }));
    }
    GameObject* overlay() const { return panel->m_overlay.get(); }
    GameObject* gate() const { return panel->m_adultVerifyPage.get(); }
    GameObject* page(int i) const { return panel->m_Panels.at(static_cast<size_t>(i)).get(); }
    GameObject* find(const std::string& path) const { return engine.root()->findChild(path); }
    void press(const std::string& path) {
        GameObject* obj = find(path);
        ASSERT_NE(obj, nullptr) << path;
        engine.queueClick(obj);
        frames(1);
    }
    // Presses keypad keys, one per frame.
    void keys(const std::vector<std::string>& syms) {
        for (const std::string& s : syms)
            press("Settings/overlay/panel/pages/gate/keypad/" + s);
    }

    ScopedMemoryLog log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    MemoryPreferences prefs;
    RecordingAppFacts facts;
    AppConfig config = [] {
        AppConfig c;
        c.supportEmail = "support@example.org";
        return c;
    }();
    RecordingNavigator navigator;
    AppServices services{config, navigator};
    // Last, so the scene goes before the adapters it uses.
    Engine engine;
    UIIconsMenu* menu = nullptr;
    UISettingsPanel* panel = nullptr;
};

}  // namespace wf::test
