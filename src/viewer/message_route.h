#pragma once

#include <string_view>

namespace wf {

// What a message from a reader page asks for.
enum class MessageRoute {
    None,
    CloseWebView,
    OpenLocalResource,
    SendReaderResource,
    RefreshResourcePanel,
    ShowPrivacyPolicy,
};

// Names are matched as substrings of the message path, in a fixed order: the first that the path
// holds decides, so a path naming close-web-view closes whatever else it names.
MessageRoute routeMessage(std::string_view path);

}  // namespace wf
