#include "app/app_runtime.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "../platform/guarded_wait.h"
#include "../platform/test_server.h"
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "platform/curl_http_client.h"
#include "platform/thread_background_work.h"
#include "scenes/scene_registry.h"
#include "services/fetch.h"

namespace wf {
namespace {

// A screen that fetches one URL when it starts and keeps what came back.
class Fetcher : public Cloneable<Fetcher, Behaviour> {
  public:
    NotNull<const AppServices> services{noServices()};
    std::string url;
    std::string body;
    bool finished = false;

    void start() override { startRoutine(fetchOnce()); }

  private:
    Routine fetchOnce() {
        const Result<Reply> reply = co_await fetch(services->http, HttpRequest::get(url));
        body = reply ? reply->body() : reply.error();
        finished = true;
    }
};

struct RuntimeTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ScopedMemoryLog log;
    test::TestServer server;
    SceneRegistry screens;
    std::string fetchUrl;
    Fetcher* fetcher = nullptr;
    std::unique_ptr<AppRuntime> runtime;

    RuntimeTest() {
        server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello from the server", "text/plain");
        });
        server.start();
        fetchUrl = server.url("/hello");
        screens.add("fetch", [this](Engine& engine, const AppServices& services) {
            fetcher = engine.createObject("fetch")->addComponent<Fetcher>();
            fetcher->services = services;
            fetcher->url = fetchUrl;
        });
        screens.add("quiet", [](Engine& engine, const AppServices&) { engine.createObject("quiet"); });
        RuntimeSetup setup;
        setup.clock = clock;
        setup.seed = 3;
        runtime = std::make_unique<AppRuntime>(
            setup,
            [](Engine&, const RuntimeSetup&) {
                PlatformAdapters adapters;
                adapters.http = std::make_unique<CurlHttpClient>();
                return adapters;
            },
            screens);
    }

    void frame() {
        clock->advance(1.0 / 60);
        runtime->engine().tick(1.0 / 60);
    }
    std::string firstObjectName() {
        GameObject* root = runtime->engine().root();
        return root->childCount() ? root->child(0)->name() : "";
    }
};

// The runtime polls its own HTTP client: a screen's request finishes with nothing added by hand.
TEST_F(RuntimeTest, AScreensRequestFinishesWithTheRuntimesOwnPolling) {
    ASSERT_TRUE(runtime->start("fetch"));
    EXPECT_EQ(&runtime->services().http.get(), runtime->adapters().http.get());
    ASSERT_TRUE(test::waitFor(
        "the request's end", [&] { return fetcher->finished; }, [&] { frame(); }));
    EXPECT_EQ(fetcher->body, "hello from the server");
}

// show() replaces the screen at the end of the frame, from the same services; a name no screen
// has is refused and leaves the current screen as it was.
TEST_F(RuntimeTest, TheNavigatorSwitchesAtTheFramesEndAndRefusesUnknownNames) {
    ASSERT_TRUE(runtime->start("quiet"));
    EXPECT_FALSE(runtime->navigator().show("nowhere"));
    EXPECT_TRUE(log->contains("no screen named \"nowhere\"; the screens are: fetch, quiet")) << log->text();
    frame();
    EXPECT_EQ(firstObjectName(), "quiet");

    ASSERT_TRUE(runtime->services().navigator.show("fetch"));
    EXPECT_EQ(firstObjectName(), "quiet") << "switched mid-frame";
    frame();
    EXPECT_EQ(firstObjectName(), "fetch");
    ASSERT_TRUE(test::waitFor(
        "the request's end", [&] { return fetcher->finished; }, [&] { frame(); }));
}

// The shell above gives only an HTTP client: every other facility is there all the same, as its
// null object, so no screen has to ask.
TEST_F(RuntimeTest, FacilitiesTheShellLeavesOutAreTheNullOnes) {
    const AppServices& services = runtime->services();
    bool worked = false;
    bool done = false;
    const Lifetime owner;
    services.backgroundWork->run(
        owner, [&] { worked = true; }, [&] { done = worked; });
    EXPECT_TRUE(done) << "without a worker the work and its end run at once, in order";

    ASSERT_TRUE(services.preferences->setString("key", "kept"));
    EXPECT_EQ(services.preferences->getString("key"), "kept");

    Result<std::unique_ptr<ZipArchive>> opened = services.zip->openBytes({});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "No ZIP reader");
    EXPECT_NE(services.webViews->create(), nullptr);
}

TEST_F(RuntimeTest, StartingOnAnUnknownScreenNamesTheScreensAndBuildsNothing) {
    const Result<> started = runtime->start("nowhere");
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "no screen named \"nowhere\"; the screens are: fetch, quiet");
    EXPECT_EQ(runtime->engine().root()->childCount(), 0u);
}

// Shutting down mid-work: the runtime takes the screen down, then its worker, which finishes the
// work under way. No end runs then, or at any drain after, so none reaches the screen that is gone.
TEST(RuntimeShutdown, WorkUnderWayOrQueuedRunsNoEndIntoTheScreenThatWent) {
    std::promise<void> started, release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> underWayFinished = false;
    bool endRan = false;
    SceneRegistry screens;
    screens.add("busy", [&](Engine& engine, const AppServices& services) {
        const Ref<GameObject> screen(engine.createObject("busy"));
        services.backgroundWork->run(
            screen,
            [&] {
                started.set_value();
                released.wait();
                underWayFinished = true;
            },
            [&] { endRan = true; });
        services.backgroundWork->run(
            screen, [] {}, [&] { endRan = true; });
    });
    RuntimeSetup setup;
    setup.clock = std::make_shared<ManualClock>();
    auto runtime = std::make_unique<AppRuntime>(
        setup,
        [](Engine&, const RuntimeSetup&) {
            PlatformAdapters adapters;
            adapters.backgroundWork = std::make_unique<ThreadBackgroundWork>();
            return adapters;
        },
        screens);
    ASSERT_TRUE(runtime->start("busy"));
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    runtime.reset();
    releaser.join();
    HandBack::program().drain();
    EXPECT_TRUE(underWayFinished);
    EXPECT_FALSE(endRan);
}

}  // namespace
}  // namespace wf
