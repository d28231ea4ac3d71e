#include "download_fixture.h"

#include <random>

#include "catalogue/storage_layout.h"
#include "engine/text.h"

namespace wf::test {

// The order matters, since files.txt is compared with it line by line. The close.png text differs
// from the built-in one, which shows whose file survived, and the __MACOSX entry must not be
// listed.
const std::vector<std::pair<std::string, std::string>>& DownloadTest::maxEntries() {
    static const std::vector<std::pair<std::string, std::string>> entries = {
        {"index.html", "<html>Max</html>"},
        {"close.png", "the archive's own close picture"},
        {"assets/pages/flashcards/index.html", "<html>cards</html>"},
        {"assets/pages/songs/song_as_sent/U01/P28/2/index.html", "<html>own song</html>"},
        {"__MACOSX/._index.html", "resource fork"},
    };
    return entries;
}

// Limited to GET, so the HEAD query for the size still answers at full speed and the question
// comes up promptly.
FaultRule slowDownload(const std::string& pattern, size_t bytesPerSecond) {
    FaultRule rule;
    rule.pattern = pattern;
    rule.method = "GET";
    rule.bytesPerSecond = bytesPerSecond;
    return rule;
}

void DownloadTest::SetUp() {
    const std::vector<FixtureReader> readers = {{std::string("Level 1/") + MAX, "c1.png", "2"},
                                                {"Level 1/Sun", "c2.png", "1"},
                                                {"Level 2/Fox", "c1.png", "1"},
                                                {"Level 2/Owl", "c2.png", "1"}};
    writeBuiltIn("1", readers);
    writeBucket("1", readers);
    // Each picture's content is its own name, so a test can tell which built-in file was copied
    // where.
    for (const char* name : {"panel", "link", "toggleRes", "close"})
        writeFile(assetsRoot / "images" / (std::string(name) + ".png"), std::string("built-in ") + name);
    writeZip(bucketDir / "Level 1" / (std::string(MAX) + ".zip"), maxEntries());
    // Incompressible and big enough that a throttled download stays running for a few seconds.
    std::mt19937 bytes(7);
    // The fixed seed gives the same bytes on each run.
    std::string filler(60000, '\0');
    for (char& c : filler)
        c = static_cast<char>(bytes() & 0xff);
    writeZip(bucketDir / "Level 1/Sun.zip", {{"index.html", "<html>Sun</html>"}, {"filler.bin", filler}});
    writeZip(bucketDir / "Level 2/Fox.zip", {{"index.html", "<html>Fox</html>"}, {"filler.bin", filler}});
    writeZip(bucketDir / "Level 2/Owl.zip", {{"index.html", "<html>Owl</html>"}});
    startCloud(faults());
    build([&](AppConfig& c, AppServices&) { c.appInfoURL = cloudUrl(""); });
    ASSERT_TRUE(runUntil([&] { return gridShown(); }, "the grid"));
    // The version check of the start-up ends (refused: the stand-in knows no credential) before
    // the tests count popups.
    ASSERT_TRUE(runUntil([&] { return log->contains("appVersionCheck getAccessToken error:"); },
                         "the version check"));
}

void DownloadTest::pressOk() {
    popup->onOkPressed();
    frames(8);
}

void DownloadTest::pressCancel() {
    popup->onCancelPressed();
    frames(8);
}

size_t DownloadTest::popupsShown() const {
    return log->count("popup.show(");
}

// Works on Level 1 only, because the reader is looked up there while the tap goes to whatever the
// grid shows. The reader must not be installed yet: a current one opens without a question and the
// wait fails. files.txt alone is not the end, so the running count must be back at zero too.
bool DownloadTest::install(int cell) {
    const ReaderData* r = reader(0, cell);
    const std::string folder = *readerLocalPath(*r->id);
    tap(cell);
    if (!waitForPopup("the download question"))
        return false;
    pressOk();
    return runUntil([&] { return installed(folder) && menu->readerInstalls()->running() == 0; },
                    "the installation");
}

}  // namespace wf::test
