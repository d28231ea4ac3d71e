/*
 * Stands in for platform services on the desktop, mostly by writing each request to the log.
 * DesktopAppFacts also answers questions about the program and can pass links on to a real opener.
 * The analytics and native view classes follow the calling pattern of their interfaces, with a
 * posted answer and objects the caller owns, so the screens run the same code paths without a real
 * service behind them.
 */
#include "shell/app/desktop_adapters.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "platform/http_client.h"

namespace wf {

DesktopAppFacts::DesktopAppFacts(std::string identifier, AppPlatform platform, ScreenSize screen)
    : m_identifier(std::move(identifier)), m_platform(platform), m_screen(screen) {}

std::string DesktopAppFacts::versionText() const {
    return WF_VERSION_TEXT;
}

void DesktopAppFacts::setSleepTimeout(int timeout) {
    m_sleepTimeout = timeout;
}

void DesktopAppFacts::openUrl(const std::string& url) {
    Log::info("openUrl: " + url);
    // The opener is optional: without one, the log line is all that happens.
    if (urlOpener)
        urlOpener(url);
}

std::string DesktopAppFacts::escapeUrl(const std::string& text) const {
    return formUrlEncode(text);
}

void LoggingSoundPlayer::playOneShot(const SoundClip& clip, float volume) {
    Log::info("Sound: play " + clip.name + " at volume " + std::to_string(volume));
}

void LoggingAnalyticsEvents::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    if (!done)
        return;
    // Asynchronous as the interface promises: the answer arrives at the next frame.
    m_engine.post([done = std::move(done)] { done(DependencyStatus::Available); });
}

std::shared_ptr<AnalyticsApp> LoggingAnalyticsEvents::defaultApp() {
    // Made at the first request and then shared, so later callers get the same object.
    if (!m_app)
        m_app = std::make_shared<AnalyticsApp>(AnalyticsApp{"[DEFAULT]"});
    return m_app;
}

void LoggingAnalyticsEvents::logEvent(const std::string& name,
                                      const std::vector<AnalyticsParameter>& parameters) {
    Log::info("Analytics: event " + name + " (" + std::to_string(parameters.size()) + " parameters)");
}

namespace {

class LoggingNativeObject final : public NativeObject {
  public:
    explicit LoggingNativeObject(std::string className) : m_class(std::move(className)) {}
    // Writes the call as it would look in code: arguments "a" and "b" to method "show" end the
    // line with ".show(a, b)". Nothing is put before the first argument, and an empty list gives
    // "()".
    void call(const std::string& method, const std::vector<std::string>& args) override {
        std::string line = "NativeViewBridge: " + m_class + "." + method + "(";
        for (size_t i = 0; i < args.size(); ++i)
            line += (i ? ", " : "") + args[i];
        Log::info(line + ")");
    }

  private:
    std::string m_class;
};

}  // namespace

// Any class name is accepted. The caller owns the object, which keeps its own copy of the name for
// its log lines.
std::unique_ptr<NativeObject> LoggingNativeViewBridge::create(const std::string& className) {
    Log::info("NativeViewBridge: new " + className + "()");
    return std::make_unique<LoggingNativeObject>(className);
}

}  // namespace wf
