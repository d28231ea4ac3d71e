// The page frame for a screen and the message routing table.

#include <gtest/gtest.h>

#include "viewer/message_route.h"
#include "viewer/web_view_frame.h"

namespace wf {
namespace {

// The size is rounded first and the offset is worked out from the rounded size. For 1281x720, 720
// * 1.67 = 1202.4 gives a width of 1202, and (1281 - 1202) / 2 = 39.5 goes to 40; starting from
// 1202.4 would have given 39.
TEST(WebViewFrameTest, LargestCentredFrameWithHalvesToEven) {
    struct Case {
        ScreenSize screen;
        ScreenRect frame;
    };
    // The narrower screens are limited by their width. For 2000x1200 the full height would need
    // 2004, so the height becomes 2000 / 1.67 = 1197.6, rounded to 1198, which leaves 1 above.
    const std::vector<Case> cases = {
        {{1280, 720}, {39, 0, 1202, 720}},  {{1281, 720}, {40, 0, 1202, 720}},  // 39.5 goes to 40
        {{1283, 720}, {40, 0, 1202, 720}},                                      // 40.5 goes to 40
        {{1024, 768}, {0, 78, 1024, 613}},                                      // 77.5 goes to 78
        {{2000, 1200}, {0, 1, 2000, 1198}}, {{1202, 720}, {0, 0, 1202, 720}},
    };
    for (const auto& c : cases) {
        const ScreenRect f = webViewFrame(c.screen, 1.67f);
        EXPECT_EQ(f.x, c.frame.x) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(f.y, c.frame.y) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(f.width, c.frame.width) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(f.height, c.frame.height) << c.screen.width << "x" << c.screen.height;
    }
}

// A route matches when its name occurs in the path with the same case. The order of the table
// settles paths with two names, so moving a row can change which action runs.
TEST(MessageRouteTest, FirstNameInTableOrderDecides) {
    using R = MessageRoute;
    struct Case {
        const char* path;
        R route;
    };
    const std::vector<Case> cases = {
        {"close-web-view", R::CloseWebView},
        {"open-local-resource", R::OpenLocalResource},
        {"send-reader-resource", R::SendReaderResource},
        {"refresh-resource-panel", R::RefreshResourcePanel},
        {"show-privacy-policy", R::ShowPrivacyPolicy},
        // Substrings: anything around the name still matches.
        {"page/close-web-view/now", R::CloseWebView},
        {"xsend-reader-resourcex", R::SendReaderResource},
        // Two names: the earlier row wins, wherever the names stand in the path.
        {"show-privacy-policy/close-web-view", R::CloseWebView},
        {"refresh-resource-panel+open-local-resource", R::OpenLocalResource},
        {"show-privacy-policy-send-reader-resource", R::SendReaderResource},
        {"", R::None},
        {"close-webview", R::None},
        {"CLOSE-WEB-VIEW", R::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(routeMessage(c.path), c.route) << c.path;
}

}  // namespace
}  // namespace wf
