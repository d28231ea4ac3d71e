#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/data_tree.h"
#include "engine/game_object.h"
#include "engine/text.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "home_fixture.h"
#include "widgets/ui_loading.h"
#include "widgets/ui_popup.h"

namespace wf::test {

// A first start against the stand-in with a small library in the bucket: level "Level 1" holds
// "Max’s Kite!" (an archive with pages, songs and its own close.png) and "Sun"; "Level 2" holds
// "Fox" and "Owl". The grid shows Level 1 when a test begins.
class DownloadTest : public HomeTest {
  protected:
    static constexpr const char* MAX = "Max\xE2\x80\x99s Kite!";
    // The archive entries of Max’s Kite!, in archive order.
    static const std::vector<std::pair<std::string, std::string>>& maxEntries();

    void SetUp() override;
    // The stand-in's faults are set before start-up, so a test may slow or fail requests.
    virtual std::vector<FaultRule> faults() const { return {}; }

    const DataTree* level(int i) const {
        return menu->catalogueTree()->subItems[static_cast<size_t>(i)].get();
    }
    const ReaderData* reader(int levelIdx, int i) const {
        return &*level(levelIdx)->subItems[static_cast<size_t>(i)]->readerData;
    }
    GameObject* cellObject(int i) const { return gridContent()->child(i); }
    UILoading* cellOverlay(int i) const { return cellObject(i)->getComponentInChildren<UILoading>(true); }
    bool cellShowsProgress(int i) const { return cellOverlay(i)->overlay->activeSelf(); }
    void tap(int i, int songId = -1) { menu->onMenuThumbnailClick(cellObject(i), songId); }

    bool popupUp() const { return popup->m_overlay->activeSelf(); }
    std::string title() const { return popup->m_titleText->text; }
    std::string body() const { return popup->m_bodyText->text; }
    bool waitForPopup(const char* what) {
        return runUntil([&] { return popupUp(); }, what);
    }
    // Presses OK and lets the pop-out end, so its action has run.
    void pressOk();
    void pressCancel();
    size_t popupsShown() const;

    // Taps the cell, answers "Yes" and waits until the reader is installed.
    bool install(int cell);
    bool installed(const std::string& folder) const {
        return std::filesystem::exists(data(folder + "/files.txt"));
    }
    std::string storedVersion(const std::string& id) const { return prefs->getString(id, "<absent>"); }

    // Launches the screen handed to the reader viewer (which logs each one).
    size_t launchCount() const { return log->count("Launch("); }
};

FaultRule slowDownload(const std::string& pattern, size_t bytesPerSecond);

}  // namespace wf::test
