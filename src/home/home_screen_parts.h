#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/image.h"
#include "engine/ref.h"

namespace wf {

class CoverCache;
class GameObject;
class GridLayout;
class ReaderInstalls;
class ScrollRect;
class SettingsPanelView;
class Text;
class UIIconsMenuTabs;
class UILoading;
class UIPopup;

// The objects of the home screen that its controller drives, made by the scene builder and handed
// over once (UIIconsMenu::attach); the controller reads them, nothing else changes them.
struct HomeScreenParts {
    // Every reader installation, with its size cache and states.
    Ref<ReaderInstalls> installs;
    // The cover pictures, shared with the cells.
    std::shared_ptr<CoverCache> coverCache;
    Ref<Camera> cam;
    // The grid panel with the tabs above it; the left menu takes the rest of the screen.
    Ref<GameObject> iconsPanel;
    Ref<UIIconsMenuTabs> menuTabs;
    // The content kind's picture in the top bar, one per kind.
    Ref<Image> statusIndicator;
    std::array<std::shared_ptr<const Texture>, 3> statusIcons;
    // The first cell; its parent is the grid container.
    Ref<GameObject> templateIcon;
    Ref<GridLayout> gridLayout;
    Ref<ScrollRect> gridScroll;
    Ref<GameObject> leftPanel;
    std::vector<Ref<Text>> leftPanelBtnLabels;
    // The backdrop behind an open reader page.
    Ref<GameObject> viewBase;
    Ref<SettingsPanelView> settingsPanel;
    Ref<UIPopup> popup;
    Ref<UILoading> loadingScreen;

    void visitRefs(RefVisitor& visitor);
};

}  // namespace wf
