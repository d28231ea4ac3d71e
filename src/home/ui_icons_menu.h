#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"
#include "engine/camera.h"
#include "engine/image.h"
#include "engine/ref.h"
#include "home/catalogue_loader.h"
#include "home/exit_gate.h"
#include "home/reader_installs.h"
#include "home/version_check.h"
#include "services/app_services.h"
#include "services/base_utils_mono.h"
#include "viewer/reader_web_view.h"

namespace wf {

class AppFacts;
class CoverCache;
class GameObject;
class GridLayout;
class Preferences;
class ScrollRect;
class SettingsPanelView;
class Text;
class UIIconsMenuTabs;
class UILoading;
class UIMenuIcon;
class UIPopup;

// The home screen of the reader library: start-up and catalogue sync, the icon grid of one level,
// the level tabs and the collapsible left menu that picks the content kind.
class UIIconsMenu : public Cloneable<UIIconsMenu, BaseUtilsMono> {
  public:
    static constexpr int CONTENT_READERS = 0;
    static constexpr int CONTENT_FLASHCARDS = 1;
    static constexpr int CONTENT_SONGS = 2;

    // The left menu's open width; the grid panel takes the rest of the screen.
    static constexpr int LEFT_MENU_WIDTH = 280;

    UIIconsMenu() = default;
    // A copy shares the catalogue tree (it is never changed after start-up) but none of the
    // original's running work.
    UIIconsMenu(const UIIconsMenu& other) = default;

    // ---- settings and platform --------------------------------------------------------------
    std::string dataRoot;
    Preferences* preferences = nullptr;
    AppFacts* appFacts = nullptr;
    // Takes the settings, roots and adapters; the scene builder calls it before the first frame.
    // `services` outlives the screen (the program owns it).
    void configure(const AppServices& services);
    const AppServices* services = nullptr;

    // ---- start-up ---------------------------------------------------------------------------
    ReadersManifest readersManifest;
    std::shared_ptr<DataTree> rootMenu;
    Ref<UIPopup> popupPanel;
    Ref<UILoading> m_loadingScreen;
    Ref<GameObject> m_ViewBase;

    // The bucket in force (CatalogueLoader::bucketURL).
    std::string bucketURL() const;
    // The catalogue the start-up read: the left menu and the readers' content kind come up, and
    // the version check starts; the grid waits for the covers (showFirstLevel).
    void showCatalogue(ReadersManifest manifest, DataTree tree);
    void showFirstLevel();
    // The first child of the root; null before the tree is built.
    const DataTree* firstLevel() const;

    // ---- grid ---------------------------------------------------------------------------------
    const DataTree* currentMenuItem = nullptr;
    int isShowing = CONTENT_READERS;
    bool deleteMode = false;
    bool showingLeftMenu = false;
    // Every reader installation, with its size cache and states; made by the scene builder.
    Ref<ReaderInstalls> installs;
    std::vector<HaltFn> thumbFxHaltFns;
    std::vector<HaltFn> panelFxHaltFns;

    // The first cell; its parent is the grid container.
    Ref<GameObject> templateIcon;
    Ref<GridLayout> gridLayout;
    Ref<ScrollRect> gridScroll;
    // The cover pictures, shared with the cells (the scene builder makes it).
    std::shared_ptr<CoverCache> coverCache;
    Ref<GameObject> iconsPanel;
    Ref<GameObject> leftPanel;
    std::vector<Ref<Text>> leftPanelBtnLabels;
    Ref<Camera> cam;
    Ref<Image> statusIndicator;
    std::array<std::shared_ptr<const Texture>, 3> statusIcons;
    Ref<UIIconsMenuTabs> menuTabs;
    Ref<SettingsPanelView> settingsPanel;

    void showMenuItems(const DataTree* parentItem);
    // Real-time budget of one frame's share of filling the grid, in seconds: a small share of a frame,
    // since each new cell costs about as much again in the same frame's layout and drawing.
    static constexpr double GRID_FILL_BUDGET = 0.004;
    void singleRowDisplay();
    void doubleRowsDisplay();
    // The reader folder of a child of a level; empty when the names give no safe folder.
    std::string readerFolderOf(const DataTree& level, const DataTree& item) const;
    // Stops the grid's scrolling and puts it back at its start.
    void resetGridScroll();

    // ---- left menu ----------------------------------------------------------------------------
    void showLeftMenu();
    void hideLeftMenu();
    void toggleLeftMenu();
    void LeftMenuClick(int idx);

    // ---- links --------------------------------------------------------------------------------
    // ExitGate::guard with this screen's question and reader page, saying `purpose`.
    void guardExit(const std::string& purpose, Callback goOut, Callback onDeclined = {});
    void toggleDeleteMode(GameObject* btnRef);
    // The quit shortcut, behind the grown-ups' question with gateEveryExit.
    bool onQuitKey(const std::function<void()>& quit) override;
    // Opens `url` outside the app, through guardExit.
    void leaveAppTo(const std::string& url);
    // A link of an open reader's page that leads outside it: the "Visit Website" question, then
    // leaveAppTo.
    void askToOpenFromPage(const std::string& url);
    void openSettingsPanel();
    void onLeftMainIconClicked();
    void onPrivacyPolicyClicked(bool showPrompt);
    void onTermsClicked(bool showPrompt);
    // queriesEmail, customerServiceEmail, homeUrl, privacyUrl, termsUrl; absent ones stay absent.
    std::array<std::optional<std::string>, 5> getContactLinks() const;

    // ---- icon taps ----------------------------------------------------------------------------
    // Bounces the icon, then decides what the tap does.
    void onMenuThumbnailClick(GameObject* obj);
    // The decision for a cover tap (songId -1) or a song button (0, 1, 2).
    void onMenuThumbnailClick(GameObject* obj, int songId);

    // ---- installation: download, update, removal; app-version check -------------------------
    // (ui_icons_menu_install.cpp, ui_icons_menu_download.cpp, ui_icons_menu_version_check.cpp)

    // The pages a tap opens, relative to the reader folder.
    static constexpr const char* READER_PAGE = "/index.html";
    static constexpr const char* FLASHCARDS_PAGE = "/assets/pages/flashcards/index.html";
    static constexpr const char* ABC_SONG_PAGE = "/assets/pages/abc/song_as_sent/U01/P28/2/index.html";
    static constexpr const char* OWN_SONG_PAGE = "/assets/pages/songs/song_as_sent/U01/P28/2/index.html";
    static constexpr const char* GOODBYE_SONG_PAGE =
        "/assets/pages/goodbye/song_as_sent/U01/P28/2/index.html";
    static constexpr float READER_ASPECT = 1.67f;

    void onDeletePressed(GameObject* btnRef);
    // Starts the version check (VersionCheck::run); nothing waits for it.
    void appVersionCheck(Callback callBack);

    // The figure a size question shows: whole megabytes, 0 below one and for a failed query.
    static std::string megabyteFigure(int64_t size);
    // The cell of the grid that shows this reader (level name + "/" + reader name) now; null when
    // the level shown does not hold it.
    UIMenuIcon* iconShowingReader(const std::string& readerId) const;
    ReaderInstallState installState(const std::string& readerId) const;
    // After a refill: each cell shows the download progress of its own reader, or none.
    void showDownloadProgressInCells();
    // ReaderInstalls' changed signal: the cell of the reader shows its progress, and its badge and
    // the Oops popup once the installation has ended.
    void onInstallChanged(const std::string& readerId);
    // Starts the reader's installation; the cell that shows it says so.
    void installReader(const ReaderInstalls::Reader& reader);
    // Fills cells from `from` on until the frame's budget is spent; the index to go on from.
    int fillGridCells(const DataTree* parentItem, int from, double started);
    void fillCell(UIMenuIcon& icon, const DataTree& level, const DataTree& item,
                  const std::string& coversDir);
    // How many cells, from the first, are near enough to the viewport to hold their covers while
    // the grid is at its start.
    int cellsOnFirstScreen() const;
    // Cells near the viewport hold their covers, the others let go of them.
    void updateCoversOnScreen();
    // A level whose cells are still being filled, over the frames that follow showMenuItems.
    struct GridFill {
        const DataTree* level;
        int next;
        double started;  // frame time of the showMenuItems
    };
    std::optional<GridFill> m_gridFill;
    void continueGridFill();
    int64_t m_lastFillFrame = -1;
    Rect m_coversView;  // the viewport as the cells' covers were last matched against it
    float m_coversContentX = 0;
    // One bounce of the delete button, repeated while delete mode stays on in this run.
    void bounceDeleteButton(GameObject* btn, int run);
    int m_deleteBounceRun = 0;

    // ---- reader web view (viewer/, forwarded from ui_icons_menu_reader.cpp) -------------------
    // The view, the page adaptation, the resources panel and its e-mail request live in the
    // viewer; these are the screen's entry points to it.
    ReaderWebView readerWebView;
    void Launch(const std::string& url, float aspectR, const std::optional<std::string>& readerId);
    void closeWebView();
    // The parts of this screen the viewer works with, as they are now.
    ReaderViewHost readerViewHost();

    void start() override;
    void update() override;
    void visitRefs(RefVisitor& visitor) override;

  private:
    void storeDisplayRows(int rows);
    std::string builtInAssetLocation(const std::string& relativePath) const {
        return m_catalogueLoader.builtInAssetLocation(relativePath);
    }
    void askToOpen(const std::string& title, const std::string& body, const std::string& url);
    // A catalogue link: logged under `name`, nothing without a URL, opened at once without a prompt,
    // otherwise after the question `body`.
    void openCatalogueLink(const std::string& name, const std::optional<std::string>& url, bool showPrompt,
                           const std::string& body);

    CatalogueLoader m_catalogueLoader;
    VersionCheck m_versionCheck;
    ExitGate m_exitGate;
};

}  // namespace wf
