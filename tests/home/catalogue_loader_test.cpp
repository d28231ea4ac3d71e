// CatalogueLoader on its own, with no home screen: a bare behaviour runs its routine against a
// loopback server standing in for the bucket-URL service and the bucket, and the test records what
// the start-up reports to the screen it would fill.

#include "home/catalogue_loader.h"

#include <gtest/gtest.h>

#include <mutex>

#include "../services/web_fixture.h"
#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"
#include "catalogue/storage_layout.h"
#include "home_fixture.h"
#include "platform/null_facilities.h"
#include "services/web_requests.h"

namespace wf::webtest {
namespace {

namespace fs = std::filesystem;

const std::vector<test::FixtureReader> READERS = {{"Level 1/Sam Sat", "c1.png"},
                                                  {"Level 2/Hop Bug", "c1.png"}};
const std::string BUILT_IN_COVER = test::pngBytes(4, 4, 255, 0, 0);
const std::string BUCKET_COVER = test::pngBytes(4, 4, 0, 255, 0);

class CatalogueLoaderTest : public WebTest {
  protected:
    CatalogueLoaderTest() : services(config) {
        writeFile(dir / "assets/Manifest.json", test::catalogueText("7", READERS));
        writeFile(dir / "assets/Covers.zip", zipBytes({{"c1.png", BUILT_IN_COVER}}));
        fs::create_directories(dir / "data");
        services.dataRoot = (dir / "data").string();
        services.assetsRoot = (dir / "assets").string();
        services.http = *http;
        services.zip = *zip;
        services.preferences = prefs;
        services.appFacts = facts;
        popup = engine.createObject("popup")->addComponent<PopupProbe>();
    }

    // The bucket-URL service names the bucket under /bucket, which serves the catalogue and the
    // covers; `coversStatus` other than 200 fails every request for the covers.
    void serve(int coversStatus) {
        server->Post("/bucket-url", [this](const httplib::Request& req, httplib::Response& res) {
            const std::lock_guard lock(m_mutex);
            m_bucketAsked = req.body;
            res.set_content(R"({"location": ")" + server.url("/bucket/") + R"("})", "application/json");
        });
        server->Get("/bucket/Manifest.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(test::catalogueText("8", READERS), "application/json");
        });
        server->Get("/bucket/Covers.zip", [coversStatus](const httplib::Request&, httplib::Response& res) {
            res.status = coversStatus;
            res.set_content(coversStatus == 200 ? zipBytes({{"c1.png", BUCKET_COVER}}) : "unavailable",
                            "application/zip");
        });
        server.start();
        config.bucketURLEndpoint = server.url("/bucket-url");
        config.globalBucketURL = server.url("/settings-bucket");
    }

    // Starts the loader as a routine of the bare behaviour, reporting to `reported`.
    void run() {
        loader.configure(services);
        CatalogueScreen screen;
        screen.popup = popup;
        screen.showCatalogue = [this](ReadersManifest manifest, std::shared_ptr<DataTree> tree) {
            reported.push_back("catalogue " + manifest.version.value_or("none") + ", " +
                               std::to_string(tree->subItems.size()) + " levels");
        };
        screen.showFirstLevel = [this] { reported.push_back("first level"); };
        screen.askAgainForCovers = [this] { reported.push_back("covers again"); };
        host->startRoutine(loader.run(*host, std::move(screen)));
    }
    bool firstLevelShown() const { return !reported.empty() && reported.back() == "first level"; }
    std::string bucketAsked() {
        const std::lock_guard lock(m_mutex);
        return m_bucketAsked;
    }
    std::string coversSet() const { return prefs.getString(std::string(PREF_COVERS)).value_or("<absent>"); }

    AppConfig config;
    AppServices services;
    MemoryPreferences prefs;
    test::TestAppFacts facts;
    CatalogueLoader loader;
    PopupProbe* popup = nullptr;
    std::vector<std::string> reported;

  private:
    std::mutex m_mutex;
    std::string m_bucketAsked;
};

TEST_F(CatalogueLoaderTest, AFirstStartShowsTheBucketsCatalogueThenItsCovers) {
    serve(200);
    run();
    frameUntil([&] { return firstLevelShown(); });

    EXPECT_EQ(bucketAsked(), "appName=duduziv");
    EXPECT_EQ(loader.bucketURL(), server.url("/bucket"));
    // The catalogue first, the grid once the bucket's covers are on disk; nothing was replaced
    // under a shown grid.
    EXPECT_EQ(reported, (std::vector<std::string>{"catalogue 8, 2 levels", "first level"}));
    EXPECT_EQ(readFile(dir / "data/Manifest.json"), test::catalogueText("8", READERS));
    EXPECT_EQ(readFile(dir / "data/Covers/c1.png"), BUCKET_COVER);
    EXPECT_EQ(readFile(dir / "data/Covers/files.txt"), "c1.png\n");
    EXPECT_EQ(coversSet(), "8");
    EXPECT_TRUE(popup->shown.empty());
}

TEST_F(CatalogueLoaderTest, CoversTheBucketCannotGiveStillLeadToTheGridAndAreToldInThePopup) {
    serve(503);
    run();
    frameUntil([&] { return firstLevelShown(); });

    EXPECT_EQ(reported, (std::vector<std::string>{"catalogue 8, 2 levels", "first level"}));
    ASSERT_EQ(popup->shown.size(), 1u);
    EXPECT_EQ(popup->shown[0].title, "Unable to update Covers!");
    EXPECT_NE(popup->shown[0].body.find("503"), std::string::npos) << popup->shown[0].body;
    // The built-in covers counted for no catalogue of the bucket's; they are not kept as its.
    EXPECT_EQ(coversSet(), std::string(BUILT_IN_COVERS_SET));
    EXPECT_FALSE(fs::exists(dir / "data/Covers/files.txt"));
}

TEST_F(CatalogueLoaderTest, WithoutTheBucketTheBuiltInCatalogueIsShown) {
    // Nothing listens where the settings and the bucket-URL service point.
    config.bucketURLEndpoint = refusedUrl("/bucket-url");
    config.globalBucketURL = refusedUrl("/bucket");
    run();
    frameUntil([&] { return firstLevelShown(); });

    EXPECT_EQ(reported, (std::vector<std::string>{"catalogue 7, 2 levels", "first level"}));
    EXPECT_EQ(loader.bucketURL(), config.globalBucketURL);
    EXPECT_EQ(readFile(dir / "data/Manifest.json"), test::catalogueText("7", READERS));
    EXPECT_TRUE(log->contains("Error getting bucketUrl:")) << log->text();
}

// Answers that never end, from the bucket-URL service and for the catalogue, stop at their bounds,
// and the start goes on with what it had: the settings' bucket, then the built-in catalogue.
TEST_F(CatalogueLoaderTest, RepliesWithoutEndStopAtTheirBoundsAndTheStartGoesOn) {
    const auto endless = [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
            const std::string chunk(64 * 1024, ' ');
            return sink.write(chunk.data(), chunk.size());
        });
    };
    server->Post("/bucket-url", endless);
    server->Get("/settings-bucket/Manifest.json", endless);
    server.start();
    config.bucketURLEndpoint = server.url("/bucket-url");
    config.globalBucketURL = server.url("/settings-bucket");
    run();
    frameUntil([&] { return firstLevelShown(); });

    EXPECT_EQ(loader.bucketURL(), config.globalBucketURL);
    EXPECT_TRUE(log->contains("Error getting bucketUrl:Network Error: " +
                              replyTooLarge(WebRequests::TEXT_REPLY_MAX_BYTES)))
        << log->text();
    EXPECT_TRUE(log->contains(replyTooLarge(MANIFEST_MAX_BYTES))) << log->text();
    EXPECT_EQ(reported.front(), "catalogue 7, 2 levels");
    EXPECT_EQ(readFile(dir / "data/Manifest.json"), test::catalogueText("7", READERS));
}

// A cached catalogue larger than any the app takes was not stored by it: it is not parsed whole
// but replaced with the built-in one, as a cached catalogue that does not read is.
TEST_F(CatalogueLoaderTest, ACachedCatalogueLargerThanAnyTakenIsReplacedWithTheBuiltInOne) {
    std::string huge = test::catalogueText("9", READERS);
    huge.insert(1, R"("padding":")" + std::string(MANIFEST_MAX_BYTES, ' ') + R"(",)");
    writeFile(dir / "data/Manifest.json", huge);
    config.bucketURLEndpoint = refusedUrl("/bucket-url");
    config.globalBucketURL = refusedUrl("/bucket");
    run();
    frameUntil([&] { return firstLevelShown(); });

    EXPECT_EQ(reported.front(), "catalogue 7, 2 levels");
    // Compared as a truth: a failure would print sixteen megabytes.
    EXPECT_TRUE(readFile(dir / "data/Manifest.json") == test::catalogueText("7", READERS));
    EXPECT_TRUE(log->contains("bytes a catalogue may have")) << log->text().substr(0, 4000);
}

}  // namespace
}  // namespace wf::webtest
