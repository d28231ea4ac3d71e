// The Library page of the settings panel: what the device holds per level, and the grown-ups'
// actions on the whole library.

#include "settings/ui_library_page.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "catalogue/storage_layout.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/log.h"
#include "engine/text.h"
#include "home/home_screen_view.h"
#include "home/reader_installs.h"
#include "services/app_services.h"
#include "services/popup_dialog.h"

namespace wf {

namespace {

// The text at `path` below `obj`, whether or not the page is showing.
Text* textOf(GameObject* obj, const char* path) {
    GameObject* c = obj ? obj->findChild(path) : nullptr;
    return c ? c->getComponent<Text>() : nullptr;
}

std::string megabytes(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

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

}  // namespace

GameObject* UILibraryPage::rowAt(std::size_t index) {
    GameObject* rows = m_levelRows.get();
    GameObject* tmpl = m_levelRowTemplate.get();
    if (!rows || !tmpl)
        return nullptr;
    while (static_cast<std::size_t>(rows->childCount()) <= index)
        instantiate(tmpl, rows)->setName("level" + std::to_string(rows->childCount() - 1));
    return rows->child(static_cast<int>(index));
}

void UILibraryPage::configure(const AppServices& services) {
    m_services = &services;
}

void UILibraryPage::refresh() {
    HomeScreenView* home = homeScreen.get();
    const DataTree* tree = home ? home->catalogueTree() : nullptr;
    const std::string dataRoot = m_services ? m_services->dataRoot : std::string();
    m_levels = tree ? libraryLevels(*tree, dataRoot) : std::vector<LibraryLevel>{};
    for (std::size_t i = 0; i < m_levels.size(); ++i)
        if (GameObject* row = rowAt(i))
            fillRow(row, m_levels[i], i);
    if (GameObject* rows = m_levelRows.get())
        for (int i = static_cast<int>(m_levels.size()); i < rows->childCount(); ++i)
            rows->child(i)->setActive(false);

    if (Text* free = m_freeSpaceTxt.get()) {
        std::error_code ec;
        const auto space = m_services ? std::filesystem::space(dataRoot, ec) : std::filesystem::space_info{};
        free->text = m_services && !ec ? "Free space on this device: " + readableSize(space.available) : "";
    }
    if (Text* running = m_downloadsTxt.get()) {
        std::string names;
        if (const ReaderInstalls* installs = home ? home->readerInstalls() : nullptr)
            for (const std::string& id : installs->runningReaders())
                names += (names.empty() ? "" : ", ") + id;
        running->text = names.empty() ? "" : "Downloading now: " + names;
        if (!m_queue.empty())
            running->text += (names.empty() ? "" : "; ") + readersWord(m_queue.size()) + " waiting";
    }
    m_runningShown = home ? runningDownloads(*home) : 0;
}

void UILibraryPage::fillRow(GameObject* row, const LibraryLevel& level, std::size_t index) {
    row->setActive(true);
    const std::size_t total = level.installed.size() + level.notInstalled.size();
    std::string summary = level.name + ": " + std::to_string(level.installed.size()) + " of " +
                          readersWord(total) + " installed";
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
    button->setActive(!level.notInstalled.empty());
    const std::string caption = "Download all " + readersWord(level.notInstalled.size());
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
        bool known = true;
    };
    auto sum = std::make_shared<Sum>();
    const std::size_t wanted = level.notInstalled.size();
    for (const LibraryReader& reader : level.notInstalled) {
        installs->size({reader.levelName, reader.itemName, reader.data},
                       [self = Ref<UILibraryPage>(this), index, sum, wanted, caption](int64_t size) {
                           UILibraryPage* page = self.get();
                           if (!page)
                               return;
                           ++sum->answered;
                           sum->known = sum->known && size >= 0;
                           sum->bytes += std::max<int64_t>(size, 0);
                           if (sum->answered < wanted || !sum->known)
                               return;
                           // A row filled again meanwhile for other readers keeps its own caption.
                           Text* label = textOf(page->rowAt(index), "downloadAll/label");
                           if (label && label->text == caption) {
                               label->text = caption + " (" + megabytes(sum->bytes) + ")";
                               Log::info("Library: " + label->text);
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
        const bool queuedAlready = std::any_of(m_queue.begin(), m_queue.end(),
                                               [&](const LibraryReader& q) { return q.data == reader.data; });
        if (!queuedAlready)
            m_queue.push_back(reader);
    }
    startQueued();
    refresh();
}

void UILibraryPage::startQueued() {
    HomeScreenView* home = homeScreen.get();
    if (!home)
        return;
    while (!m_queue.empty() && runningDownloads(*home) < MAX_PARALLEL_DOWNLOADS) {
        LibraryReader next = std::move(m_queue.front());
        m_queue.pop_front();
        if (isInstalled(next.folder) || downloading(*home, next))
            continue;
        home->installReader({next.levelName, next.itemName, next.data});
    }
}

void UILibraryPage::update() {
    BaseUtilsMono::update();
    HomeScreenView* home = homeScreen.get();
    if (!home)
        return;
    if (!m_queue.empty())
        startQueued();
    // Filling reads the disk and asks sizes: only for a page someone looks at.
    GameObject* page = m_page.get();
    if (page && page->activeInHierarchy() && runningDownloads(*home) != m_runningShown)
        refresh();
}

void UILibraryPage::removeAllPressed() {
    HomeScreenView* home = homeScreen.get();
    PopupDialog* popup = home ? home->popup() : nullptr;
    if (!popup)
        return;
    std::vector<std::string> folders;
    for (const LibraryLevel& level : m_levels)
        for (const LibraryReader& reader : level.installed)
            folders.push_back(reader.folder);
    if (folders.empty()) {
        popup->show(
            "Remove all readers", "No readers are installed.", [] {}, "Ok", nullptr, "Cancel");
        return;
    }
    popup->show(
        "Remove all readers",
        "Do you wish to remove all " + readersWord(folders.size()) +
            " from your device?\nThe covers stay, and every reader can be downloaded again.",
        [self = Ref<UILibraryPage>(this), folders] {
            if (UILibraryPage* page = self.get()) {
                page->m_queue.clear();
                Log::info("Library: removing " + readersWord(folders.size()));
                page->removeNext(folders);
            }
        },
        "Remove", [] {}, "Cancel");
}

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
    home->removeReader(folder, [self = Ref<UILibraryPage>(this), rest = std::move(folders)] {
        if (UILibraryPage* page = self.get())
            page->removeNext(rest);
    });
}

void UILibraryPage::checkReadersPressed() {
    HomeScreenView* home = homeScreen.get();
    PopupDialog* popup = home ? home->popup() : nullptr;
    if (!popup)
        return;
    refresh();
    std::vector<LibraryReader> broken;
    for (const LibraryLevel& level : m_levels)
        for (const LibraryReader& reader : level.installed)
            if (!reader.missing.empty())
                broken.push_back(reader);
    Log::info("Library: check readers found " + readersWord(broken.size()) + " with missing files");
    if (broken.empty()) {
        popup->show(
            "Check readers", "Every installed reader has all its files.", [] {}, "Ok", nullptr, "Cancel");
        return;
    }
    std::string names;
    for (const LibraryReader& reader : broken)
        names += (names.empty() ? "" : "\n") + reader.id();
    popup->show(
        "Check readers",
        readersWord(broken.size()) + (broken.size() == 1 ? " is" : " are") + " missing files:\n" + names +
            "\n\nDownload " + (broken.size() == 1 ? "it" : "them") + " again?",
        [self = Ref<UILibraryPage>(this), broken] {
            if (UILibraryPage* page = self.get())
                page->downloadAgain(broken);
        },
        "Yes", [] {}, "No");
}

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
    auto next = [self = Ref<UILibraryPage>(this), reader, rest = std::move(readers)] {
        if (UILibraryPage* page = self.get()) {
            page->m_queue.push_back(reader);
            page->downloadAgain(rest);
        }
    };
    if (isInstalled(reader.folder))
        home->removeReader(reader.folder, std::move(next));
    else
        next();
}

void UILibraryPage::visitRefs(RefVisitor& visitor) {
    BaseUtilsMono::visitRefs(visitor);
    visitor(m_page);
    visitor(m_levelRows);
    visitor(m_levelRowTemplate);
    visitor(m_freeSpaceTxt);
    visitor(m_downloadsTxt);
    visitor(homeScreen);
}

}  // namespace wf
