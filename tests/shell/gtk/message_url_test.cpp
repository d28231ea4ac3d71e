#include "shell/gtk/message_url.h"

#include <gtest/gtest.h>

namespace wf {

TEST(MessageUrl, ReadsPathAndDecodedArgs) {
    struct Case {
        const char* url;
        const char* path;
        std::map<std::string, std::string> args;
    };
    const Case cases[] = {
        {"wrenfold://close-web-view?x=a%20b", "close-web-view", {{"x", "a b"}}},
        {"wrenfold://open-local-resource?url=resources%2Fa.html&n=1", "open-local-resource",
         {{"url", "resources/a.html"}, {"n", "1"}}},
        {"wrenfold://send-reader-resource?email=pip+pup%40x.test", "send-reader-resource",
         {{"email", "pip pup@x.test"}}},
        {"wrenfold://refresh-resource-panel", "refresh-resource-panel", {}},
        {"WRENFOLD://show-privacy-policy/?", "show-privacy-policy", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto message = parseMessageUrl(c.url);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->Path, c.path);
        EXPECT_EQ(message->Args, c.args);
    }
}

TEST(MessageUrl, OtherSchemesAreNotMessages) {
    // The second URL holds the scheme only inside its path.
    for (const char* url : {"file:///tmp/a.html", "https://example.test/wrenfold://x", "wrenfol://x", ""}) {
        EXPECT_FALSE(parseMessageUrl(url).has_value()) << url;
    }
}

}  // namespace wf
