// The Library page of the settings panel: what the device holds per level, and the grown-ups'
// actions on the whole library.

#include "settings/ui_library_page.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/log.h"
#include "engine/text.h"
#include "home/home_screen_view.h"
#include "home/reader_installs.h"
#include "platform/background_work.h"
#include "platform/translations.h"
#include "services/app_services.h"
#include "services/partial_download.h"
#include "services/popup_dialog.h"

namespace wf {

namespace {

// The text at `path` below `obj`, whether or not the page is showing.
Text* textOf(GameObject* obj, const char* path) {
    // A null object, a path that leads nowhere and an object without a Text all give null, so
    // callers need a single test.
    GameObject* c = obj ? obj->findChild(path) : nullptr;
    return c ? c->getComponent<Text>() : nullptr;
}

// Counts 1024 * 1024 bytes to the megabyte, with one decimal: 1572864 bytes give "1.5 MB". The
// largest int64_t gives 18 characters, which the buffer holds.
std::string megabytes(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// English on purpose of its use: it goes into log lines, while the texts on the page go through
// trPlural().
std::string readersWord(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " reader" : " readers");
}

bool downloading(const HomeScreenView& home, const LibraryReader& reader) {
    const ReaderInstalls* installs = home.readerInstalls();
    return installs && installs->state(reader.levelName + "/" + reader.itemName).phase ==
                           ReaderInstallState::Phase::Downloading;
}

std::size_t runningDownloads(const HomeScreenView& home) {
    const ReaderInstalls* installs = home.readerInstalls();
    return installs ? installs->running() : 0;
}

// The copy of `tmpl` at `index` in `rows`, made when there are fewer.
GameObject* copyAt(GameObject* rows, GameObject* tmpl, std::size_t index, const std::string& prefix) {
    if (!rows || !tmpl)
        return nullptr;
    // Each copy is already a child when its name is made, so the number is its own index: with no
    // rows yet, index 2 makes copies ending in 0, 1 and 2.
    while (static_cast<std::size_t>(rows->childCount()) <= index)
        instantiate(tmpl, rows)->setName(prefix + std::to_string(rows->childCount() - 1));
    return rows->child(static_cast<int>(index));
}

// Surplus rows are hidden and kept, so a longer list later shows them again instead of making new
// copies.
void hideFrom(GameObject* rows, std::size_t first) {
    if (rows)
        for (int i = static_cast<int>(first); i < rows->childCount(); ++i)
            rows->child(i)->setActive(false);
}

// Rounds to the nearest whole percent: a progress of 0.456 becomes 45.6, then 46.1, and shows as
// "46%" after two spaces. Nothing is added while the progress is unknown.
std::string progressText(const ReaderInstallState& state) {
    if (!state.progress)
        return "";
    return "  " + std::to_string(static_cast<int>(*state.progress * 100.0f + 0.5f)) + "%";
}

}  // namespace

// What one reading of the disk gives the page.
struct UILibraryPage::Reading {
    std::vector<LibraryLevel> levels;
    // Absent when the data root is empty or the disk query failed; the free-space text is then
    // left blank.
    std::optional<std::uint64_t> freeBytes;
};

GameObject* UILibraryPage::rowAt(std::size_t index) {
    return copyAt(m_levelRows.get(), m_levelRowTemplate.get(), index, "level");
}

GameObject* UILibraryPage::downloadRowAt(std::size_t index) {
    return copyAt(m_downloadRows.get(), m_downloadRowTemplate.get(), index, "download");
}

// Has to come before the first refresh(), which takes the data root and the background worker from
// m_services.
void UILibraryPage::configure(const AppServices& services) {
    m_services = services;
}

// Runs one reading at a time. A call made during a reading only asks for another after it, and the
// callbacks wait until no further reading is asked for. So `then` never runs on a reading that
// began before its call, such as one taken before a download ended.
void UILibraryPage::refresh(Callback then) {
    if (then)
        m_afterReading.push_back(std::move(then));
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    HomeScreenView* home = homeScreen.get();
    // Only until the first result is shown; later readings leave the old figures in place while
    // they run.
    if (!m_haveRead)
        if (Text* free = m_freeSpaceTxt.get())
            free->text = tr("Reading what is on this device\xE2\x80\xA6");
    // The tree is walked here, in the frame; the worker reads the disk for the folders alone.
    auto reading = std::make_shared<Reading>();
    const std::string dataRoot = m_services->dataRoot;
    if (const DataTree* tree = home ? home->catalogueTree() : nullptr)
        reading->levels = catalogueLevels(*tree, dataRoot);
    m_reading = true;
    // The worker holds the shared Reading and its own copy of the path, not the page, so the page
    // may go while the disk is being read.
    auto work = [reading, dataRoot] {
        reading->levels = measureLevels(std::move(reading->levels));
        std::error_code ec;
        // The error_code form reports a failure in `ec` instead of throwing on the worker.
        const auto space = std::filesystem::space(dataRoot, ec);
        if (!dataRoot.empty() && !ec)
            reading->freeBytes = space.available;
    };
    auto done = [self = Ref<UILibraryPage>(this), reading] {
        UILibraryPage* page = self.get();
        if (!page)
            return;
        page->m_reading = false;
        page->showReading(*reading);
        // The flag is cleared before the new reading starts; left set, it would make each reading
        // ask for another without end. The waiting callbacks stay in m_afterReading for that next
        // reading.
        if (std::exchange(page->m_readAgain, false)) {
            page->refresh();
            return;
        }
        // The list is taken out before it is walked, because a callback may call refresh() and so
        // add to m_afterReading.
        for (const Callback& after : std::exchange(page->m_afterReading, {}))
            after();
    };
    m_services->backgroundWork->run(Ref<UILibraryPage>(this), std::move(work), std::move(done));
}

void UILibraryPage::showReading(const Reading& reading) {
    m_haveRead = true;
    // From here on row i stands for m_levels[i]; the handlers for a level's buttons look the level
    // up by that index.
    m_levels = reading.levels;
    for (std::size_t i = 0; i < m_levels.size(); ++i)
        if (GameObject* row = rowAt(i))
            fillRow(row, m_levels[i], i);
    hideFrom(m_levelRows.get(), m_levels.size());
    if (Text* free = m_freeSpaceTxt.get())
        free->text = reading.freeBytes ? trFormat("Free space on this device: {size}",
                                                  {{"size", readableSize(*reading.freeBytes)}})
                                       : "";
    HomeScreenView* home = homeScreen.get();
    // update() compares against this count, so the disk is read again only once the number of
    // running downloads differs from it.
    m_runningShown = home ? runningDownloads(*home) : 0;
    fillDownloads();
}

// Redraws what changes while downloads run, without reading the disk: the running downloads with
// their progress, the two buttons of each level and the waiting count. update() calls it in each
// frame in which the page shows.
void UILibraryPage::fillDownloads() {
    HomeScreenView* home = homeScreen.get();
    const ReaderInstalls* installs = home ? home->readerInstalls() : nullptr;
    m_downloadsShown = installs ? installs->runningReaders() : std::vector<std::string>{};
    // Forgets the downloads that no longer run, whether they ended or were cancelled. Otherwise
    // levelDownloading() would go on calling their level busy and its stop button would stay.
    std::erase_if(m_started, [&](const auto& started) {
        return std::find(m_downloadsShown.begin(), m_downloadsShown.end(), started.first) ==
               m_downloadsShown.end();
    });
    for (std::size_t i = 0; i < m_downloadsShown.size(); ++i) {
        GameObject* row = downloadRowAt(i);
        // Without the row container or its template no later row can be made either.
        if (!row)
            break;
        row->setActive(true);
        if (Text* name = textOf(row, "name"))
            name->text = m_downloadsShown[i] + progressText(installs->state(m_downloadsShown[i]));
    }
    hideFrom(m_downloadRows.get(), m_downloadsShown.size());

    for (std::size_t i = 0; i < m_levels.size(); ++i) {
        GameObject* row = rowAt(i);
        GameObject* downloadAll = row ? row->findChild("downloadAll") : nullptr;
        GameObject* stop = row ? row->findChild("stopAll") : nullptr;
        const bool busy = levelDownloading(m_levels[i]);
        // The two buttons exclude each other, and a level that is idle with nothing missing shows
        // neither.
        if (downloadAll)
            downloadAll->setActive(!busy && !m_levels[i].notInstalled.empty());
        if (stop)
            stop->setActive(busy);
    }

    if (Text* running = m_downloadsTxt.get()) {
        running->text = m_downloadsShown.empty() ? "" : tr("Downloading now");
        // With 3 readers in the queue this reads "Downloading now; 3 readers waiting", or just "3
        // readers waiting" when nothing runs yet.
        if (!m_queue.empty())
            running->text += (m_downloadsShown.empty() ? "" : "; ") +
                             trPlural("{count} reader waiting", "{count} readers waiting", m_queue.size(),
                                      {{"count", std::to_string(m_queue.size())}});
    }
}

// Looks at what waits in m_queue or is recorded in m_started. A running download found in neither,
// such as one begun from outside this page, does not make its level busy.
bool UILibraryPage::levelDownloading(const LibraryLevel& level) const {
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [&](const LibraryReader& q) { return q.levelName == level.name; }) ||
           std::any_of(m_started.begin(), m_started.end(),
                       [&](const auto& started) { return started.second == level.name; });
}

void UILibraryPage::fillRow(GameObject* row, const LibraryLevel& level, std::size_t index) {
    row->setActive(true);
    // The plural form follows this total and not the installed count, as in "1 of 5 readers
    // installed" and "0 of 1 reader installed".
    const std::size_t total = level.installed.size() + level.notInstalled.size();
    std::string summary = trPlural("{level}: {installed} of {count} reader installed",
                                   "{level}: {installed} of {count} readers installed", total,
                                   {{"level", level.name},
                                    {"installed", std::to_string(level.installed.size())},
                                    {"count", std::to_string(total)}});
    // The first line gains the level's size on disk, and a second line names each installed reader
    // with its own size. A level with nothing installed keeps to the one line.
    if (!level.installed.empty()) {
        summary += ", " + readableSize(level.bytesOnDisk()) + "\n";
        for (std::size_t i = 0; i < level.installed.size(); ++i)
            summary += (i ? ", " : "") + level.installed[i].itemName + " (" +
                       readableSize(level.installed[i].bytesOnDisk) + ")";
    }
    if (Text* text = textOf(row, "summary"))
        text->text = summary;

    GameObject* button = row->findChild("downloadAll");
    if (!button)
        return;
    const std::size_t missing = level.notInstalled.size();
    // Besides being shown, the caption later tells a size answer whether the row still offers the
    // same download.
    const std::string caption = trPlural("Download all {count} reader", "Download all {count} readers",
                                         missing, {{"count", std::to_string(missing)}});
    const std::string logged = "Library: Download all " + readersWord(missing);
    if (Text* label = textOf(row, "downloadAll/label"))
        label->text = caption;
    HomeScreenView* home = homeScreen.get();
    ReaderInstalls* installs = home ? home->readerInstalls() : nullptr;
    if (!installs || level.notInstalled.empty())
        return;
    // The sizes come from the size queries a tap makes, answered from their cache when known.
    struct Sum {
        std::size_t answered = 0;
        int64_t bytes = 0;
        // Turns false at the first negative size and stays so; the label then keeps its plain
        // caption, since a sum without that reader would be too low.
        bool known = true;
    };
    // Shared by the callbacks, because answers may come after this method has returned.
    auto sum = std::make_shared<Sum>();
    // The full number is fixed before the first query, so answers that come at once cannot
    // complete the sum early.
    const std::size_t wanted = level.notInstalled.size();
    for (const LibraryReader& reader : level.notInstalled) {
        installs->size({reader.levelName, reader.itemName, reader.data},
                       [self = Ref<UILibraryPage>(this), index, sum, wanted, caption, logged](int64_t size) {
                           UILibraryPage* page = self.get();
                           if (!page)
                               return;
                           // The label changes with the last answer alone. Sizes of 1048576 and
                           // 2097152 bytes leave it as it is after the first and add " (3.0 MB)"
                           // after the second.
                           ++sum->answered;
                           sum->known = sum->known && size >= 0;
                           sum->bytes += std::max<int64_t>(size, 0);
                           if (sum->answered < wanted || !sum->known)
                               return;
                           // A row filled again meanwhile for other readers keeps its own caption.
                           Text* label = textOf(page->rowAt(index), "downloadAll/label");
                           // Adding the total makes the text differ from the caption, so when two
                           // fillings of the row have queries open, the first sum to complete is
                           // written and logged and the other is dropped.
                           if (label && label->text == caption) {
                               const std::string total = " (" + megabytes(sum->bytes) + ")";
                               label->text = caption + total;
                               Log::info(logged + total);
                           }
                       });
    }
}

void UILibraryPage::downloadAllPressed(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_levels.size())
        return;
    const LibraryLevel& level = m_levels[static_cast<std::size_t>(row)];
    Log::info("Library: download all of " + level.name + " (" + readersWord(level.notInstalled.size()) + ")");
    for (const LibraryReader& reader : level.notInstalled) {
        // A second press, or a reader queued before for another reason, must not put the same
        // reader in the queue twice.
        const bool queuedAlready = std::any_of(m_queue.begin(), m_queue.end(),
                                               [&](const LibraryReader& q) { return q.data == reader.data; });
        if (!queuedAlready)
            m_queue.push_back(reader);
    }
    // Starts as many as may run at once; update() starts the rest as others end.
    startQueued();
    refresh();
}

// Fills the free download places from the front of the queue. The running count is asked anew on
// each pass and covers all downloads of the home screen, so those begun elsewhere take up places
// too.
void UILibraryPage::startQueued() {
    HomeScreenView* home = homeScreen.get();
    if (!home)
        return;
    while (!m_queue.empty() && runningDownloads(*home) < MAX_PARALLEL_DOWNLOADS) {
        // Taken out before the checks below, so each pass shortens the queue and the loop ends
        // even when an install does not start.
        LibraryReader next = std::move(m_queue.front());
        m_queue.pop_front();
        // The reader may have been installed, or its download started another way, while it
        // waited.
        if (isInstalled(next.folder) || downloading(*home, next))
            continue;
        home->installReader({next.levelName, next.itemName, next.data});
        // Recorded only if the download really runs now. The record ties the reader to its level,
        // which is how stopLevelPressed() finds what to cancel.
        if (downloading(*home, next))
            m_started[next.id()] = next.levelName;
    }
}

void UILibraryPage::stopLevelPressed(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_levels.size())
        return;
    const std::string level = m_levels[static_cast<std::size_t>(row)].name;
    Log::info("Library: stop the download of " + level);
    // The waiting readers go before the running ones are cancelled; otherwise startQueued() would
    // put them into the places that become free.
    std::erase_if(m_queue, [&](const LibraryReader& q) { return q.levelName == level; });
    HomeScreenView* home = homeScreen.get();
    ReaderInstalls* installs = home ? home->readerInstalls() : nullptr;
    // Walks a copy, so the loop holds even if m_started changes while a download is being
    // cancelled.
    for (const auto& [id, levelName] : std::map(m_started))
        if (levelName == level && installs)
            installs->cancel(id);
    fillDownloads();
}

// The row is looked up in the list as it was last drawn, not in the downloads running now, so the
// one cancelled is the one the row named.
void UILibraryPage::stopPressed(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_downloadsShown.size())
        return;
    const std::string id = m_downloadsShown[static_cast<std::size_t>(row)];
    Log::info("Library: stop the download of " + id);
    HomeScreenView* home = homeScreen.get();
    if (ReaderInstalls* installs = home ? home->readerInstalls() : nullptr)
        installs->cancel(id);
}

void UILibraryPage::update() {
    Effects::update();
    HomeScreenView* home = homeScreen.get();
    if (!home)
        return;
    // Comes before the visibility test, so the queue goes on emptying while the page is hidden.
    if (!m_queue.empty())
        startQueued();
    // Filling reads the disk and asks sizes: only for a page someone looks at.
    GameObject* page = m_page.get();
    if (!page || !page->activeInHierarchy())
        return;
    if (runningDownloads(*home) != m_runningShown) {
        // Stored at once and not when the reading ends, so the following frames do not each ask
        // for another reading.
        m_runningShown = runningDownloads(*home);
        refresh();
    }
    fillDownloads();
}

void UILibraryPage::removeAllPressed() {
    // The disk is read first, so the number in the question is the present one and not that of the
    // last time the page was filled.
    refresh([self = Ref<UILibraryPage>(this)] {
        UILibraryPage* page = self.get();
        HomeScreenView* home = page ? page->homeScreen.get() : nullptr;
        PopupDialog* popup = home ? home->popup() : nullptr;
        if (!popup)
            return;
        std::size_t installed = 0;
        for (const LibraryLevel& level : page->m_levels)
            installed += level.installed.size();
        if (installed == 0) {
            popup->show(
                tr("Remove all readers"), tr("No readers are installed."), [] {}, tr("Ok"), nullptr,
                tr("Cancel"));
            return;
        }
        popup->show(
            tr("Remove all readers"),
            trPlural(
                "Do you wish to remove all {count} reader from your device?\nThe covers stay, and every "
                "reader can be downloaded again.",
                "Do you wish to remove all {count} readers from your device?\nThe covers stay, and every "
                "reader can be downloaded again.",
                installed, {{"count", std::to_string(installed)}}),
            [self] {
                // The answer may come long after the question, so the page is looked up again
                // before its routine starts.
                if (UILibraryPage* p = self.get())
                    p->startRoutine(p->removeAll());
            },
            tr("Remove"), [] {}, tr("Cancel"));
    });
}

Routine UILibraryPage::removeAll() {
    // Comes before the cancels: update() runs while this routine waits and would start queued
    // readers in the freed places.
    m_queue.clear();
    // A download running now would install a reader after the removal: each stops first, leaving
    // nothing of its archive, and the routine waits for its undo to have run.
    const Ref<HomeScreenView> home = homeScreen;
    if (ReaderInstalls* running = home.get() ? home.get()->readerInstalls() : nullptr) {
        for (const std::string& id : running->runningReaders())
            running->cancel(id, ReaderInstalls::Keep::Nothing);
        // A home screen that has gone counts as stopped, so the routine does not wait forever for
        // it.
        const std::function<bool()> stopped = [home] {
            const ReaderInstalls* installs = home.get() ? home.get()->readerInstalls() : nullptr;
            return !installs || installs->running() == 0;
        };
        co_await waitUntil(stopped);
    }
    // What is installed now, read again: a download may have ended while this waited.
    auto read = std::make_shared<bool>(false);
    // The flag is shared with the callback, which may outlive this routine. By the rule of
    // refresh(), it is set by a reading that began after the downloads had stopped, and m_levels
    // then holds that reading.
    refresh([read] { *read = true; });
    const std::function<bool()> isRead = [read] { return *read; };
    co_await waitUntil(isRead);

    std::vector<std::string> folders;
    for (const LibraryLevel& level : m_levels) {
        for (const LibraryReader& reader : level.installed)
            folders.push_back(reader.folder);
        // Bytes that earlier broken or stopped downloads kept are no reader to keep either.
        for (const LibraryReader& reader : level.notInstalled)
            dropPartial(readerArchiveDownloadPath(reader.folder));
    }
    Log::info("Library: removing " + readersWord(folders.size()));
    removeNext(folders);
}

// Removes one folder per call, from the back, and calls itself with the rest when that removal has
// ended: for A, B and C, it removes C and goes on with A and B. Folders no longer installed are
// passed over. When none is left, the grid and the page are filled again.
void UILibraryPage::removeNext(std::vector<std::string> folders) {
    HomeScreenView* home = homeScreen.get();
    if (!home)
        return;
    // Each removal goes through the interrupt-safe one of a single reader, one after the other,
    // on the home screen's step list, so it goes on when the panel closes.
    while (!folders.empty() && !isInstalled(folders.back()))
        folders.pop_back();
    if (folders.empty()) {
        Log::info("Library: every reader removed");
        home->refillGrid();
        refresh();
        return;
    }
    const std::string folder = folders.back();
    folders.pop_back();
    // The rest of the list travels in the callback and not in the page, so a page that has gone
    // ends the chain after the removal under way.
    home->removeReader(folder, [self = Ref<UILibraryPage>(this), rest = std::move(folders)] {
        if (UILibraryPage* page = self.get())
            page->removeNext(rest);
    });
}

void UILibraryPage::checkReadersPressed() {
    // Missing files are found by a reading of the disk, so the check waits for a new one instead
    // of judging by the last.
    refresh([self = Ref<UILibraryPage>(this)] {
        if (UILibraryPage* page = self.get())
            page->showCheckResult();
    });
}

void UILibraryPage::showCheckResult() {
    HomeScreenView* home = homeScreen.get();
    PopupDialog* popup = home ? home->popup() : nullptr;
    if (!popup)
        return;
    // Holds copies, because the dialog may stay open while another reading replaces m_levels.
    std::vector<LibraryReader> broken;
    for (const LibraryLevel& level : m_levels)
        for (const LibraryReader& reader : level.installed)
            if (!reader.missing.empty())
                broken.push_back(reader);
    Log::info("Library: check readers found " + readersWord(broken.size()) + " with missing files");
    if (broken.empty()) {
        popup->show(
            tr("Check readers"), tr("Every installed reader has all its files."), [] {}, tr("Ok"), nullptr,
            tr("Cancel"));
        return;
    }
    std::string names;
    for (const LibraryReader& reader : broken)
        names += (names.empty() ? "" : "\n") + reader.id();
    popup->show(
        tr("Check readers"),
        trPlural("{count} reader is missing files:\n{readers}\n\nDownload it again?",
                 "{count} readers are missing files:\n{readers}\n\nDownload them again?", broken.size(),
                 {{"count", std::to_string(broken.size())}, {"readers", names}}),
        [self = Ref<UILibraryPage>(this), broken] {
            if (UILibraryPage* page = self.get())
                page->downloadAgain(broken);
        },
        tr("Yes"), [] {}, tr("No"));
}

// Deals with one reader per call, from the back: removes it, queues it, then goes on with the
// rest. The call with an empty list starts the downloads and reads the disk again.
void UILibraryPage::downloadAgain(std::vector<LibraryReader> readers) {
    HomeScreenView* home = homeScreen.get();
    if (!home || readers.empty()) {
        startQueued();
        refresh();
        return;
    }
    // What is left of the reader goes first, so the new download unpacks into an empty folder.
    LibraryReader reader = std::move(readers.back());
    readers.pop_back();
    // The reader joins the queue only here, after its removal, because update() may start whatever
    // is queued in any frame and would otherwise unpack into a folder still being removed.
    auto next = [self = Ref<UILibraryPage>(this), reader, rest = std::move(readers)] {
        if (UILibraryPage* page = self.get()) {
            page->m_queue.push_back(reader);
            page->downloadAgain(rest);
        }
    };
    // A reader no longer installed by now needs no removal and is queued straight away.
    if (isInstalled(reader.folder))
        home->removeReader(reader.folder, std::move(next));
    else
        next();
}

void UILibraryPage::visitRefs(RefVisitor& visitor) {
    Effects::visitRefs(visitor);
    visitor(m_page);
    visitor(m_levelRows);
    visitor(m_levelRowTemplate);
    visitor(m_downloadRows);
    visitor(m_downloadRowTemplate);
    visitor(m_freeSpaceTxt);
    visitor(m_downloadsTxt);
    visitor(homeScreen);
}

}  // namespace wf
