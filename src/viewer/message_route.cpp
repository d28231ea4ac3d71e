/*
 * Finds the route of a message path by trying a fixed table from top to bottom. A path that holds
 * none of the names, the empty one included, gives None.
 */
#include "viewer/message_route.h"

#include <array>
#include <utility>

namespace wf {

MessageRoute routeMessage(std::string_view path) {
    // Row order matters: moving a row changes the result for paths that hold two names.
    static constexpr std::array<std::pair<std::string_view, MessageRoute>, 5> ROUTES{{
        {"close-web-view", MessageRoute::CloseWebView},
        {"open-local-resource", MessageRoute::OpenLocalResource},
        {"send-reader-resource", MessageRoute::SendReaderResource},
        {"refresh-resource-panel", MessageRoute::RefreshResourcePanel},
        {"show-privacy-policy", MessageRoute::ShowPrivacyPolicy},
    }};
    for (const auto& [name, route] : ROUTES) {
        if (path.find(name) != std::string_view::npos)
            return route;
    }
    return MessageRoute::None;
}

}  // namespace wf
