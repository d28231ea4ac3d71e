// RootLevelPages and MainO::autoGenerateRootLevelHtmls: a copy of every deeper page directly in
// its lesson's top folder, with its relative links pointed back into the folders it came from.

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"
#include "lessons/lesson_entry_rules.h"
#include "lessons/lesson_paths.h"
#include "lessons/main_o.h"
#include "lessons/root_level_pages.h"
#include "services/frame_budget.h"
#include "services/text_files.h"

namespace fs = std::filesystem;

namespace wf {

namespace {

// Searching resumes after the inserted text, so a `to` that contains `from`, as in the link
// rewriting below, is not matched again and the loop ends. `from` must not be empty: it would
// match at every position without end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

}  // namespace

// Gives a name only to an ".html" page with at least two slashes and no "._" in its path.
// "Pack/level_2/html/p3.html" is first flattened to "Pack/level_2 html p3.html"; the shortenings
// then make it "Pack/lv2 p3.html".
std::optional<std::string> rootLevelPageName(const std::string& P) {
    const std::size_t firstSlash = P.find('/');
    const std::size_t restSlash =
        firstSlash == std::string::npos ? std::string::npos : P.find('/', firstSlash + 1);
    if (!P.ends_with(".html") || P.find("._") != std::string::npos || restSlash == std::string::npos)
        return std::nullopt;
    const std::string file = P.substr(P.rfind('/') + 1);
    const std::string top = P.substr(0, firstSlash);
    const std::string rest = P.substr(firstSlash + 1);
    std::string flatDirs = rest.substr(0, rest.rfind('/'));
    replaceAll(flatDirs, "/", " ");
    std::string newName = top + "/" + flatDirs + " " + file;
    replaceAll(newName, "index.", "i");
    replaceAll(newName, "level_", "lv");
    replaceAll(newName, " html ", " ");
    return newName;
}

RootLevelPages::RootLevelPages(std::string root, std::vector<std::string> filePaths, PackageGround ground)
    : m_root(std::move(root)),
      m_filePaths(std::move(filePaths)),
      m_ownedBefore(std::move(ground.ownedBefore)),
      m_levelFolders(std::move(ground.levelFolders)) {}

RootLevelPages::~RootLevelPages() = default;

// Finished is not the same as succeeded: a failed copy counts as settled too, and so does a page
// that needed no copy.
bool RootLevelPages::settled() const {
    return std::all_of(m_writing.begin(), m_writing.end(),
                       [](const Page& page) { return !page.copy || page.copy->finished(); });
}

// Does at least one advance per call, so work moves on even in a frame whose budget is already
// spent. The call that finishes the last page still returns false; the next one returns true.
bool RootLevelPages::step(const Time& time) {
    if (done())
        return true;
    const FrameBudget budget(time, FRAME_BATCH_SECONDS);
    do {
        advance(budget.remaining());
    } while (!budget.spent() && !done());
    return false;
}

// Blocks the caller. The one second limits a single wait, not the whole run: a slower copy is
// simply waited for again.
void RootLevelPages::runToEnd() {
    while (!done())
        advance(1.0);
}

// One small action per call, in this order: take a finished page off the queue, else start another
// while there is room, else wait. Waiting comes last, so the disk is waited for only when nothing
// else can be done.
void RootLevelPages::advance(double waitSeconds) {
    if (finishFront())
        return;
    if (m_next < m_filePaths.size() && m_writing.size() < MAX_WRITING)
        startNext();
    else
        waitForFront(waitSeconds);
}

// Only the front is looked at, even if a later copy finishes sooner, so the pages keep the order
// of the file paths.
bool RootLevelPages::finishFront() {
    if (m_writing.empty())
        return false;
    Page& front = m_writing.front();
    if (front.copy) {
        if (!front.copy->finished())
            return false;
        if (const Result<>& synced = front.copy->outcome(); !synced) {
            Log::warning("failed to autogenerate " + front.name + " e:" + synced.error());
            // A failed copy leaves the queue without joining the pages. It still counts as
            // progress, since its slot is free again.
            m_writing.pop_front();
            return true;
        }
        Log::info("Write new file " + front.name);
    }
    m_pages.push_back(std::move(front.name));
    m_writing.pop_front();
    return true;
}

void RootLevelPages::waitForFront(double seconds) const {
    if (!m_writing.empty() && m_writing.front().copy)
        m_writing.front().copy->waitFinished(seconds);
}

void RootLevelPages::startNext() {
    // Moves on before any check, so a page that is skipped or fails below is not tried again and
    // costs only itself.
    const std::string& P = m_filePaths[m_next++];
    if (!P.ends_with(".html") || P.find("._") != std::string::npos)
        return;
    const std::size_t firstSlash = P.find('/');
    // A page at the archive's top level, or directly in a top folder, is a page of the list as it
    // is; nothing is written for it.
    const std::size_t restSlash =
        firstSlash == std::string::npos ? std::string::npos : P.find('/', firstSlash + 1);
    const std::optional<std::string> source = pathInsideRoot(m_root, P);
    if (!source) {
        Log::warning("failed to autogenerate " + P + " e:the name leads out of the data folder");
        return;
    }
    if (restSlash == std::string::npos) {
        // Queued without a copy rather than added to the pages at once, so it keeps its place
        // behind copies still being synced.
        m_writing.push_back({P, nullptr});
        return;
    }
    Result<std::string> read = wf::readTextFile(*source);
    if (!read) {
        Log::warning("failed to autogenerate " + P + " e:" + read.error());
        return;
    }
    std::string text = std::move(read).value();
    const std::string rest = P.substr(firstSlash + 1);
    const std::string dirs = rest.substr(0, rest.rfind('/'));
    // For "Pack/a/b/p.html" the folders are "a/b", so src="x.png" becomes src="a/b/x.png", which
    // reaches the same picture from "Pack/".
    replaceAll(text, "src=\"", "src=\"" + dirs + "/");
    replaceAll(text, "href=\"", "href=\"" + dirs + "/");
    // The checks above have already ruled out each case in which rootLevelPageName returns
    // nothing, so there is a value to take.
    const std::string newName = *rootLevelPageName(P);

    const std::optional<std::string> target = pathInsideRoot(m_root, newName);
    if (!target) {
        Log::warning("failed to autogenerate " + newName + " e:the name leads out of the data folder");
        return;
    }
    if (const std::optional<std::string> refusal = lessonEntryRefusal(newName, m_levelFolders)) {
        Log::warning("failed to autogenerate " + newName + " e:" + *refusal);
        return;
    }
    // Rewritten when this package wrote it before; another's file with that name stays theirs.
    std::error_code ec;
    const bool ownedEarlier =
        std::find(m_ownedBefore.begin(), m_ownedBefore.end(), newName) != m_ownedBefore.end();
    // The link itself is examined, not what it points to, so a link whose target is gone also
    // counts as a file already there.
    if (!ownedEarlier && fs::exists(fs::symlink_status(*target, ec))) {
        Log::warning("failed to autogenerate " + newName + " e:a file of that name is already there");
        return;
    }
    // Each copy synced in the frame cost a busy disk a tenth of a second and more: the sync waits
    // on the disk thread, and the page joins the list only once it is done.
    Result<std::unique_ptr<BackgroundCommit>> copy = commitInBackground(*target, text);
    if (!copy) {
        Log::warning("failed to autogenerate " + newName + " e:" + copy.error());
        return;
    }
    m_writing.push_back({newName, std::move(*copy)});
}

// Does the whole job in one blocking call, with the same steps as the version spread over frames.
// A page that failed is only logged and is absent from the returned list.
std::vector<std::string> MainO::autoGenerateRootLevelHtmls(const std::string& root,
                                                           const std::vector<std::string>& filePaths,
                                                           const std::vector<std::string>& ownedBefore) {
    RootLevelPages pages(root, filePaths, PackageGround{catalogueLevelFolders(root), ownedBefore});
    pages.runToEnd();
    return pages.takePages();
}

}  // namespace wf
