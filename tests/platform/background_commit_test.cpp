#include "platform/background_commit.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wf {
namespace {

using test::namesIn;
using test::TempDir;
namespace fs = std::filesystem;

std::unique_ptr<AtomicFileWriter> written(const fs::path& target, const std::string& content) {
    auto writer = std::make_unique<AtomicFileWriter>();
    const Result<> opened = writer->open(target);
    EXPECT_TRUE(opened) << opened.error();
    const Result<> wrote = writer->write(content);
    EXPECT_TRUE(wrote) << wrote.error();
    return writer;
}

TEST(BackgroundCommit, LandsTheWholeFileInTheOrderHandedOverAndKeepRefusesAnExistingName) {
    TempDir dir;
    test::writeFile(dir / "kept.txt", "already here");
    const std::string big(3 << 20, 'b');
    // A large file first: the small ones after it still land after it, one at a time.
    std::vector<std::unique_ptr<BackgroundCommit>> commits;
    commits.push_back(std::make_unique<BackgroundCommit>(written(dir / "big.bin", big),
                                                         AtomicFileWriter::Existing::Replace));
    for (int i = 0; i < 5; ++i)
        commits.push_back(std::make_unique<BackgroundCommit>(written(dir / ("page" + std::to_string(i)), "p"),
                                                             AtomicFileWriter::Existing::Keep));
    commits.push_back(std::make_unique<BackgroundCommit>(written(dir / "kept.txt", "new"),
                                                         AtomicFileWriter::Existing::Keep));

    ASSERT_TRUE(commits.back()->waitFinished(20)) << "the disk thread never finished";
    for (std::size_t i = 0; i + 1 < commits.size(); ++i) {
        EXPECT_TRUE(commits[i]->finished()) << "commit " << i << " runs after the last one";
        EXPECT_TRUE(commits[i]->outcome()) << commits[i]->outcome().error();
    }
    EXPECT_EQ(test::readFile(dir / "big.bin"), big);
    EXPECT_EQ(test::readFile(dir / "page4"), "p");
    EXPECT_FALSE(commits.back()->outcome());
    EXPECT_EQ(commits.back()->outcome().error(), "File already exists: " + (dir / "kept.txt").string() +
                                                     ": " +
                                                     std::make_error_code(std::errc::file_exists).message());
    EXPECT_EQ(test::readFile(dir / "kept.txt"), "already here");
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"big.bin", "kept.txt", "page0", "page1", "page2", "page3", "page4"}))
        << "no temporary file is left";
}

// What a headless frame and a write of files.txt rely on: waiting for all ends once every commit
// handed over has, and a small file handed over whole replaces its target or fails at once.
TEST(BackgroundCommit, WaitingForAllSeesEveryCommitEndAndASmallFileReplacesItsTarget) {
    TempDir dir;
    test::writeFile(dir / "files.txt", "old\n");
    std::vector<std::unique_ptr<BackgroundCommit>> commits;
    commits.push_back(std::make_unique<BackgroundCommit>(written(dir / "big.bin", std::string(3 << 20, 'b')),
                                                         AtomicFileWriter::Existing::Replace));
    Result<std::unique_ptr<BackgroundCommit>> listing = commitInBackground(dir / "files.txt", "index.html\n");
    ASSERT_TRUE(listing) << listing.error();
    commits.push_back(std::move(*listing));

    ASSERT_TRUE(BackgroundCommit::waitAllFinished(20)) << "the disk thread never finished";
    for (const auto& commit : commits) {
        EXPECT_TRUE(commit->finished());
        EXPECT_TRUE(commit->outcome()) << commit->outcome().error();
    }
    EXPECT_EQ(test::readFile(dir / "files.txt"), "index.html\n");

    const Result<std::unique_ptr<BackgroundCommit>> nowhere =
        commitInBackground(dir / "missing/files.txt", "x");
    EXPECT_FALSE(nowhere);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"big.bin", "files.txt"}));
}

TEST(BackgroundCommit, ADroppedCommitLandsWholeOrNotAtAllAndNothingChangesAfterwards) {
    TempDir dir;
    const std::string big(2 << 20, 'x');
    std::vector<fs::path> targets;
    {
        // The later ones are still queued behind the large files when they are dropped.
        std::vector<std::unique_ptr<BackgroundCommit>> dropped;
        for (int i = 0; i < 8; ++i) {
            targets.push_back(dir / ("entry" + std::to_string(i)));
            dropped.push_back(std::make_unique<BackgroundCommit>(written(targets.back(), big),
                                                                 AtomicFileWriter::Existing::Keep));
        }
    }
    std::vector<std::string> landedAtDrop;
    for (const fs::path& target : targets) {
        if (fs::exists(target)) {
            EXPECT_EQ(fs::file_size(target), big.size()) << target;
            landedAtDrop.push_back(target.filename().string());
        }
    }
    // One more commit behind them all: once it has run, so has anything the drop left queued.
    BackgroundCommit last(written(dir / "last", "l"), AtomicFileWriter::Existing::Keep);
    ASSERT_TRUE(last.waitFinished(20));
    landedAtDrop.push_back("last");
    std::sort(landedAtDrop.begin(), landedAtDrop.end());
    EXPECT_EQ(namesIn(dir.path()), landedAtDrop) << "a file landed after its commit was dropped, or a "
                                                    "temporary file was left";
}

// The extras' last step (a store's write, then the record's removal) runs as a change: in turn
// after the files handed over before it, with its own outcome, and never once dropped unrun.
TEST(BackgroundCommit, AChangeRunsAfterTheCommitsBeforeItAndADroppedOneNeverRuns) {
    TempDir dir;
    // Holds the disk thread until released, so that what follows is certainly still queued.
    auto released = std::make_shared<std::atomic<bool>>(false);
    BackgroundCommit gate([released]() -> Result<> {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!*released && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return {};
    });
    const std::string big(3 << 20, 'b');
    BackgroundCommit file(written(dir / "big.bin", big), AtomicFileWriter::Existing::Replace);
    auto sawFile = std::make_shared<bool>(false);
    BackgroundCommit change([sawFile, target = dir / "big.bin", size = big.size()]() -> Result<> {
        std::error_code ec;
        *sawFile = fs::file_size(target, ec) == size;
        return Error{"the store refused"};
    });
    auto droppedRan = std::make_shared<bool>(false);
    {
        BackgroundCommit dropped([droppedRan]() -> Result<> {
            *droppedRan = true;
            return {};
        });
    }
    *released = true;
    BackgroundCommit last(written(dir / "last", "l"), AtomicFileWriter::Existing::Keep);
    ASSERT_TRUE(last.waitFinished(20)) << "the disk thread never finished";

    ASSERT_TRUE(change.finished());
    EXPECT_TRUE(*sawFile) << "the change ran before the file handed over ahead of it had landed";
    ASSERT_FALSE(change.outcome());
    EXPECT_EQ(change.outcome().error(), "the store refused");
    EXPECT_FALSE(*droppedRan);
}

// The end of a commit comes back at a drain of the hand-back, in the order handed over, with what
// the commit gave; a commit dropped before its end came back never calls back, though it landed.
TEST(BackgroundCommit, ItsEndComesBackAtADrainInOrderAndNeverForACommitThatWent) {
    TempDir dir;
    std::vector<std::string> ends;
    const auto record = [&ends](std::string name) {
        return
            [&ends, name](const Result<>& committed) { ends.push_back(name + (committed ? "" : " failed")); };
    };
    BackgroundCommit big(written(dir / "big.bin", std::string(3 << 20, 'b')),
                         AtomicFileWriter::Existing::Keep);
    big.whenFinished(record("big"));
    auto dropped =
        std::make_unique<BackgroundCommit>(written(dir / "dropped", "d"), AtomicFileWriter::Existing::Keep);
    dropped->whenFinished(record("dropped"));
    test::writeFile(dir / "refused", "already here");
    BackgroundCommit refused(written(dir / "refused", "r"), AtomicFileWriter::Existing::Keep);
    refused.whenFinished(record("refused"));
    ASSERT_TRUE(BackgroundCommit::waitAllFinished(20)) << "the disk thread never finished";
    EXPECT_TRUE(ends.empty()) << "no end before a drain";
    dropped.reset();
    HandBack::program().drain();
    EXPECT_EQ(ends, (std::vector<std::string>{"big", "refused failed"}));

    // Asked for after its end came back: at once.
    big.whenFinished(record("asked late"));
    EXPECT_EQ(ends.back(), "asked late");
    HandBack::program().drain();
    EXPECT_EQ(ends.size(), 3u) << "each end runs once";
}

}  // namespace
}  // namespace wf
