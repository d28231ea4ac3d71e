#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../platform/guarded_wait.h"
#include "../platform/temp_dir.h"
#include "catalogue/storage_layout.h"
#include "engine/log.h"
#include "fx_fixture.h"

namespace wf::test {
namespace {

namespace fs = std::filesystem;

// Real time that moves by a fixed amount every time it is read, so a batch's budget runs out after
// a known number of entries.
class SteppingClock : public Clock {
  public:
    double step = 0;
    double now() const override { return m_now += step; }

  private:
    mutable double m_now = 0;
};

class FolderRemovalTest : public FxTest {
  protected:
    FolderRemovalTest() : FxTest(std::make_shared<SteppingClock>()) {
        overlayObj = makeObject("overlay");
        overlay = overlayObj->addComponent<RecordingOverlay>();
    }
    SteppingClock& steppingClock() { return static_cast<SteppingClock&>(*clock); }
    std::string folder() const { return (dir.path() / "reader").string(); }
    void put(const std::string& relative, const std::string& content = "x") {
        writeFile(dir.path() / "reader" / relative, content);
    }
    bool has(const std::string& relative) const { return fs::exists(dir.path() / "reader" / relative); }
    // The start's clean-up of `root`, over frames until its one callback.
    void finishInterruptedChanges(const fs::path& root) {
        int done = 0;
        host->folderRemoval().finishInterruptedChanges(root.string(), [&] { ++done; });
        ASSERT_TRUE(test::waitFor(
            "the clean-up's callback", [&] { return done > 0; }, [&] { frames(1, 0.016); }));
        EXPECT_EQ(done, 1);
    }

    TempDir dir;
    GameObject* overlayObj = nullptr;
    RecordingOverlay* overlay = nullptr;
};

TEST_F(FolderRemovalTest, DeletesListedFilesThenTheListKeepingFoldersAndSkippingEmptyLines) {
    put("a/b.png");
    put("a/keep.png");
    put("files.txt", "a/\na/b.png\n\n");
    ScopedMemoryLog log;
    int done = 0;
    host->removeFilesInDir(folder(), [&] { ++done; });
    EXPECT_TRUE(has("a/b.png"));  // nothing before the next frame
    frames(1, 0.016);
    EXPECT_FALSE(has("a/b.png"));
    EXPECT_FALSE(has("files.txt"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "reader" / "a"));
    EXPECT_TRUE(has("a/keep.png"));
    EXPECT_EQ(done, 0);
    frames(1, 0.016);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(stepCount(), 0u);
    EXPECT_EQ(log->count("Deleting "), 2u) << log->text();
    EXPECT_TRUE(log->contains("Deleting " + folder() + "/a/b.png"));
    // The list was set aside as the removal's record at once, and that record goes last.
    EXPECT_TRUE(log->contains("Deleting " + folder() + "/removing.txt"));
    frames(2, 0.016);
    EXPECT_EQ(done, 1);
}

TEST_F(FolderRemovalTest, EmptyListDeletesOnlyItselfAndCallsBackOnTheSecondRun) {
    put("other.txt");
    put("files.txt", "");
    host->setLoadingScreen(overlay);
    int done = 0;
    host->removeFilesInDir(folder(), [&] { ++done; });
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"show 0.000000"}));
    frames(1, 0.016);
    EXPECT_FALSE(has("files.txt"));
    EXPECT_TRUE(has("other.txt"));
    EXPECT_EQ(done, 0);
    frames(1, 0.016);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"show 0.000000", "show 1.000000", "hide"}));
}

TEST_F(FolderRemovalTest, MissingListLogsAndNeverCallsBack) {
    fs::create_directories(folder());
    host->setLoadingScreen(overlay);
    ScopedMemoryLog log;
    int done = 0;
    host->removeFilesInDir(folder(), [&] { ++done; });
    EXPECT_TRUE(log->contains("REmovingFiles : " + folder() + "/files.txt NOT EXISTS!")) << log->text();
    frames(3, 0.016);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(stepCount(), 0u);
    EXPECT_TRUE(overlay->calls.empty());
}

TEST_F(FolderRemovalTest, EntriesOutsideTheFolderAreSkipped) {
    writeFile(dir.path() / "outside.txt", "keep");
    writeFile(dir.path() / "absolute.txt", "keep");
    put("sub/inside.txt");
    put("sub/deep.txt");
    put("files.txt", "../outside.txt\n" + (dir.path() / "absolute.txt").string() +
                         "\nsub/../../outside.txt\nsub/../sub/inside.txt\n./sub/deep.txt\n");
    int done = 0;
    host->removeFilesInDir(folder(), [&] { ++done; });
    frames(2, 0.016);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(fs::exists(dir.path() / "outside.txt"));
    EXPECT_TRUE(fs::exists(dir.path() / "absolute.txt"));
    EXPECT_FALSE(has("sub/inside.txt"));
    EXPECT_FALSE(has("sub/deep.txt"));
    EXPECT_FALSE(has("files.txt"));
}

TEST_F(FolderRemovalTest, BatchesStopAfterTenMillisecondsOfRealTime) {
    std::string list;
    for (int i = 0; i < 10; ++i) {
        put("f" + std::to_string(i));
        list += "f" + std::to_string(i) + "\n";
    }
    put("files.txt", list);
    host->setLoadingScreen(overlay);
    // 4 ms per reading: the first reading starts a batch, the budget is spent after three entries.
    steppingClock().step = 0.004;
    int done = 0;
    host->removeFilesInDir(folder(), [&] { ++done; });
    EXPECT_FALSE(has("files.txt")) << "the reader must stop counting as installed at once";
    std::vector<int> left;
    for (int frame = 0; frame < 4; ++frame) {
        engine.tick(0.016);
        int n = 0;
        for (int i = 0; i < 10; ++i)
            n += has("f" + std::to_string(i)) ? 1 : 0;
        left.push_back(n + (has("removing.txt") ? 1 : 0));
    }
    EXPECT_EQ(left, (std::vector<int>{8, 5, 2, 0}));
    EXPECT_EQ(done, 0);
    engine.tick(0.016);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(overlay->calls,
              (std::vector<std::string>{"show 0.000000", "show " + std::to_string(3.f / 11),
                                        "show " + std::to_string(6.f / 11),
                                        "show " + std::to_string(9.f / 11), "show 1.000000", "hide"}));
}

TEST_F(FolderRemovalTest, AtLeastOneEntryPerFrameWhateverTheClock) {
    put("a");
    put("b");
    put("files.txt", "a\nb\n");
    steppingClock().step = 1;  // every reading is far past the budget
    int done = 0;
    host->removeFilesInDir(folder(), [&] { ++done; });
    engine.tick(0.016);
    EXPECT_FALSE(has("a"));
    EXPECT_TRUE(has("b"));
    frames(2, 0.016);
    EXPECT_FALSE(has("files.txt"));
    engine.tick(0.016);
    EXPECT_EQ(done, 1);
}

TEST_F(FolderRemovalTest, CleanUpsOfTwoFoldersRunSideBySide) {
    put("x");
    put("files.txt", "x\n");
    writeFile(dir.path() / "second" / "y", "y");
    writeFile(dir.path() / "second" / "files.txt", "y\n");
    int done = 0;
    host->removeFilesInDir(folder(), [&] { ++done; });
    host->removeFilesInDir((dir.path() / "second").string(), [&] { ++done; });
    EXPECT_EQ(stepCount(), 2u);
    frames(2, 0.016);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(has("x"));
    EXPECT_FALSE(fs::exists(dir.path() / "second" / "y"));
}

TEST_F(FolderRemovalTest, AListThatCannotBeSetAsideKeepsEveryFileAndStillCallsBack) {
    put("a.png");
    put("files.txt", "a.png\n");
    fs::create_directories(dir.path() / "reader" / "removing.txt");  // no record can be written there
    host->setLoadingScreen(overlay);
    ScopedMemoryLog log;
    int done = 0;
    host->removeFilesInDir(folder(), [&] { ++done; });
    frames(3, 0.016);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(has("a.png"));
    EXPECT_EQ(readFile(dir.path() / "reader" / "files.txt"), "a.png\n");
    EXPECT_TRUE(log->contains("its files are kept")) << log->text();
    EXPECT_EQ(overlay->calls, std::vector<std::string>{"hide"});
    EXPECT_EQ(stepCount(), 0u);
}

// A removal or an undo is its owner's work: once the owner is destroyed nothing more is deleted and
// nothing is called back, and the record it left lets the next start finish the job.
TEST_F(FolderRemovalTest, ARemovalStopsWithItsOwnerAndTheNextStartFinishesIt) {
    struct Row {
        const char* what;
        const char* record;  // the list the folder holds before
        std::function<void(FolderRemoval, Callback)> start;
    };
    const std::vector<Row> rows = {
        {"removal", "files.txt",
         [this](FolderRemoval removal, Callback done) {
             removal.removeFilesInDir(folder(), std::move(done));
         }},
        {"undo", "installing.txt",
         [this](FolderRemoval removal, Callback done) {
             removal.undoUnfinishedChange(folder(), std::move(done));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string list;
        for (int i = 0; i < 6; ++i) {
            put("f" + std::to_string(i));
            list += "f" + std::to_string(i) + "\n";
        }
        put(row.record, list);
        steppingClock().step = 1;  // one entry per frame
        int done = 0;
        row.start(host->folderRemoval(), [&] { ++done; });
        frames(2, 0.016);
        int left = 0;
        for (int i = 0; i < 6; ++i)
            left += has("f" + std::to_string(i)) ? 1 : 0;
        ASSERT_EQ(left, 4) << "two frames, one entry each";

        engine.destroy(hostObj);
        frames(6, 0.016);
        int leftAfter = 0;
        for (int i = 0; i < 6; ++i)
            leftAfter += has("f" + std::to_string(i)) ? 1 : 0;
        EXPECT_EQ(leftAfter, left);
        EXPECT_EQ(done, 0);
        EXPECT_TRUE(has("removing.txt"));

        hostObj = makeObject("next start");
        host = hostObj->addComponent<HostMono>();
        finishInterruptedChanges(dir.path());
        EXPECT_EQ(test::namesIn(dir.path() / "reader"), std::vector<std::string>{});
    }
}

// What a crash can leave in a data folder, and what the next start must find: every change either
// finished or undone, no record left, nothing that no list names.
TEST_F(FolderRemovalTest, InterruptedChangesAreFinishedOrUndoneAndFinishedOnesLeftAlone) {
    const fs::path root = dir.path() / "data";
    auto at = [&](const std::string& rel, const std::string& content = "x") {
        writeFile(root / rel, content);
    };
    // A removal cut short: its record names what is left and what is gone already.
    at("Level 1/Gone Half/removing.txt", "a.png\nsub/b.png\nremoving.txt\n");
    at("Level 1/Gone Half/sub/b.png");
    // An unpacking cut short: a record, some entries, a half-written one, the archive.
    at("Level 1/Unpacking/installing.txt", "readerArchive.zip\nindex.html\npages/\npages/p.html\n");
    at("Level 1/Unpacking/readerArchive.zip");
    at("Level 1/Unpacking/index.html");
    at("Level 1/Unpacking/pages/.p.html.wf-part");
    // Cut short while the extra pictures were copied: the list is written, the record is not gone.
    at("Level 2/Extras/installing.txt", "readerArchive.zip\nindex.html\nclose.png\n");
    at("Level 2/Extras/files.txt", "index.html\n");
    at("Level 2/Extras/index.html");
    at("Level 2/Extras/.close.png.wf-part");
    // Finished ones: an installed reader and the covers.
    at("Level 2/Installed/files.txt", "index.html\n");
    at("Level 2/Installed/index.html");
    at("Covers/files.txt", "c1.png\n");
    at("Covers/c1.png");

    ScopedMemoryLog log;
    finishInterruptedChanges(root);

    for (const char* folder : {"Level 1/Gone Half", "Level 1/Unpacking", "Level 2/Extras"}) {
        SCOPED_TRACE(folder);
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file())
                left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{});
        EXPECT_FALSE(isInstalled((root / folder).string()));
    }
    EXPECT_TRUE(fs::is_directory(root / "Level 1/Unpacking/pages")) << "folders stay, as after a removal";
    EXPECT_TRUE(isInstalled((root / "Level 2/Installed").string()));
    EXPECT_TRUE(fs::exists(root / "Level 2/Installed/index.html"));
    EXPECT_TRUE(isInstalled((root / "Covers").string()));
    EXPECT_TRUE(fs::exists(root / "Covers/c1.png"));
    EXPECT_EQ(log->count("Finishing an interrupted change in "), 3u) << log->text();

    // Nothing left to do: the callback comes at once.
    int again = 0;
    host->folderRemoval().finishInterruptedChanges(root.string(), [&] { ++again; });
    EXPECT_EQ(again, 1);
}

// The covers folder's pictures are not listed on the way (a large library has thousands), but an
// unpacking of the covers that a crash cut short is found and undone like any other.
TEST_F(FolderRemovalTest, AnInterruptedCoversUnpackingIsUndone) {
    const fs::path root = dir.path() / "data";
    writeFile(root / "Covers/installing.txt", "c1.png\nc2.png\n");
    writeFile(root / "Covers/c1.png", "x");
    writeFile(root / "Covers/.c2.png.wf-part", "x");
    ScopedMemoryLog log;
    finishInterruptedChanges(root);
    EXPECT_TRUE(log->contains("Finishing an interrupted change in " + (root / "Covers").string()))
        << log->text();
    EXPECT_FALSE(fs::exists(root / "Covers/c1.png"));
    EXPECT_FALSE(fs::exists(root / "Covers/.c2.png.wf-part"));
    EXPECT_FALSE(fs::exists(root / "Covers/installing.txt"));
}

}  // namespace
}  // namespace wf::test
