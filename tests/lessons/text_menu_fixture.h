#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../services/recording_navigator.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/time.h"
#include "lessons/menu_item.h"
#include "lessons/ui_horizontal_tabs.h"
#include "lessons/ui_menu_entry.h"
#include "lessons/ui_text_buttons_menu.h"
#include "platform/native_view_bridge.h"
#include "services/app_services.h"
#include "viewer/viewer_fixture.h"

namespace wf::lessontest {

using viewertest::ScriptedWebView;
using viewertest::ScriptedWebViewPlatform;
using viewertest::TestAppFacts;

// Stands in for the phone's native part: records every object made and every call on it.
class RecordingNativeBridge final : public NativeViewBridge {
  public:
    struct Call {
        std::string className, method;
        std::vector<std::string> args;
    };
    std::vector<Call> calls;
    bool canCreate = true;

    std::unique_ptr<NativeObject> create(const std::string& className) override;
};

// The text-menu screen as the program builds it, on a manual clock, with scripted web views.
class TextMenuTest : public ::testing::Test {
  protected:
    TextMenuTest();
    ~TextMenuTest() override;

    // Builds the screen and runs its first frame (the screen starts there).
    void build();
    void frames(int n, double dt = 1.0 / 60);
    // Settles every grow and shrink and the layout: the longest level, 25 entries 0.05 s apart,
    // takes 1.4 s.
    void settle() { frames(120); }

    GameObject* find(const std::string& path) const;
    // A node of the tree by its names below the root: node({"Level 1", "Readers 1-9"}).
    MenuItem* node(const std::vector<std::string>& names) const;
    // Clicks the entry of the node and lets the press animation finish.
    void click(MenuItem* item);

    std::string title() const;
    bool backShown() const;
    bool homeShown() const;
    // Labels of the active tabs, in order.
    std::vector<std::string> tabLabels() const;
    // Names of the entries on show (visual part active and at full size), in tree order.
    std::vector<std::string> shownEntries() const;
    ScriptedWebView* view() const { return webViews.live.empty() ? nullptr : webViews.live.back(); }

    // Replaces the built-in lesson list when not empty; set before build().
    std::vector<std::string> customPaths;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ScopedMemoryLog log;
    TestAppFacts facts;
    ScriptedWebViewPlatform webViews;
    RecordingNativeBridge native;
    AppConfig config;
    test::RecordingNavigator navigator;
    AppServices services{config, navigator};
    // Last, so the screen and its web views go before the platforms they were made by.
    Engine engine{clock, 7};
    UITextButtonsMenu* menu = nullptr;
};

}  // namespace wf::lessontest
