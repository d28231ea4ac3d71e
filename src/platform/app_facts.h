#pragma once

#include <string>
#include <string_view>

namespace wf {

enum class AppPlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer };

// The name the app writes to its log and compares against ("Android", "IPhonePlayer", ...).
std::string_view appPlatformName(AppPlatform platform);
bool isMobilePlatform(AppPlatform platform);

struct ScreenSize {
    int width = 0;
    int height = 0;
    // Device pixels to a pixel of the size above: 2 on a high-density display, where pictures
    // decoded at the size above would be drawn blown up.
    int pixelScale = 1;
};

// Screen sleep time-out values with a meaning of their own; other values are seconds.
inline constexpr int SLEEP_TIMEOUT_NEVER_SLEEP = -1;
inline constexpr int SLEEP_TIMEOUT_SYSTEM_SETTING = -2;

// Facts about the running application and the few services of its host.
class AppFacts {
  public:
    virtual ~AppFacts() = default;
    // Reverse-domain application identifier; ".cn" in it marks the China edition.
    virtual std::string identifier() const = 0;
    virtual std::string productName() const = 0;
    virtual std::string versionText() const = 0;
    virtual AppPlatform platform() const = 0;
    virtual ScreenSize screenSize() const = 0;
    virtual int sleepTimeout() const = 0;
    virtual void setSleepTimeout(int timeout) = 0;
    // Web pages, "mailto:" links and store pages.
    virtual void openUrl(const std::string& url) = 0;
    // Form-style URL escaping: UTF-8 percent-encoding that writes a blank as "+".
    virtual std::string escapeUrl(const std::string& text) const = 0;
};

}  // namespace wf
