/*
 * Runs the reader viewer without a phone, a browser or a real home screen. ViewerTest builds an
 * engine on a manual clock and a ViewerScreen, whose Launch() hands the viewer a new host. The
 * viewer then asks the platform double for a view, which records the calls it gets and enters
 * itself in the platform's live list. Tests fire page events on that view by hand and read the
 * results from the view, the popup probe and the screen. Frames pass only when a test ticks the
 * engine, and objects that were closed are freed on such a tick.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "platform/app_facts.h"
#include "platform/sqlite_preferences.h"
#include "platform/web_view.h"
#include "services/popup_dialog.h"
#include "viewer/reader_web_view.h"

namespace wf::viewertest {

// App facts with public fields, so a test can change the identifier or the platform before a
// launch. The other answers are fixed.
class TestAppFacts final : public AppFacts {
  public:
    std::string id = "org.wrenfold.readers";
    AppPlatform os = AppPlatform::LinuxPlayer;
    ScreenSize screen{1280, 720};
    std::vector<std::string> opened;

    std::string identifier() const override { return id; }
    std::string productName() const override { return "Wrenfold"; }
    std::string versionText() const override { return "1.0"; }
    AppPlatform platform() const override { return os; }
    ScreenSize screenSize() const override { return screen; }
    int sleepTimeout() const override { return 0; }
    void setSleepTimeout(int) override {}
    void openUrl(const std::string& url) override { opened.push_back(url); }
    // Returns the text unescaped, so expected values can be written plainly.
    std::string escapeUrl(const std::string& text) const override { return text; }
};

// The scripted stand-in for a phone's native view: it records what the viewer asks of it, and a
// test fires its events by hand.
class ScriptedWebView final : public WebView {
  public:
    // Enters itself in the platform's list, which is held by reference and must outlive the view.
    explicit ScriptedWebView(int id, std::vector<ScriptedWebView*>& live) : id(id), m_live(live) {
        m_live.push_back(this);
    }
    // Leaving the list here is what lets a test see, from an empty list, that a view was really
    // freed.
    ~ScriptedWebView() override { std::erase(m_live, this); }

    int id;
    std::vector<std::string> calls;
    std::vector<std::string> scripts;
    std::optional<ScreenRect> frame;
    bool visible = false;
    bool closed = false;

    void setAllowFileAccessFromFileURLs(bool allow) override {
        calls.push_back(allow ? "fileAccess:on" : "fileAccess:off");
    }
    void setBouncesEnabled(bool enabled) override { calls.push_back(enabled ? "bounce:on" : "bounce:off"); }
    void setBackgroundColor(WebViewColor c) override {
        calls.push_back("background:" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                        std::to_string(c.b) + "," + std::to_string(c.a));
    }
    void setFrame(ScreenRect f) override { frame = f; }
    // Asks the provider once and doesn't keep it, so a later change of screen size has no effect.
    // Without an answer the frame stays as it was.
    void setReferenceRect(std::function<std::optional<ScreenRect>()> provider) override {
        if (auto f = provider())
            frame = *f;
    }
    void load(const std::string& url, bool skipEncoding, const std::string& readAccessUrl) override {
        // The options are joined to the URL, so an exact match on "load:" and the URL also proves
        // that encoding was not skipped and that no read access URL was given.
        calls.push_back("load:" + url + (skipEncoding ? ":skip" : "") + readAccessUrl);
    }
    void show(const WebViewTransition&) override { visible = true; }
    void hide(const WebViewTransition&) override { visible = false; }
    // Records the script without running it, and the result callback is never called.
    void evaluateJavaScript(const std::string& script, std::function<void(const std::string&)>) override {
        scripts.push_back(script);
    }
    bool isClosed() const override { return closed; }
    std::string description() const override { return "View" + std::to_string(id); }

    // Plays the page-finished event. Without a handler it does nothing, so it can also be called
    // on a closed view. The URL is fixed and is not the one that was loaded.
    void finish(int status = 200) {
        if (onPageFinished)
            onPageFinished(*this, status, "file:///page.html");
    }
    void message(const std::string& path, std::map<std::string, std::string> args = {}) {
        if (onMessageReceived)
            onMessageReceived(*this, WebViewMessage{path, std::move(args)});
    }

  private:
    std::vector<ScriptedWebView*>& m_live;
};

class ScriptedWebViewPlatform final : public WebViewPlatform {
  public:
    bool supported = true;
    bool debugging = false, autoPlay = false, inlinePlay = false;
    int created = 0;
    std::vector<ScriptedWebView*> live;

    void setWebContentsDebuggingEnabled(bool enabled) override { debugging = enabled; }
    void setAllowAutoPlay(bool allow) override { autoPlay = allow; }
    void setAllowInlinePlay(bool allow) override { inlinePlay = allow; }
    bool isWebViewSupported() const override { return supported; }
    // Whether content debugging was on as each view was made, in order.
    std::vector<bool> debuggingAtCreate;
    std::unique_ptr<WebView> create() override {
        debuggingAtCreate.push_back(debugging);
        // Counts before creating, so the first view has id 1 and describes itself as "View1".
        return std::make_unique<ScriptedWebView>(++created, live);
    }
    std::string persistentDataUrl(const std::string& p) const override { return "file:///data/" + p; }
    std::string assetUrl(const std::string& p) const override { return "file:///assets/" + p; }
};

// Records each popup instead of showing it. The callbacks are never called, so a test sees no
// answer from the user.
class PopupProbe : public Cloneable<PopupProbe, PopupDialog> {
  public:
    struct Shown {
        std::string title, body, okTxt;
        bool hasCancel;
    };
    std::vector<Shown> shown;
    void show(const std::string& titleTxt, const std::string& bodyTxt, Callback, const std::string& okTxt,
              Callback onCancel, const std::string&) override {
        // Of the cancel callback only its presence is kept, which tells a one-button popup from
        // one with two.
        shown.push_back({titleTxt, bodyTxt, okTxt, static_cast<bool>(onCancel)});
    }
};

// Stands in for the home screen: a screen behaviour that owns the viewer.
class ViewerScreen : public Cloneable<ViewerScreen, Behaviour> {
  public:
    ReaderWebView viewer;
    ReadersManifest manifest;
    bool catalogueLoaded = true;
    std::vector<bool> privacyCalls;
    Ref<PopupDialog> popup;
    Ref<GameObject> backdrop, tabs, leftMenu;

    // Built anew on each call from the current fields, so a changed manifest or catalogueLoaded
    // counts from the next launch on.
    ReaderViewHost host() {
        ReaderViewHost h;
        h.owner = this;

        h.catalogue = catalogueLoaded ? std::make_shared<const DataTree>(buildDataTree(manifest)) : nullptr;
        h.popupPanel = popup;
        h.m_ViewBase = backdrop;
        h.menuTabs = tabs;
        h.leftPanel = leftMenu;
        // Holds a pointer to this screen, so the host must not be used after the screen is gone.
        h.onPrivacyPolicyClicked = [this](bool showPrompt) { privacyCalls.push_back(showPrompt); };
        return h;
    }
    void Launch(const std::string& url, const std::optional<std::string>& readerId) {
        viewer.Launch(host(), url, 1.67f, readerId);
    }
};

// An engine on a manual clock with the viewer's screen, its popup, backdrop and home controls.
class ViewerTest : public ::testing::Test {
  protected:
    static constexpr double FRAME_DT = 1.0 / 60.0;

    // The members are built in the order they are declared: the temporary folder comes before the
    // path and the preferences file inside it.
    ViewerTest()
        : clock(std::make_shared<ManualClock>(10.0)),
          dir(temp.path()),
          prefs(dir / "prefs.sqlite"),
          engine(clock, 3) {
        GameObject* screenObj = engine.createObject("home");
        screen = screenObj->addComponent<ViewerScreen>();
        screen->popup = engine.createObject("popup")->addComponent<PopupProbe>();
        screen->backdrop = engine.createObject("ViewBase");
        // Together with the tabs and the left menu, which stay active, this is the home state that
        // closing the viewer has to restore.
        screen->backdrop->setActive(false);
        screen->tabs = engine.createObject("tabs");
        screen->leftMenu = engine.createObject("leftPanel");
        services.appFacts = facts;
        services.preferences = prefs;
        services.webViews = webViews;
        // Where the resource e-mail goes unless a test serves it: nowhere that answers.
        config.apiURL = "http://127.0.0.1:1";
        screen->viewer.configure(services);
        // Gives the new objects one frame before the test body begins.
        engine.tick(FRAME_DT);
    }
    // The cast holds because the constructor adds a PopupProbe as the popup.
    PopupProbe& popup() { return static_cast<PopupProbe&>(*screen->popup.get()); }
    // The newest view, or null when there is none. Between a replacement and the next tick the old
    // view may still be listed before it.
    ScriptedWebView* view() { return webViews.live.empty() ? nullptr : webViews.live.back(); }

    std::shared_ptr<ManualClock> clock;
    test::TempDir temp;
    std::filesystem::path dir;
    SqlitePreferences prefs;
    TestAppFacts facts;
    ScriptedWebViewPlatform webViews;
    AppConfig config;
    // Built on config, which must be declared first. Tests change config afterwards and the viewer
    // sees the new values.
    AppServices services{config};
    // Last, so the views it still holds go before the platform that counts them.
    Engine engine;
    // Owned by the engine through its game object, so it is valid only as long as the engine is.
    ViewerScreen* screen = nullptr;
};

}  // namespace wf::viewertest
