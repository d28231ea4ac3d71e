#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/hand_back.h"

namespace wf {

// An AtomicFileWriter's commit (fsync, rename, fsync of the folder) done on the program's disk
// thread, so that a frame never waits for the disk: a sync can take a tenth of a second and more
// on a busy device, most of all after a large file. The order and the guarantee stay those of
// commit(); only the waiting moves. Commits run one at a time, in the order they were handed
// over, so two writes of one name land in that order. One may be made on any thread; its end
// comes back through the program's HandBack, on the main thread.
class BackgroundCommit {
  public:
    struct Job;

    // Hands the written, still open `writer` over; its commit starts as soon as the thread is free.
    BackgroundCommit(std::unique_ptr<AtomicFileWriter> writer, AtomicFileWriter::Existing existing);
    // A durable change that is not one file's write (a store's write, a record's removal), run on
    // the disk thread in turn with the commits; its outcome is what `change` gives. `change` must
    // touch only what is safe to use from another thread while the main thread runs.
    explicit BackgroundCommit(std::function<Result<>()> change);
    // A commit that has not started is dropped with its temporary file (a change, unrun); one
    // under way is waited for. Either way nothing lands under the name after this.
    ~BackgroundCommit();
    BackgroundCommit(const BackgroundCommit&) = delete;
    BackgroundCommit& operator=(const BackgroundCommit&) = delete;

    // On the main thread: `ended` runs with what commit() gave, at the drain of the hand-back after
    // the commit has finished (at once if that drain has been), and never once this is destroyed.
    // Ends come back in the order they were asked for.
    void whenFinished(std::function<void(const Result<>&)> ended);

    // Whether the disk thread has finished the commit, read at once: for work that waits for the
    // disk inside its own frame's budget (the unpacker); everything else takes whenFinished.
    bool finished() const;
    // Waits up to `seconds` for the commit; true once it has finished.
    bool waitFinished(double seconds) const;
    // Only once finished: what commit() gave.
    const Result<>& outcome() const;
    // Waits up to `seconds` until every commit handed over so far has finished, so that the next
    // drain of the hand-back runs their ends; true once they have.
    static bool waitAllFinished(double seconds);

  private:
    void handedBack();

    std::shared_ptr<Job> m_job;  // shared with the disk thread's queue until it has run
    std::function<void(const Result<>&)> m_ended;
    bool m_askedForEnd = false;
    bool m_handedBack = false;
    Lifetime m_lifetime;
};

// A small file that something trusts by its name, written whole beside `target` and committed on
// the disk thread: the write of writeFileAtomically without the frame waiting for the sync. Fails
// as the writer's open or write would.
Result<std::unique_ptr<BackgroundCommit>> commitInBackground(const std::filesystem::path& target,
                                                             std::string_view content);

}  // namespace wf
