/*
 * Builds the lesson browser's objects in code and wires them to one UITextButtonsMenu.
 * buildTextMenuScene creates the screen and its menu, then the helpers each add one part under the
 * screen and store in the menu's fields the objects it has to reach. Control comes back through
 * button callbacks, which look up their target when pressed and do nothing if it is gone. One tab
 * and one list entry are built as templates, with empty captions. Vertical positions are computed
 * from shared heights, so the parts stay in step when a height changes.
 */
#include "scenes/text_menu_scene.h"

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input_field.h"
#include "engine/layout_group.h"
#include "engine/text.h"
#include "lessons/ui_horizontal_tabs.h"
#include "lessons/ui_menu_entry.h"
#include "lessons/ui_text_buttons_menu.h"
#include "platform/translations.h"
#include "scenes/download_strip_builder.h"
#include "scenes/home_scene_parts.h"
#include "scenes/popup_builder.h"
#include "scenes/scroll_view.h"
#include "services/app_services.h"
#include "widgets/ui_popup.h"

namespace wf {

namespace {

// The header takes 0 to 140 units from the top and the tabs 140 to 260, so the list begins at 260.
// buildTabs, buildList and the page all compute from these heights.
constexpr float HEADER_HEIGHT = 140;
constexpr float TABS_HEIGHT = 120;
constexpr float ENTRY_HEIGHT = 112;

// A band across the top of `parent`, `top` units below its upper edge.
GameObject* addBand(GameObject* parent, const std::string& name, float top, float height) {
    GameObject* band = parent->createChild(name);
    // Anchoring to both upper corners makes the band follow the parent's width. The pivot lies on
    // the band's own top edge, so `top` is the distance to that edge: 140 with a height of 120
    // covers 140 to 260.
    band->rect().anchorMin = {0, 1};
    band->rect().anchorMax = {1, 1};
    band->rect().pivot = {0.5f, 1};
    band->rect().size = {0, height};
    band->rect().anchoredPosition = {0, -top};
    return band;
}

// Gives the button its size, look and action but no place; the caller sets anchors, pivot and
// position on the returned object.
GameObject* addTextButton(GameObject* parent, const std::string& name, const std::string& caption, Vec2 size,
                          Color colour, std::function<void(GameObject*)> onClick) {
    GameObject* obj = addImageObject(parent, name, nullptr, colour);
    obj->rect().size = size;
    // Half the height rounds the ends fully: a 96-unit button gets a radius of 48.
    obj->getComponent<Image>()->cornerRadius = size.y / 2;
    obj->addComponent<Button>()->onClick = std::move(onClick);
    Text* label = addCaption(obj, "label", caption, 42);
    label->color = Color{1, 1, 1, 1};
    label->gameObject()->rect().stretchToParent();
    return obj;
}

void buildHeader(GameObject* screen, UITextButtonsMenu* menu) {
    GameObject* header = addBand(screen, "header", 0, HEADER_HEIGHT);
    addImageObject(header, "bg", nullptr, Color::rgb(0, 135, 205))->rect().stretchToParent();

    // The callbacks keep a Ref, not the bare pointer, so a press after the menu is gone finds null
    // and does nothing.
    Ref<UITextButtonsMenu> nav(menu);
    // Back and home share the header's left end; the menu shows one of them at a time.
    const auto leftControl = [header, nav](const std::string& name, const std::string& caption,
                                           void (UITextButtonsMenu::*press)()) {
        // `press` is the menu method this control runs. Both controls come from this one lambda,
        // which gives them the same size, colour and place, so showing one in place of the other
        // moves nothing.
        GameObject* control = addTextButton(header, name, caption, {220, 96}, Color::rgb(240, 97, 74),
                                            [nav, press](GameObject*) {
                                                if (UITextButtonsMenu* m = nav.get())
                                                    (m->*press)();
                                            });
        control->rect().anchorMin = control->rect().anchorMax = {0, 0.5f};
        control->rect().pivot = {0, 0.5f};
        control->rect().anchoredPosition = {40, 0};
        return control->getComponent<Button>();
    };
    menu->m_backBtn = leftControl("back", tr("‹ Back"), &UITextButtonsMenu::onBackBtnPressed);
    menu->m_homeBtn = leftControl("home", tr("Home"), &UITextButtonsMenu::onHomeBtnPressed);

    Text* title = addCaption(header, "title", "", 52);
    title->color = Color{1, 1, 1, 1};
    title->alignment = Alignment::MiddleLeft;
    // A book's path can be longer than the header: it ends in "…" short of the Download button.
    title->wrap = false;
    title->ellipsis = true;
    // Stretched first, then narrowed by 620 and moved 10 left, which leaves 300 units free on the
    // left and 320 on the right. The left control ends at 40 + 220 = 260 and Download begins 40 +
    // 260 = 300 from the right edge, so the title touches neither. Change these numbers together
    // with the button sizes.
    title->gameObject()->rect().stretchToParent();
    title->gameObject()->rect().size = {-620, 0};
    title->gameObject()->rect().anchoredPosition = {-10, 0};
    menu->m_titleText = title;

    GameObject* download = addTextButton(header, "download", tr("Download"), {260, 96},
                                         Color::rgb(13, 127, 61), [nav](GameObject*) {
                                             if (UITextButtonsMenu* m = nav.get())
                                                 m->showLoadUrl();
                                         });
    // Anchor and pivot both sit on the right edge, so the -40 below is the gap between the button
    // and the header's end.
    download->rect().anchorMin = download->rect().anchorMax = {1, 0.5f};
    download->rect().pivot = {1, 0.5f};
    download->rect().anchoredPosition = {-40, 0};
    menu->m_downloadBtn = download->getComponent<Button>();
}

void buildTabs(GameObject* screen, UITextButtonsMenu* menu) {
    GameObject* row = addBand(screen, "tabs", HEADER_HEIGHT, TABS_HEIGHT);
    auto* layout = row->addComponent<HorizontalLayout>();
    layout->spacing = 24;
    layout->padding = {40, 40, 12, 12};
    layout->childAlignment = Alignment::MiddleLeft;

    GameObject* tab = addImageObject(row, "tab", nullptr, UIHorizontalTabs::UNSELECTED_COLOR);
    tab->rect().size = {320, 92};
    tab->getComponent<Image>()->cornerRadius = 30;
    // The callback captures nothing and finds the tab bar through the pressed object's parent. It
    // therefore serves whichever tab under the row is pressed, and it can be set before the bar
    // component is added below.
    tab->addComponent<Button>()->onClick = [](GameObject* pressed) {
        if (GameObject* parent = pressed->parent())
            if (auto* tabs = parent->getComponent<UIHorizontalTabs>())
                tabs->onBtnClick(pressed);
    };
    // Dark on every highlight colour (yellow, green, red) and on the dimmed tabs alike.
    addCaption(tab, "label", "", 40)->gameObject()->rect().stretchToParent();
    // Only a pattern for the bar's tabs, so it stays hidden itself.
    tab->setActive(false);

    auto* tabs = row->addComponent<UIHorizontalTabs>();
    tabs->tabTemplate = tab;
    // The bar and the menu point at each other: the bar reports to mainNav, and the menu reaches
    // the tabs through horizontalTabs.
    tabs->mainNav = menu;
    menu->horizontalTabs = tabs;
}

// The entry template: the visual part first (scaled by the entry), the children's entries below.
void buildEntryTemplate(GameObject* content, UITextButtonsMenu* menu, const HomePictures& pictures) {
    GameObject* entryObj = content->createChild("entry");
    entryObj->rect().anchorMin = entryObj->rect().anchorMax = {0, 1};
    // The size starts at zero because the layout fits the entry to its contents. The visual part
    // brings its fixed 112 units, and entries nested inside add theirs below it, so an opened
    // entry pushes down what follows.
    entryObj->rect().size = {0, 0};
    auto* layout = entryObj->addComponent<VerticalLayout>();
    layout->expandCrossAxis = true;
    layout->fitToContents = true;

    GameObject* visual = entryObj->createChild("visual");
    visual->rect().size = {0, ENTRY_HEIGHT};
    // Clones start small and hidden, as the entry's scale does, so none flashes at full size.
    visual->setLocalScale({0, 0.5f, 1});

    GameObject* button = addImageObject(visual, "button", nullptr, Color{1, 1, 1, 1});
    button->rect().stretchToParent(8);
    button->getComponent<Image>()->cornerRadius = 28;
    Ref<UITextButtonsMenu> nav(menu);
    // The entry is searched for upward from the pressed button, so the callback names no
    // particular entry and needs only the button to stay somewhere inside one.
    button->addComponent<Button>()->onClick = [nav](GameObject* pressed) {
        UITextButtonsMenu* m = nav.get();
        if (m && pressed)
            m->onMenuEntryClick(pressed->getComponentInParent<UIMenuEntry>());
    };

    // Added before the icon object, which takes its first picture from entry->iconMinimize.
    auto* entry = entryObj->addComponent<UIMenuEntry>();
    entry->iconMinimize = pictures.get("menu_closed.png");
    entry->iconMaximize = pictures.get("menu_open.png");
    entry->iconContent = pictures.get("menu_page.png");

    GameObject* icon = addImageObject(button, "icon", entry->iconMinimize, Color{1, 1, 1, 1});
    icon->rect().anchorMin = icon->rect().anchorMax = {0, 0.5f};
    icon->rect().pivot = {0, 0.5f};
    icon->rect().size = {72, 72};
    // The icon covers 24 to 96 units from the button's left edge.
    icon->rect().anchoredPosition = {24, 0};
    icon->getComponent<Image>()->preserveAspect = true;
    entry->iconState = icon->getComponent<Image>();

    Text* label = addCaption(button, "label", "", 46);
    label->alignment = Alignment::MiddleLeft;
    label->gameObject()->rect().stretchToParent();
    // 400 narrower and 80 to the left leaves 120 units free on the left, 24 past the icon's end at
    // 96, and 280 on the right for the count.
    label->gameObject()->rect().size = {-400, 0};
    label->gameObject()->rect().anchoredPosition = {-80, 0};
    entry->txtLabel = label;

    Text* count = addCaption(button, "count", "", 36);
    count->alignment = Alignment::MiddleRight;
    count->color = Color::rgb(110, 110, 130);
    // Anchored along the whole right edge, the count is as tall as the button, 260 wide, and ends
    // 36 units before the edge.
    count->gameObject()->rect().anchorMin = {1, 0};
    count->gameObject()->rect().anchorMax = {1, 1};
    count->gameObject()->rect().pivot = {1, 0.5f};
    count->gameObject()->rect().size = {260, 0};
    count->gameObject()->rect().anchoredPosition = {-36, 0};
    entry->txtSubtopics = count;

    menu->entryTemplate = entryObj;
}

void buildList(GameObject* screen, UITextButtonsMenu* menu, const HomePictures& pictures) {
    const float top = HEADER_HEIGHT + TABS_HEIGHT;
    GameObject* list = screen->createChild("list");
    list->rect().anchorMin = {0, 0};
    list->rect().anchorMax = {1, 1};
    // The list loses 260 units at the top and 30 at the bottom, 290 in all. Moving its centre down
    // by (260 - 30) / 2 = 115 splits that unevenly: 145 + 115 = 260 above and 145 - 115 = 30
    // below. The 160 taken from the width leaves 80 on each side.
    list->rect().size = {-160, -top - 30};
    list->rect().anchoredPosition = {0, -(top - 30) / 2};

    // Entries belong under the scroll content, not under the list itself, so that they move with
    // the scrolling and the content grows with them.
    GameObject* content = addVerticalScrollContent(list);
    auto* layout = content->addComponent<VerticalLayout>();
    layout->expandCrossAxis = true;
    layout->fitToContents = true;

    buildEntryTemplate(content, menu, pictures);
}

void buildLoadUrlPanel(GameObject* screen, UITextButtonsMenu* menu) {
    // The dimming panel covers the whole screen, header included, and carries the box. Hiding the
    // panel hides the whole dialog at once.
    GameObject* panel = addImageObject(screen, "loadZipUrl", nullptr, Color{0, 0, 0, 0.6f});
    panel->rect().stretchToParent();
    GameObject* box = addImageObject(panel, "box", nullptr, Color::rgb(255, 248, 231));
    box->rect().centreIn({1200, 420});
    box->getComponent<Image>()->cornerRadius = 40;
    addCaption(box, "prompt", tr("Lesson package URL"), 44)
        ->gameObject()
        ->rect()
        .centreIn({1100, 80}, {0, 130});

    GameObject* field = addImageObject(box, "url", nullptr, Color{1, 1, 1, 1});
    // Measured from the box's centre, the prompt spans 90 to 170, this field -28 to 68 and the
    // buttons -168 to -72, so the three rows stay apart inside the 420-unit box.
    field->rect().centreIn({1100, 96}, {0, 20});
    auto* input = field->addComponent<InputField>();
    input->placeholder = "http://…/lesson.zip";
    Text* shown = addCaption(field, "text", "", 36);
    shown->alignment = Alignment::MiddleLeft;
    shown->gameObject()->rect().stretchToParent(16);
    // The input field shows its content through this caption, so the caption has to exist before
    // it is attached.
    input->textComponent = shown;
    menu->m_zipUrl = input;

    Ref<UITextButtonsMenu> nav(menu);
    GameObject* ok =
        addTextButton(box, "ok", tr("Download"), {300, 96}, Color::rgb(13, 127, 61), [nav](GameObject*) {
            if (UITextButtonsMenu* m = nav.get())
                m->startDownload();
        });
    // With a width of 300, centres at 180 and -180 leave a gap of 60 units between the two
    // buttons.
    ok->rect().anchoredPosition = {180, -120};
    GameObject* cancel =
        addTextButton(box, "cancel", tr("Cancel"), {300, 96}, Color::rgb(240, 97, 74), [nav](GameObject*) {
            if (UITextButtonsMenu* m = nav.get())
                m->closeLoadUrl();
        });
    cancel->rect().anchoredPosition = {-180, -120};
    // Starts hidden; the header's Download button asks the menu to show it.
    panel->setActive(false);
    menu->m_loadZipUrlPanel = panel;
}

}  // namespace

UITextButtonsMenu* buildTextMenuScene(Engine& engine, const AppServices& services) {
    // Used during the build alone: the entry template takes its three state pictures from it, and
    // nothing keeps a reference to it.
    const HomePictures pictures(services.imageDecoder, services.pictureFolders);

    GameObject* screen = engine.createObject("TextMenu");
    screen->rect().stretchToParent();
    auto* menu = screen->addComponent<UITextButtonsMenu>();
    // The services go in before any part is built, so the menu is configured by the time a
    // callback can reach it.
    menu->configure(services);

    // Opaque and as large as the screen, so it is created before the parts that have to lie over
    // it.
    addImageObject(screen, "background", nullptr, Color::rgb(255, 248, 231))->rect().stretchToParent();
    buildHeader(screen, menu);
    buildTabs(screen, menu);
    buildList(screen, menu, pictures);

    // The page covers everything below the header, so the back control stays in reach.
    GameObject* page = screen->createChild("page");
    page->rect().stretchToParent();
    page->rect().size = {0, -HEADER_HEIGHT};
    // With 140 units less height, moving the centre down by 70 keeps the lower edge on the
    // screen's and puts the upper edge at the header's.
    page->rect().anchoredPosition = {0, -HEADER_HEIGHT / 2};
    menu->m_webViewRefRect = page;

    // The strip works on the menu's own `downloads` member, and its cancel action goes back
    // through the menu.
    buildDownloadStrip(screen, menu->downloads, [nav = Ref<UITextButtonsMenu>(menu)] {
        if (UITextButtonsMenu* m = nav.get())
            m->cancelDownload();
    });
    buildLoadUrlPanel(screen, menu);
    // The popup is created last, after the page, the strip and the URL panel, so that it lies over
    // them.
    menu->downloads.m_popup = buildPopup(screen);

    return menu;
}

}  // namespace wf
