#include "scenes/home_scene.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "analytics/analytics_manager.h"
#include "engine/button.h"
#include "engine/camera.h"
#include "engine/canvas_fit.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/layout_group.h"
#include "engine/rect_mask.h"
#include "engine/scroll_rect.h"
#include "engine/text.h"
#include "home/cover_cache.h"
#include "home/reader_installs.h"
#include "home/ui_icons_menu.h"
#include "home/ui_icons_menu_tabs.h"
#include "home/ui_menu_icon.h"
#include "platform/app_facts.h"
#include "scenes/home_scene_parts.h"
#include "scenes/loading_builder.h"
#include "scenes/popup_builder.h"
#include "scenes/settings_builder.h"
#include "scenes/splash_builder.h"
#include "services/app_services.h"
#include "settings/ui_settings_panel.h"
#include "widgets/ui_loading.h"
#include "widgets/ui_popup.h"

namespace wf {

namespace {

constexpr float TOP_BAR_HEIGHT = 150;
// The cover's rectangle in the grid's largest cells (one row): the cell less the cover's margins
// (home_scene_icon.cpp).
constexpr Vec2 LARGEST_COVER = {510 - 2 * 18, 680 - 2 * 18};

// What of a cover file the grid draws, and at most how large in the window as it is now: the
// cover's part of the file, fitted into the largest cells' cover rectangle in device pixels.
std::function<PictureFit()> coverDrawnFit(const Engine& engine, const AppFacts& facts) {
    return [&engine, &facts] {
        PictureFit fit{UIMenuIcon::COVER_WIDTH, UIMenuIcon::COVER_HEIGHT, 0, 0};
        const ScreenSize screen = facts.screenSize();
        if (screen.width <= 0 || screen.height <= 0)
            return fit;
        // In device pixels, so that a high-density display shows covers as sharp as the files are.
        const float scale = CanvasFit::fit(engine.canvasSize(), screen.width, screen.height).scale *
                            static_cast<float>(std::max(screen.pixelScale, 1));
        fit.fitWidth = static_cast<int>(std::ceil(LARGEST_COVER.x * scale));
        fit.fitHeight = static_cast<int>(std::ceil(LARGEST_COVER.y * scale));
        return fit;
    };
}

}  // namespace

UIIconsMenuTabs* buildTabs(GameObject* topBar, UIIconsMenu* menu) {
    GameObject* bar = topBar->createChild("tabs");
    bar->rect().anchorMin = {0, 0};
    bar->rect().anchorMax = {1, 1};
    bar->rect().size = {-180, 0};
    bar->rect().anchoredPosition = {-90, 0};
    auto* layout = bar->addComponent<HorizontalLayout>();
    layout->spacing = 24;
    layout->padding = {40, 40, 20, 20};
    layout->childAlignment = Alignment::MiddleLeft;

    GameObject* tab = addImageObject(bar, "tab", nullptr, UIIconsMenuTabs::UNSELECTED_COLOR);
    tab->rect().size = {280, 110};
    tab->getComponent<Image>()->cornerRadius = 36;
    tab->addComponent<Button>()->onClick = [](GameObject* pressed) {
        if (GameObject* container = pressed->parent())
            if (UIIconsMenuTabs* tabs = container->getComponent<UIIconsMenuTabs>())
                tabs->onBtnClick(pressed);
    };
    Text* label = addCaption(tab, "label", "", 44);
    label->color = Color{1, 1, 1, 1};
    label->gameObject()->rect().stretchToParent();
    tab->setActive(false);

    auto* tabs = bar->addComponent<UIIconsMenuTabs>();
    tabs->tabTemplate = tab;
    tabs->iconsNav = menu;
    return tabs;
}

UIIconsMenu* buildHomeScene(Engine& engine, const AppServices& services) {
    const HomePictures pictures(services.imageDecoder, services.pictureFolders);

    GameObject* home = engine.createObject("Home");
    home->rect().stretchToParent();
    // Added first so the controls below can name it; it starts once the first frame runs.
    auto* menu = home->addComponent<UIIconsMenu>();
    menu->configure(services);
    HomeScreenParts parts;
    // No picture of its own: it runs the installations that the cells show.
    parts.installs = home->createChild("downloads")->addComponent<ReaderInstalls>();
    parts.installs->configure(services);
    parts.cam = &engine.camera();

    addImageObject(home, "background", nullptr, Color::rgb(255, 236, 179))->rect().stretchToParent();

    GameObject* iconsPanel = home->createChild("iconsPanel");
    iconsPanel->rect().anchorMin = {1, 0};
    iconsPanel->rect().anchorMax = {1, 1};
    iconsPanel->rect().pivot = {1, 0.5f};
    iconsPanel->rect().size = {engine.canvasSize().x, 0};
    parts.iconsPanel = iconsPanel;

    GameObject* topBar = iconsPanel->createChild("topBar");
    topBar->rect().anchorMin = {0, 1};
    topBar->rect().anchorMax = {1, 1};
    topBar->rect().pivot = {0.5f, 1};
    topBar->rect().size = {0, TOP_BAR_HEIGHT};
    parts.menuTabs = buildTabs(topBar, menu);
    parts.statusIcons = {pictures.get("kind_readers.png"), pictures.get("kind_flashcards.png"),
                         pictures.get("kind_songs.png")};
    GameObject* indicator =
        addImageObject(topBar, "statusIndicator", parts.statusIcons[0], Color{1, 1, 1, 0});
    indicator->rect().anchorMin = indicator->rect().anchorMax = {1, 0.5f};
    indicator->rect().size = {120, 120};
    indicator->rect().anchoredPosition = {-90, 0};
    indicator->getComponent<Image>()->preserveAspect = true;
    parts.statusIndicator = indicator->getComponent<Image>();

    GameObject* grid = iconsPanel->createChild("grid");
    grid->rect().anchorMin = {0, 0};
    grid->rect().anchorMax = {1, 1};
    grid->rect().size = {0, -TOP_BAR_HEIGHT};
    grid->rect().anchoredPosition = {0, -TOP_BAR_HEIGHT / 2};
    grid->addComponent<RectMask>();
    GameObject* content = grid->createChild("content");
    content->rect().anchorMin = content->rect().anchorMax = {0, 0.5f};
    content->rect().pivot = {0, 0.5f};
    auto* layout = content->addComponent<GridLayout>();
    layout->cellSize = {510, 680};
    layout->spacing = {36, 36};
    layout->padding = {60, 60, 20, 20};
    layout->childAlignment = Alignment::MiddleLeft;
    layout->fitToContents = true;
    auto* scroll = grid->addComponent<ScrollRect>();
    scroll->content = content;
    scroll->vertical = false;
    parts.gridLayout = layout;
    parts.gridScroll = scroll;
    // Generous by default: the limit is there for libraries far larger than one screen of covers.
    parts.coverCache = std::make_shared<CoverCache>(
        engine, services.pictureLoader,
        static_cast<std::size_t>(std::max(0, services.config.coverCacheMegabytes)) << 20,
        coverDrawnFit(engine, services.appFacts));
    parts.templateIcon = buildTemplateIcon(content, pictures, parts.coverCache)->gameObject();

    buildLeftPanel(home, parts, pictures);

    GameObject* viewBase = addImageObject(home, "viewBase", nullptr, Color::rgb(30, 30, 40));
    viewBase->rect().stretchToParent();
    parts.viewBase = viewBase;

    // Above the home screen and its web view's backdrop, below the popup and the loading overlay.
    parts.settingsPanel = buildSettingsPanel(home, menu, services);

    parts.popup = buildPopup(home);
    parts.loadingScreen = buildLoadingOverlay(home);
    menu->attach(std::move(parts));
    // The event service starts with the screen, as the home screen is the app's first.
    home->createChild("analytics")->addComponent<AnalyticsManager>(services.analytics);
    // Last, so it covers the whole screen while the start-up runs beside it.
    buildSplash(home, services, pictures);
    return menu;
}

}  // namespace wf
