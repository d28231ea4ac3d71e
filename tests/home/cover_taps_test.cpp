// CoverTaps on its own, with no home screen: which question or page a tap gives for what is on
// disk, the stored version, delete mode and the content kind, and what each answer asks of the
// screen, in order. The archive's size comes from a loopback server.

#include "home/cover_taps.h"

#include <gtest/gtest.h>

#include <atomic>

#include "../services/web_fixture.h"
#include "catalogue/data_tree.h"
#include "catalogue/reader_data.h"
#include "catalogue/storage_layout.h"
#include "home/reader_installs.h"
#include "home/ui_menu_icon.h"
#include "platform/null_facilities.h"

namespace wf::webtest {
namespace {

namespace fs = std::filesystem;

constexpr int64_t ARCHIVE_BYTES = 3 * 1048576 + 17;

class CoverTapsTest : public WebTest {
  protected:
    CoverTapsTest() : services(config) {
        services.dataRoot = (dir / "data").string();
        services.http = *http;
        services.preferences = prefs;
        DataTree& book = level.findOrCreateSubItem("Book");
        book.readerData.emplace();
        book.readerData->id = "L/Book";
        book.readerData->version = "2";

        container = engine.createObject("cells");
        cell = engine.createObject("cell", container);
        icon = cell->addComponent<UIMenuIcon>();
        popup = engine.createObject("popup")->addComponent<PopupProbe>();

        server->Get("/b/L/Book.zip", [this](const httplib::Request& req, httplib::Response& res) {
            sizeQueries += req.method == "HEAD";
            res.set_content(std::string(ARCHIVE_BYTES, 'z'), "application/zip");
        });
        server.start();
        installs = hostObj->addComponent<ReaderInstalls>();
        installs->configure(services);
        installs->bucketURL = [this] { return server.url("/b"); };
        taps.configure(services);
    }

    std::string folder() const { return (dir / "data/L/Book").string(); }
    void installOnDisk(const char* storedVersion) {
        writeFile(fs::path(folder()) / "index.html", "<html>");
        writeFile(fs::path(folder()) / "files.txt", "index.html\n");
        ASSERT_TRUE(prefs.setString("L/Book", storedVersion));
    }
    // The screen as the taps see it; every request it gets is written down in `asked`.
    CoverTapScreen screen() {
        CoverTapScreen s;
        s.shownGrid = [this] {
            return ShownGrid{showNoLevel ? nullptr : &level, container, contentKind, deleteMode};
        };
        s.popup = popup;
        s.installs = installs;
        s.open = [this](const std::string& url, const std::optional<std::string>& readerId) {
            asked.push_back("open " + url + " " + readerId.value_or("-"));
        };
        s.install = [this](const ReaderInstalls::Reader& reader) {
            asked.push_back("install " + reader.id());
        };
        s.remove = [this](const std::string& removed, Callback done) {
            asked.push_back("remove " + removed);
            done();
        };
        s.leaveDeleteMode = [this] { asked.push_back("leave delete mode"); };
        return s;
    }
    // A tap, then frames until the question is up or, for a tap that asks nothing, a few frames.
    void tap(GameObject* tapped, int songId, bool asks) {
        taps.decide(screen(), tapped, songId);
        if (asks)
            frameUntil([&] { return !popup->shown.empty(); });
        else
            frames(5);
    }

    AppConfig config;
    AppServices services;
    MemoryPreferences prefs;
    DataTree level{"L"};
    GameObject* container = nullptr;
    GameObject* cell = nullptr;
    UIMenuIcon* icon = nullptr;
    PopupProbe* popup = nullptr;
    ReaderInstalls* installs = nullptr;
    CoverTaps taps;
    int contentKind = CONTENT_READERS;
    bool deleteMode = false;
    bool showNoLevel = false;
    std::vector<std::string> asked;
    std::atomic<int> sizeQueries = 0;
};

TEST_F(CoverTapsTest, AnInstalledCurrentReaderOpensThePageOfTheKindWithoutAsking) {
    installOnDisk("2");
    const std::string url = "file://" + folder();
    struct Case {
        int kind;
        int songId;
        std::string opened;  // empty: nothing opens
    };
    const Case cases[] = {
        {CONTENT_READERS, -1, url + READER_PAGE + " L/Book"},
        {CONTENT_FLASHCARDS, -1, url + FLASHCARDS_PAGE + " -"},
        {CONTENT_SONGS, 0, url + ABC_SONG_PAGE + " -"},
        {CONTENT_SONGS, 2, url + GOODBYE_SONG_PAGE + " -"},
        // The reader has no song of its own.
        {CONTENT_SONGS, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " song " + std::to_string(c.songId));
        asked.clear();
        contentKind = c.kind;
        tap(cell, c.songId, false);
        EXPECT_TRUE(popup->shown.empty());
        if (c.opened.empty())
            EXPECT_TRUE(asked.empty());
        else
            EXPECT_EQ(asked, std::vector<std::string>{"open " + c.opened});
    }
}

TEST_F(CoverTapsTest, EachChangeIsAskedFirstAndItsAnswerAsksTheScreenInOrder) {
    struct Case {
        const char* name;
        const char* storedVersion;  // nullptr: not installed
        bool deleteMode;
        const char* title;
        std::string body;
        std::vector<std::string> onOk;
    };
    const Case cases[] = {
        {"not installed",
         nullptr,
         false,
         "Book not downloaded",
         "Will you download and unzip\nBook now?\nDownload size is 3MBs.",
         {"install L/Book"}},
        // Delete mode changes nothing for a reader that is not there to remove.
        {"not installed, delete mode",
         nullptr,
         true,
         "Book not downloaded",
         "Will you download and unzip\nBook now?\nDownload size is 3MBs.",
         {"install L/Book"}},
        {"an older version",
         "1",
         false,
         "Update Book",
         "A newer version of Book is available!\n Update size is 3MBs.\nDownload now?",
         {"remove " + folder(), "leave delete mode", "install L/Book"}},
        {"installed, delete mode",
         "2",
         true,
         "Remove Book",
         "Do you wish to uninstall Book from your device?",
         {"remove " + folder()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        if (c.storedVersion)
            installOnDisk(c.storedVersion);
        popup->shown.clear();
        asked.clear();
        deleteMode = c.deleteMode;
        icon->setStatus(UIMenuIcon::STATUS_CANDELETE);

        tap(cell, -1, true);
        ASSERT_EQ(popup->shown.size(), 1u);
        EXPECT_EQ(popup->shown[0].title, c.title);
        EXPECT_EQ(popup->shown[0].body, c.body);
        EXPECT_TRUE(asked.empty()) << "asked before the answer: " << asked.front();
        popup->shown[0].onOk();
        EXPECT_EQ(asked, c.onOk);
        if (c.deleteMode && c.storedVersion) {
            EXPECT_EQ(icon->currentStatus, UIMenuIcon::STATUS_CANDOWNLOAD);
        }
        popup->shown[0].onCancel();
        EXPECT_EQ(asked, c.onOk) << "a cancel asks nothing";
    }
    // The size was asked of the server once and kept for the later questions.
    EXPECT_EQ(sizeQueries, 1);
}

TEST_F(CoverTapsTest, ATapOnNoReaderOfTheShownLevelIsIgnored) {
    installOnDisk("2");
    level.findOrCreateSubItem("Heading");  // an entry with no reader behind it
    GameObject* headingCell = engine.createObject("heading cell", container);
    GameObject* surplusCell = engine.createObject("surplus cell", container);
    GameObject* elsewhere = engine.createObject("elsewhere");
    for (GameObject* tapped : {static_cast<GameObject*>(nullptr), elsewhere, headingCell, surplusCell}) {
        SCOPED_TRACE(tapped ? tapped->name() : std::string("no cell"));
        tap(tapped, -1, false);
        EXPECT_TRUE(popup->shown.empty());
        EXPECT_TRUE(asked.empty());
    }
    // With no level shown, not even the reader's own cell opens.
    showNoLevel = true;
    tap(cell, -1, false);
    EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace wf::webtest
