#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics_events.h"
#include "platform/app_facts.h"
#include "platform/native_view_bridge.h"
#include "platform/sound.h"

namespace wf {

class Engine;

// Application facts of the desktop program. `--platform` makes it report a phone so the phone
// branches of the core can be run on a desktop.
class DesktopAppFacts final : public AppFacts {
  public:
    DesktopAppFacts(std::string identifier, AppPlatform platform, ScreenSize screen);

    std::string identifier() const override { return m_identifier; }
    std::string productName() const override { return "Wrenfold"; }
    std::string versionText() const override;
    AppPlatform platform() const override { return m_platform; }
    ScreenSize screenSize() const override { return m_screen; }
    int sleepTimeout() const override { return m_sleepTimeout; }
    void setSleepTimeout(int timeout) override;
    // Without an opener (headless runs) the URL is only logged.
    void openUrl(const std::string& url) override;
    std::string escapeUrl(const std::string& text) const override;

    void setScreenSize(ScreenSize screen) { m_screen = screen; }
    std::function<void(const std::string& url)> urlOpener;

  private:
    std::string m_identifier;
    AppPlatform m_platform;
    ScreenSize m_screen;
    int m_sleepTimeout = SLEEP_TIMEOUT_SYSTEM_SETTING;
};

// One-shot sounds that are only logged, for runs without a sound device.
class LoggingSoundPlayer final : public SoundPlayer {
  public:
    void playOneShot(const SoundClip& clip, float volume) override;
};

// There is no analytics vendor on the desktop: events are logged by name only, since parameter
// values can carry what the user typed.
class LoggingAnalyticsEvents final : public AnalyticsEvents {
  public:
    explicit LoggingAnalyticsEvents(Engine& engine) : m_engine(engine) {}
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    std::shared_ptr<AnalyticsApp> defaultApp() override;
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

  private:
    Engine& m_engine;
    std::shared_ptr<AnalyticsApp> m_app;
};

// The desktop has no native Android classes: it stands in for them with objects that log every
// call ("NativeViewBridge: CLASS.METHOD(ARG, ...)"), so a run with `--platform android` shows what
// the phone would have been asked to do.
class LoggingNativeViewBridge final : public NativeViewBridge {
  public:
    std::unique_ptr<NativeObject> create(const std::string& className) override;
};

}  // namespace wf
