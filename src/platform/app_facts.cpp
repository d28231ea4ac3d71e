/*
 * Maps a platform value to its text and tells phones from desktops, both from the value alone.
 */
#include "platform/app_facts.h"

namespace wf {

std::string_view appPlatformName(AppPlatform platform) {
    switch (platform) {
        case AppPlatform::Android:
            return "Android";
        case AppPlatform::IPhonePlayer:
            return "IPhonePlayer";
        case AppPlatform::LinuxPlayer:
            return "LinuxPlayer";
        case AppPlatform::WindowsPlayer:
            return "WindowsPlayer";
        case AppPlatform::OSXPlayer:
            return "OSXPlayer";
    }
    // A number outside the enumerators, possible through a cast, ends here.
    return "Unknown";
}

bool isMobilePlatform(AppPlatform platform) {
    return platform == AppPlatform::Android || platform == AppPlatform::IPhonePlayer;
}

}  // namespace wf
