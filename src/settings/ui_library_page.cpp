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
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "widgets/ui_popup.h"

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

bool downloading(const UIIconsMenu& menu, const LibraryReader& reader) {
    return menu.installState(reader.levelName + "/" + reader.itemName).phase ==
           ReaderInstallState::Phase::Downloading;
}

std::size_t runningDownloads(const UIIconsMenu& menu) {
    const ReaderInstalls* installs = menu.installs.get();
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

void UILibraryPage::refresh() {
    UIIconsMenu* menu = iconsMenu.get();
    m_levels =
        menu && menu->rootMenu ? libraryLevels(*menu->rootMenu, menu->dataRoot) : std::vector<LibraryLevel>{};
    for (std::size_t i = 0; i < m_levels.size(); ++i)
        if (GameObject* row = rowAt(i))
            fillRow(row, m_levels[i], i);
    if (GameObject* rows = m_levelRows.get())
        for (int i = static_cast<int>(m_levels.size()); i < rows->childCount(); ++i)
            rows->child(i)->setActive(false);

    if (Text* free = m_freeSpaceTxt.get()) {
        std::error_code ec;
        const auto space = menu ? std::filesystem::space(menu->dataRoot, ec) : std::filesystem::space_info{};
        free->text = menu && !ec ? "Free space on this device: " + readableSize(space.available) : "";
    }
    if (Text* running = m_downloadsTxt.get()) {
        std::string names;
        if (const ReaderInstalls* installs = menu ? menu->installs.get() : nullptr)
            for (const std::string& id : installs->runningReaders())
                names += (names.empty() ? "" : ", ") + id;
        running->text = names.empty() ? "" : "Downloading now: " + names;
        if (!m_queue.empty())
            running->text += (names.empty() ? "" : "; ") + readersWord(m_queue.size()) + " waiting";
    }
    m_runningShown = menu ? runningDownloads(*menu) : 0;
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
    UIIconsMenu* menu = iconsMenu.get();
    ReaderInstalls* installs = menu ? menu->installs.get() : nullptr;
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
    UIIconsMenu* menu = iconsMenu.get();
    if (!menu)
        return;
    while (!m_queue.empty() && runningDownloads(*menu) < MAX_PARALLEL_DOWNLOADS) {
        LibraryReader next = std::move(m_queue.front());
        m_queue.pop_front();
        if (isInstalled(next.folder) || downloading(*menu, next))
            continue;
        menu->installReader({next.levelName, next.itemName, next.data});
    }
}

void UILibraryPage::update() {
    BaseUtilsMono::update();
    UIIconsMenu* menu = iconsMenu.get();
    if (!menu)
        return;
    if (!m_queue.empty())
        startQueued();
    // Filling reads the disk and asks sizes: only for a page someone looks at.
    GameObject* page = m_page.get();
    if (page && page->activeInHierarchy() && runningDownloads(*menu) != m_runningShown)
        refresh();
}

void UILibraryPage::removeAllPressed() {
    UIIconsMenu* menu = iconsMenu.get();
    UIPopup* popup = menu ? menu->popupPanel.get() : nullptr;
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
    UIIconsMenu* menu = iconsMenu.get();
    if (!menu)
        return;
    // Each removal goes through the interrupt-safe one of a single reader, one after the other,
    // on the home screen's step list, so it goes on when the panel closes.
    while (!folders.empty() && !isInstalled(folders.back()))
        folders.pop_back();
    if (folders.empty()) {
        Log::info("Library: every reader removed");
        menu->showMenuItems(menu->currentMenuItem);
        refresh();
        return;
    }
    const std::string folder = folders.back();
    folders.pop_back();
    menu->removeFilesInDir(folder, [self = Ref<UILibraryPage>(this), rest = std::move(folders)] {
        if (UILibraryPage* page = self.get())
            page->removeNext(rest);
    });
}

void UILibraryPage::checkReadersPressed() {
    UIIconsMenu* menu = iconsMenu.get();
    UIPopup* popup = menu ? menu->popupPanel.get() : nullptr;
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
    UIIconsMenu* menu = iconsMenu.get();
    if (!menu || readers.empty()) {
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
        menu->removeFilesInDir(reader.folder, std::move(next));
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
    visitor(iconsMenu);
}

}  // namespace wf
