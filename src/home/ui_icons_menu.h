#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"
#include "home/catalogue_loader.h"
#include "home/cover_taps.h"
#include "home/grid_cells.h"
#include "home/home_links.h"
#include "home/home_reader_view.h"
#include "home/home_screen_parts.h"
#include "home/home_screen_view.h"
#include "home/install_badges.h"
#include "home/reader_pages.h"
#include "home/shown_grid.h"
#include "home/version_check.h"
#include "services/app_services.h"

namespace wf {

class GameObject;
class Preferences;
class UIMenuIcon;

// The home screen of the reader library: the icon grid of one level, the level tabs and the
// collapsible left menu that picks the content kind. The start-up (CatalogueLoader), the version
// check, the ways out (HomeLinks), what a tap does (CoverTaps) and how the cells show the
// installations (InstallBadges) are objects of their own; this screen holds them and lends each
// the narrow view it takes (home_screen_wiring.h).
class UIIconsMenu : public Cloneable<UIIconsMenu, HomeScreenView> {
  public:
    // The left menu's open width; the grid panel takes the rest of the screen.
    static constexpr int LEFT_MENU_WIDTH = 280;

    UIIconsMenu() = default;
    // A copy shares the catalogue tree (it is never changed after start-up) but none of the
    // original's running work.
    UIIconsMenu(const UIIconsMenu& other) = default;

    // Takes the services, which outlive the screen (the program owns them); the scene builder
    // calls it before the first frame, then attach.
    void configure(const AppServices& services);
    void attach(HomeScreenParts parts);
    const HomeScreenParts& parts() const { return m_parts; }

    // ---- catalogue ----------------------------------------------------------------------------
    // The bucket in force (CatalogueLoader::bucketURL).
    std::string bucketURL() const { return m_catalogueLoader.bucketURL(); }
    const ReadersManifest& manifest() const { return m_manifest; }
    const DataTree* catalogueTree() const override { return m_tree.get(); }
    std::shared_ptr<const DataTree> catalogue() const { return m_tree; }
    // Keeps the catalogue; nothing is shown yet.
    void useCatalogue(ReadersManifest manifest, DataTree tree);
    // The catalogue the start-up read: the left menu and the readers' content kind come up, and
    // the version check starts; the grid waits for the covers (showFirstLevel).
    void showCatalogue(ReadersManifest manifest, std::shared_ptr<DataTree> tree);
    void showFirstLevel();
    // Starts the version check (VersionCheck::run); nothing waits for it.
    void appVersionCheck(Callback callBack);

    // ---- grid ---------------------------------------------------------------------------------
    void showMenuItems(const DataTree* parentItem);
    // The level the grid shows; null before the first.
    const DataTree* shownLevel() const { return m_shownLevel; }
    // The grid as it is now, for what marks its cells.
    ShownGrid shownGrid() const { return {m_shownLevel, gridContainer(), m_contentKind, m_deleteMode}; }
    // CONTENT_READERS, CONTENT_FLASHCARDS or CONTENT_SONGS.
    int contentKind() const { return m_contentKind; }
    bool inDeleteMode() const { return m_deleteMode; }
    // Delete mode on or off without a refill: the next fill shows it.
    void setDeleteMode(bool on) { m_deleteMode = on; }
    void refillGrid() override { showMenuItems(m_shownLevel); }
    // The cells ask the cover cache again for the covers they show (after it dropped them, or
    // the window grew), keeping their pictures until the new ones are decoded.
    void askAgainForCovers() { CoverViewport::askAgainForCovers(gridContainer()); }
    void singleRowDisplay() override;
    void doubleRowsDisplay() override;
    void resetGridScroll() { GridCells::resetScroll(m_parts); }
    GameObject* gridContainer() const { return GridCells::container(m_parts); }
    // Bounces the icon, then CoverTaps decides what the tap does.
    void onMenuThumbnailClick(GameObject* obj);
    // The decision for a cover tap (songId -1) or a song button (0, 1, 2).
    void onMenuThumbnailClick(GameObject* obj, int songId);
    // The delete button: delete mode on (behind the question with gateEveryExit) or off.
    void onDeletePressed(GameObject* btnRef);
    void toggleDeleteMode(GameObject* btnRef);

    // ---- left menu ----------------------------------------------------------------------------
    void showLeftMenu();
    void hideLeftMenu();
    void toggleLeftMenu();
    // Picks the content kind by its button's position.
    void LeftMenuClick(int idx);
    bool leftMenuShown() const { return m_leftMenuShown; }

    // ---- links, installations and the reader view ---------------------------------------------
    // The ways out over this screen's parts and its reader page as they are now.
    HomeLinks links() const;
    // The quit shortcut, behind the grown-ups' question with gateEveryExit.
    bool onQuitKey(const std::function<void()>& quit) override;
    std::array<std::optional<std::string>, 5> getContactLinks() const override {
        return links().contactLinks();
    }
    PopupDialog* popup() const override;
    ReaderInstalls* readerInstalls() const override { return m_parts.installs.get(); }
    void installReader(const ReaderInstalls::Reader& reader) override;
    // The installations' change of `readerId`, on the cell that shows it now.
    void showInstallChange(const std::string& readerId);
    void removeReader(const std::string& folder, Callback done) override {
        removeFilesInDir(folder, std::move(done));
    }
    void Launch(const std::string& url, float aspectR, const std::optional<std::string>& readerId) {
        m_reader.Launch(*this, url, aspectR, readerId);
    }
    void closeWebView() { m_reader.closeWebView(*this); }
    const ReaderWebView& readerView() const { return m_reader.viewer(); }

    void start() override;
    void update() override;
    void visitRefs(RefVisitor& visitor) override;

  private:
    // Read through the services each time: the screen keeps no copy of a setting.
    Preferences& preferences() const;
    void keepCatalogue(ReadersManifest manifest, std::shared_ptr<DataTree> tree);

    void storeDisplayRows(int rows);

    // What a cell shows of a child of the level: its cover, then its marks (InstallBadges).
    GridCells::FillCell cellFill() const;

    // One bounce of the delete button, repeated while delete mode stays on in this run.
    void bounceDeleteButton(GameObject* btn, int run);

    NotNull<const AppServices> m_services{noServices()};
    HomeScreenParts m_parts;
    ReadersManifest m_manifest;
    std::shared_ptr<DataTree> m_tree;

    const DataTree* m_shownLevel = nullptr;
    int m_contentKind = CONTENT_READERS;
    bool m_deleteMode = false;
    bool m_leftMenuShown = false;
    std::vector<HaltFn> m_panelFxHaltFns;
    GridCells m_cells;
    int m_deleteBounceRun = 0;

    HomeReaderView m_reader;
    CatalogueLoader m_catalogueLoader;
    VersionCheck m_versionCheck;
    CoverTaps m_coverTaps;
    InstallBadges m_installBadges;
};

}  // namespace wf
