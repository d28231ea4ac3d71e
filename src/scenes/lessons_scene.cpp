/*
 * Builds the lesson browser as one tree of objects and gives its MainO controller pointers to the
 * parts it drives. The lesson list, the page list, the web view's area, the address panel, the
 * download strip and the popup are all made up front; the page list, address panel and strip start
 * inactive. Presses on the controls run through a Ref to the controller into one of its methods.
 * Later children are drawn over earlier ones, so the order of the build calls decides what covers
 * what.
 */
#include "scenes/lessons_scene.h"

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/layout_group.h"
#include "engine/text.h"
#include "lessons/main_o.h"
#include "platform/translations.h"
#include "scenes/download_strip_builder.h"
#include "scenes/home_scene_parts.h"
#include "scenes/popup_builder.h"
#include "scenes/scroll_view.h"
#include "scenes/settings_builder.h"
#include "services/app_services.h"
#include "settings/ui_settings_panel.h"
#include "widgets/ui_popup.h"

namespace wf {

namespace {

// The bar, both lists and the web view's frame are all laid out from this height, so they move
// together when it changes.
constexpr float TOP_BAR_HEIGHT = 140;
const Color INK = Color::rgb(40, 44, 70);
const Color BUTTON_COLOR = Color::rgb(63, 125, 171);

// A control in the top bar that calls `press` on the screen.
GameObject* addControl(GameObject* bar, const std::string& name, const std::string& caption, Vec2 anchor,
                       float x, void (MainO::*press)(), MainO* screen) {
    // `anchor` also serves as the pivot, so `x` is the distance from that edge of the bar to the
    // same edge of the button. With {1, 0.5f} and -40, the button's right side lies 40 units
    // inside the bar's right end.
    GameObject* btn = addImageObject(bar, name, nullptr, BUTTON_COLOR);
    btn->rect().anchorMin = btn->rect().anchorMax = btn->rect().pivot = anchor;
    btn->rect().size = {220, 96};
    btn->rect().anchoredPosition = {x, 0};
    btn->getComponent<Image>()->cornerRadius = 28;
    Text* label = addCaption(btn, "label", caption, 40);
    label->color = Color{1, 1, 1, 1};
    label->gameObject()->rect().stretchToParent();
    // The Ref gives null once the controller is gone, so a late press does nothing instead of
    // calling into a dead object.
    btn->addComponent<Button>()->onClick = [self = Ref<MainO>(screen), press](GameObject*) {
        if (MainO* s = self.get())
            (s->*press)();
    };
    return btn;
}

// A grid of text thumbnails under the top bar, in as many columns as fit, that scrolls up and
// down: the view `name` shows its "content", the grid. Returns the template, the content's first
// child.
GameObject* addThumbList(GameObject* screen, const std::string& name, const std::string& templateName,
                         Color thumbColor, Vec2 cellSize) {
    // See-through, yet it takes presses, so a drag between the thumbnails scrolls too.
    GameObject* list = addImageObject(screen, name, nullptr, Color{0, 0, 0, 0});
    list->rect().anchorMin = {0, 0};
    list->rect().anchorMax = {1, 1};
    // On a 1920 x 1080 screen the list is 1840 x 880. Moved down by half the bar's height, it
    // spans 30 to 910 from the bottom, which leaves 30 units free below it and 30 under the bar,
    // whose lower edge is at 940.
    list->rect().size = {-80, -TOP_BAR_HEIGHT - 60};
    list->rect().anchoredPosition = {0, -TOP_BAR_HEIGHT / 2};
    GameObject* content = addVerticalScrollContent(list);
    auto* layout = content->addComponent<GridLayout>();
    layout->fillRows = true;
    layout->constraintCount = 0;
    layout->cellSize = cellSize;
    layout->spacing = {32, 32};
    layout->padding = {40, 40, 30, 30};
    layout->childAlignment = Alignment::UpperLeft;
    layout->fitToContents = true;
    GameObject* thumb = addImageObject(content, templateName, nullptr, thumbColor);
    thumb->getComponent<Image>()->cornerRadius = 30;
    thumb->addComponent<Button>();
    Text* label = addCaption(thumb, "label", "", 40);
    label->wrap = true;
    label->gameObject()->rect().stretchToParent(16);
    // Only a pattern for the thumbnails, so its empty label must not show in the list.
    thumb->setActive(false);
    return thumb;
}

// The dimmed root fills the screen and takes the presses beside the panel, so the controls
// underneath cannot be used while it is open. Showing or hiding the root does the same for
// everything in it.
void buildZipUrlPanel(GameObject* screen, MainO* lessons) {
    GameObject* root = addImageObject(screen, "zipUrlPanel", nullptr, Color{0, 0, 0, 0.45f});
    root->rect().stretchToParent();
    GameObject* panel = addImageObject(root, "panel", nullptr, Color::rgb(255, 250, 240));
    panel->rect().centreIn({1300, 520});
    panel->getComponent<Image>()->cornerRadius = 36;

    Text* prompt = addCaption(panel, "prompt", tr("Lesson package URL (a .zip archive)"), 48);
    prompt->gameObject()->rect().centreIn({1200, 80}, {0, 160});

    GameObject* field = addImageObject(panel, "field", nullptr, Color{1, 1, 1, 1});
    field->rect().centreIn({1200, 110}, {0, 30});
    field->getComponent<Image>()->cornerRadius = 16;
    Text* fieldText = addCaption(field, "text", "", 36);
    fieldText->alignment = Alignment::MiddleLeft;
    // A typed address is shown as it is, even if it holds characters that would read as text
    // markup.
    fieldText->richText = false;
    fieldText->color = INK;
    fieldText->gameObject()->rect().stretchToParent(20);
    auto* input = field->addComponent<InputField>();
    input->placeholder = "https://.../lesson.zip";
    input->textComponent = fieldText;
    lessons->m_zipUrl = input;

    // addControl centres a control vertically on its anchor, so the whole position is replaced
    // afterwards to drop the button below the field. Centred at 170 and -170 and 220 wide, the two
    // buttons leave a gap of 120 between them.
    addControl(panel, "ok", tr("Download"), {0.5f, 0.5f}, 160, &MainO::startDownload, lessons)
        ->rect()
        .anchoredPosition = {170, -150};
    addControl(panel, "cancel", tr("Cancel"), {0.5f, 0.5f}, -160, &MainO::closeLoadUrl, lessons)
        ->rect()
        .anchoredPosition = {-170, -150};
    root->setActive(false);
    lessons->m_loadZipUrlPanel = root;
}

}  // namespace

// The controller is added and configured first, because the controls below need it for their press
// handlers. The popup and the settings panel come last so that they lie above everything else.
MainO* buildLessonsScene(Engine& engine, const AppServices& services) {
    GameObject* screen = engine.createObject("Lessons");
    screen->rect().stretchToParent();
    auto* lessons = screen->addComponent<MainO>();
    lessons->configure(services);

    addImageObject(screen, "background", nullptr, Color::rgb(232, 244, 236))->rect().stretchToParent();

    GameObject* bar = addImageObject(screen, "topBar", nullptr, Color::rgb(210, 232, 218));
    bar->rect().anchorMin = {0, 1};
    bar->rect().anchorMax = {1, 1};
    bar->rect().pivot = {0.5f, 1};
    bar->rect().size = {0, TOP_BAR_HEIGHT};
    lessons->m_backBtn = addControl(bar, "back", tr("Back"), {0, 0.5f}, 40, &MainO::onBackBtnPressed, lessons)
                             ->getComponent<Button>();
    // Takes the same place as the back control and, as the later child, lies over it, so only one
    // of the two can be used at a time.
    lessons->m_homeBtn = addControl(bar, "home", tr("Home"), {0, 0.5f}, 40, &MainO::onHomeBtnPressed, lessons)
                             ->getComponent<Button>();
    Text* title = addCaption(bar, "title", MainO::ROOT_TITLE, 52);
    title->color = INK;
    // Between the back control and the page controls; download and next share a place, since
    // the lesson list never shows the page controls.
    RectTransform& titleRect = title->gameObject()->rect();
    titleRect.anchorMin = titleRect.anchorMax = titleRect.pivot = {0, 0.5f};
    // Back ends at 40 + 220 = 260, so the title starts at 300 and runs to 1400. On a bar 1920
    // wide, prev begins at 1920 - 280 - 220 = 1420, so a wider title would run under it. Longer
    // titles are cut with an ellipsis on one line.
    titleRect.size = {1100, TOP_BAR_HEIGHT};
    titleRect.anchoredPosition = {300, 0};
    title->alignment = Alignment::MiddleLeft;
    title->wrap = false;
    title->ellipsis = true;
    lessons->m_titleText = title;
    lessons->m_prevBtn =
        addControl(bar, "prev", tr("< Prev"), {1, 0.5f}, -280, &MainO::onPrevBtnPressed, lessons)
            ->getComponent<Button>();
    // Spans 1660 to 1880 on a bar 1920 wide, 20 units after prev ends at 1640.
    lessons->m_nextBtn =
        addControl(bar, "next", tr("Next >"), {1, 0.5f}, -40, &MainO::onNextBtnPressed, lessons)
            ->getComponent<Button>();
    lessons->m_downloadBtn =
        addControl(bar, "download", tr("Download"), {1, 0.5f}, -40, &MainO::showLoadUrl, lessons)
            ->getComponent<Button>();
    // The page list shows neither download nor the page controls, so Remove takes their place.
    lessons->m_removeBtn =
        addControl(bar, "remove", tr("Remove"), {1, 0.5f}, -40, &MainO::onRemoveBtnPressed, lessons)
            ->getComponent<Button>();
    lessons->m_removeBtn->gameObject()->setActive(false);

    lessons->lessonThumbTemplate =
        addThumbList(screen, "lessons", "lesson", Color::rgb(246, 196, 92), {420, 260});
    lessons->pageThumbTemplate = addThumbList(screen, "pages", "page", Color::rgb(144, 202, 160), {420, 180});
    // Two steps up from the template, past the grid content, is the scrolling view itself. Hiding
    // it leaves the lesson list as the one shown first.
    lessons->pageThumbTemplate->parent()->parent()->setActive(false);

    // Draws nothing: it only marks out the area below the bar, 940 units high on a 1080-unit
    // screen, for the controller to use as the web view's rectangle.
    GameObject* frame = screen->createChild("webViewFrame");
    frame->rect().anchorMin = {0, 0};
    frame->rect().anchorMax = {1, 1};
    frame->rect().size = {0, -TOP_BAR_HEIGHT};
    frame->rect().anchoredPosition = {0, -TOP_BAR_HEIGHT / 2};
    lessons->m_webViewRefRect = frame;

    // The strip is added before the address panel and the popup, so both cover it when they open.
    buildDownloadStrip(screen, lessons->downloads, [self = Ref<MainO>(lessons)] {
        if (MainO* s = self.get())
            s->cancelDownload();
    });
    buildZipUrlPanel(screen, lessons);
    lessons->m_popup = buildPopup(screen);
    // The downloads report through the same popup as the rest of the screen, so this has to wait
    // until the popup is built.
    lessons->downloads.m_popup = lessons->m_popup;
    // Only its grown-ups' question is used here, in front of removal.
    lessons->m_grownUpGate = buildSettingsPanel(screen, nullptr, services);
    return lessons;
}

}  // namespace wf
