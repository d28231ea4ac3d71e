/*
 * Builds the whole settings overlay in code: a backdrop, a panel with a row of tabs, one page per
 * tab and a separate gate page with a keypad. Two behaviours sit on the root, UISettingsPanel for
 * the panel and UILibraryPage for the Library page, and the page builders store the objects they
 * make in those two. Buttons hold no pointer to either; they climb from the pressed object to the
 * root to find the one they act on. The behaviours must therefore exist before the pages are
 * filled, and tabs and pages must keep the same order.
 */
#include "scenes/settings_builder.h"

#include <functional>

#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/layout_group.h"
#include "engine/text.h"
#include "home/home_screen_view.h"
#include "platform/app_facts.h"
#include "platform/translations.h"
#include "scenes/home_scene_parts.h"
#include "scenes/scroll_view.h"
#include "services/app_services.h"
#include "settings/coloured_span.h"
#include "settings/ui_library_page.h"
#include "settings/ui_settings_panel.h"

namespace wf {

namespace {

constexpr Vec2 PANEL_SIZE{1400, 900};
constexpr Vec2 PAGE_SIZE{1300, 640};
const Color INK = Color::rgb(52, 52, 84);

// Buttons reach the panel through the pressed object, so a copied panel drives its own.
void wire(GameObject* obj, std::function<void(UISettingsPanel&)> press) {
    // The panel is looked up at each press, not when the button is built. A press with no panel
    // above it does nothing.
    obj->addComponent<Button>()->onClick = [press = std::move(press)](GameObject* pressed) {
        if (UISettingsPanel* panel = pressed->getComponentInParent<UISettingsPanel>())
            press(*panel);
    };
}

// Makes a rounded, captioned button that acts on the settings panel. It is centred in its parent;
// callers that want it elsewhere set anchoredPosition afterwards, and under a layout group the
// layout places it.
GameObject* button(GameObject* parent, const std::string& name, const std::string& caption, Vec2 size,
                   Color colour, float fontSize, std::function<void(UISettingsPanel&)> press) {
    GameObject* btn = addImageObject(parent, name, nullptr, colour);
    btn->rect().centreIn(size);
    btn->getComponent<Image>()->cornerRadius = 24;
    wire(btn, std::move(press));
    addCaption(btn, "label", caption, fontSize)->gameObject()->rect().stretchToParent();
    return btn;
}

// The offset is measured from the parent's centre, with positive y upwards, so the pages below are
// laid out around (0, 0).
Text* label(GameObject* parent, const std::string& name, const std::string& text, float fontSize, Vec2 size,
            Vec2 offset) {
    Text* t = addCaption(parent, name, text, fontSize);
    t->gameObject()->rect().centreIn(size, offset);
    // Long translations break into lines inside the given width.
    t->wrap = true;
    return t;
}

InputField* field(GameObject* page, const std::string& name, const std::string& placeholder, float height,
                  bool multiLine) {
    GameObject* obj = addImageObject(page, name, nullptr, Color::rgb(245, 245, 250));
    // Just the size is set, because the contact page's vertical layout does the placing.
    obj->rect().size = {1000, height};
    obj->getComponent<Image>()->cornerRadius = 16;
    auto* input = obj->addComponent<InputField>();
    input->placeholder = placeholder;
    input->multiLine = multiLine;
    input->characterLimit = multiLine ? 2000 : 200;
    // This callback receives the new text and not the object, unlike a button's, so it keeps a Ref
    // to the field and checks it before climbing to the panel. Every edit of any of the fields
    // ends in the same panel method.
    input->onValueChanged = [obj = Ref<GameObject>(obj)](const std::string&) {
        if (GameObject* o = obj.get())
            if (UISettingsPanel* panel = o->getComponentInParent<UISettingsPanel>())
                panel->onContactUsInputValuesChanged();
    };
    return input;
}

// Each page fills the same rectangle, so pages lie on top of one another and are meant to be shown
// one at a time.
GameObject* page(GameObject* pages, const std::string& name) {
    GameObject* p = pages->createChild(name);
    p->rect().stretchToParent();
    return p;
}

// The two choices are 420 wide and centred 260 to either side, which leaves a gap of 100 between
// them. Both start in the unselected colour; the panel gets the objects so that it can mark the
// chosen one.
void buildDisplayPage(GameObject* p, UISettingsPanel* panel) {
    label(p, "caption", tr("Show the books in"), 48, {1200, 80}, {0, 180});
    panel->m_displaySingleRowBtn =
        button(p, "oneRow", tr("One row"), {420, 220}, UISettingsPanel::UNSELECTED_COLOR, 48,
               [](UISettingsPanel& s) { s.onSingleRowBtnPressed(); });
    panel->m_displaySingleRowBtn->rect().anchoredPosition = {-260, -20};
    panel->m_displayDoubleRowBtn =
        button(p, "twoRows", tr("Two rows"), {420, 220}, UISettingsPanel::UNSELECTED_COLOR, 48,
               [](UISettingsPanel& s) { s.onDoubleRowsBtnPressed(); });
    panel->m_displayDoubleRowBtn->rect().anchoredPosition = {260, -20};
}

// A vertical layout stacks the children in the order they are made here. Their heights, 90 + 90 +
// 260 + 100, and three gaps of 24 come to 612 of the page's 640, so there is little room for
// another field.
void buildContactPage(GameObject* p, UISettingsPanel* panel) {
    auto* layout = p->addComponent<VerticalLayout>();
    layout->spacing = 24;
    layout->padding = {0, 0, 10, 10};
    layout->childAlignment = Alignment::UpperCenter;
    panel->m_contactUsName = field(p, "name", tr("Your name"), 90, false);
    panel->m_contactUsEmail = field(p, "email", tr("Your e-mail address"), 90, false);
    panel->m_contactUsMsg = field(p, "message", tr("Your message"), 260, true);
    GameObject* send = button(p, "send", tr("Send"), {320, 100}, Color::rgb(76, 175, 80), 44,
                              [](UISettingsPanel& s) { s.contactUsBtnPressed(); });
    // Send starts hidden. The panel holds it in m_contactUsBtn and hears of every edit through the
    // fields' callbacks.
    send->setActive(false);
    panel->m_contactUsBtn = send;
}

void buildAboutPage(GameObject* p, UISettingsPanel* panel, const std::string& version) {
    label(p, "name", "Wrenfold", 72, {1200, 100}, {0, 230});
    // The version is put in after the sentence is translated, so a translation can place {version}
    // where it likes.
    label(p, "version", trFormat("ver. {version}", {{"version", version}}), 40, {1200, 60}, {0, 150});
    label(p, "credits",
          tr("Phonics readers for young children.\nStories, pictures and songs by the Wrenfold team."), 36,
          {1100, 140}, {0, 40});
    const Color lessonColour = Color::rgb(144, 202, 249);
    button(p, "lessonPackages", tr("Lesson packages"), {480, 120}, lessonColour, 44,
           [](UISettingsPanel& s) { s.lessonPackagesPressed(); })
        ->rect()
        .anchoredPosition = {-270, -170};
    button(p, "lessonMenu", tr("Lesson menu"), {480, 120}, lessonColour, 44,
           [](UISettingsPanel& s) { s.lessonMenuPressed(); })
        ->rect()
        .anchoredPosition = {270, -170};
    panel->m_aboutPage = p;
}

// The button sits on the label's own object, so the press belongs to the whole label and not just
// to the coloured words. richText has to be on for the span marks to act as colour instead of
// showing as text.
Text* linkLabel(GameObject* p, const std::string& name, const std::string& text, float y,
                std::function<void(UISettingsPanel&)> press) {
    Text* t = label(p, name, text, 40, {1200, 110}, {0, y});
    t->richText = true;
    wire(t->gameObject(), std::move(press));
    return t;
}

void buildLinksPage(GameObject* p, UISettingsPanel* panel) {
    // An opening and a closing mark with nothing between them: the two e-mail labels are built
    // without an address, and the panel keeps their Text objects in order to fill them.
    const std::string span = std::string(LINK_SPAN_OPEN) + std::string(LINK_SPAN_CLOSE);
    panel->m_linkQueries =
        linkLabel(p, "queries", trFormat("Questions about the books: {email}", {{"email", span}}), 160,
                  [](UISettingsPanel& s) { s.queriesLinkPressed(); });
    panel->m_linkCustomerService =
        linkLabel(p, "customerService", trFormat("Customer service: {email}", {{"email", span}}), 0,
                  [](UISettingsPanel& s) { s.customerServiceLinkPressed(); });
    // Here the words are known, so they go inside the span. The marks stay outside tr, which keeps
    // markup out of the translated text.
    panel->m_linkWebsite = linkLabel(
        p, "website", std::string(LINK_SPAN_OPEN) + tr("Visit our website") + std::string(LINK_SPAN_CLOSE),
        -160, [](UISettingsPanel& s) { s.siteLinkPressed(); });
}

// The Library page's buttons act on the page behaviour on the panel's root.
GameObject* libraryButton(GameObject* parent, const std::string& name, const std::string& caption, Vec2 size,
                          Color colour, std::function<void(UILibraryPage&, GameObject* pressed)> press) {
    GameObject* btn = addImageObject(parent, name, nullptr, colour);
    btn->rect().centreIn(size);
    btn->getComponent<Image>()->cornerRadius = 24;
    // Unlike the panel's buttons, these also hand the pressed object on, since a button inside a
    // copied row needs it to tell which row it is in.
    btn->addComponent<Button>()->onClick = [press = std::move(press)](GameObject* pressed) {
        if (UILibraryPage* library = pressed->getComponentInParent<UILibraryPage>())
            press(*library, pressed);
    };
    addCaption(btn, "label", caption, 30)->gameObject()->rect().stretchToParent();
    return btn;
}

// A list of rows on the page that scrolls once they do not fit; returns where the rows go.
GameObject* libraryList(GameObject* p, const std::string& name, Vec2 size, Vec2 offset) {
    // See-through, yet it takes presses, so a drag between the rows scrolls too.
    GameObject* view = addImageObject(p, name, nullptr, Color{0, 0, 0, 0});
    view->rect().centreIn(size, offset);
    // The scroll content starts with no height. The layout's fitToContents makes it as tall as its
    // rows, and that height is what there is to scroll.
    GameObject* rows = addVerticalScrollContent(view);
    auto* layout = rows->addComponent<VerticalLayout>();
    layout->spacing = 10;
    layout->childAlignment = Alignment::UpperCenter;
    layout->fitToContents = true;
    return rows;
}

void buildLibraryPage(GameObject* p, UILibraryPage* library) {
    library->m_page = p;
    GameObject* rows = libraryList(p, "levels", {1260, 290}, {0, 165});
    library->m_levelRows = rows;

    // Copied once per level of the catalogue; the buttons find their level by their row's position.
    GameObject* row = p->createChild("rowTemplate");
    // Within the 1260 of a row, the summary covers -630 to 110 and the button 130 to 630. The list
    // is 290 high: two rows and their gap take 230, a third makes it scroll.
    row->rect().size = {1260, 110};
    Text* summary = label(row, "summary", "", 28, {740, 110}, {-260, 0});
    summary->color = INK;
    libraryButton(row, "downloadAll", tr("Download all"), {500, 80}, Color::rgb(144, 202, 249),
                  [](UILibraryPage& page, GameObject* pressed) {
                      // The button's parent is the row, and the row's place among its siblings is
                      // the level's index. This holds only while the list contains nothing but
                      // level rows, in catalogue order.
                      if (GameObject* level = pressed->parent())
                          page.downloadAllPressed(level->siblingIndex());
                  })
        ->rect()
        .anchoredPosition = {380, 0};
    // Lies exactly over "downloadAll", so just one of the two should be active at a time; a fresh
    // row starts with the download button.
    GameObject* stopAll = libraryButton(row, "stopAll", tr("Stop"), {500, 80}, Color::rgb(229, 115, 115),
                                        [](UILibraryPage& page, GameObject* pressed) {
                                            if (GameObject* level = pressed->parent())
                                                page.stopLevelPressed(level->siblingIndex());
                                        });
    stopAll->rect().anchoredPosition = {380, 0};
    stopAll->setActive(false);
    // The template is inactive and belongs to the page, not to the list, so it takes no space
    // there and does not shift the rows' indices.
    row->setActive(false);
    library->m_levelRowTemplate = row;

    library->m_freeSpaceTxt = label(p, "freeSpace", "", 32, {1200, 50}, {0, -10});
    library->m_freeSpaceTxt->color = INK;
    library->m_downloadsTxt = label(p, "downloads", "", 28, {1200, 40}, {0, -55});
    library->m_downloadsTxt->color = INK;
    library->m_downloadRows = libraryList(p, "running", {1200, 130}, {0, -145});
    // Copied once per download running now.
    GameObject* download = p->createChild("downloadTemplate");
    // Two rows of 60 and the gap of 10 fill the list's height of 130; a third running download
    // makes it scroll.
    download->rect().size = {1200, 60};
    label(download, "name", "", 28, {900, 60}, {-150, 0})->color = INK;
    libraryButton(download, "stop", tr("Stop"), {200, 54}, Color::rgb(229, 115, 115),
                  [](UILibraryPage& page, GameObject* pressed) {
                      // The same rule as for levels: the row's position in the list is the index
                      // of the download to stop.
                      if (GameObject* running = pressed->parent())
                          page.stopPressed(running->siblingIndex());
                  })
        ->rect()
        .anchoredPosition = {480, 0};
    download->setActive(false);
    library->m_downloadRowTemplate = download;

    libraryButton(p, "removeAll", tr("Remove all readers"), {440, 90}, Color::rgb(229, 115, 115),
                  [](UILibraryPage& page, GameObject*) { page.removeAllPressed(); })
        ->rect()
        .anchoredPosition = {-250, -270};
    libraryButton(p, "check", tr("Check readers"), {440, 90}, Color::rgb(255, 224, 130),
                  [](UILibraryPage& page, GameObject*) { page.checkReadersPressed(); })
        ->rect()
        .anchoredPosition = {250, -270};
}

// The question and its purpose are left empty here and handed to the panel to fill in. The page is
// not one of the tab pages, so no tab index leads to it; the panel reaches it through
// m_adultVerifyPage.
void buildGatePage(GameObject* p, UISettingsPanel* panel) {
    label(p, "prompt", tr("For grown-ups: what is the answer?"), 40, {1200, 70}, {0, 290});
    panel->m_adultQnTxt = label(p, "question", "", 64, {1200, 100}, {0, 162});
    panel->m_adultPurposeTxt = label(p, "purpose", "", 30, {1200, 50}, {0, 235});
    GameObject* keypad = p->createChild("keypad");
    // Exactly three columns and four rows with their gaps, 490 by 402. A change to cellSize or
    // spacing below has to be made here too.
    keypad->rect().centreIn({3 * 150 + 2 * 20, 4 * 90 + 3 * 14}, {0, -95});
    auto* grid = keypad->addComponent<GridLayout>();
    grid->constraintCount = 4;
    grid->cellSize = {150, 90};
    grid->spacing = {20, 14};
    // The grid fills columns top to bottom: 1 4 7 C, then 2 5 8 0, then 3 6 9 OK.
    for (const char* sym : {"1", "4", "7", "C", "2", "5", "8", "0", "3", "6", "9", "OK"}) {
        const std::string s = sym;
        // The length test keeps "OK" out and the range test "C". The result picks the colour only;
        // every key reports its symbol to the same handler.
        const bool digit = s.size() == 1 && s[0] >= '0' && s[0] <= '9';
        button(keypad, s, s, {150, 90}, digit ? Color::rgb(255, 224, 130) : Color::rgb(144, 202, 249), 48,
               [s](UISettingsPanel& panel) { panel.adultVerificationBtnPressed(s); });
    }
    p->setActive(false);
    panel->m_adultVerifyPage = p;
}

}  // namespace

// Works from the root inwards: the behaviours, the frame, the tabs with their empty pages, and
// then the contents of each page. `home` is stored in both behaviours, and services.appFacts must
// be set, as the version text is read from it straight away.
UISettingsPanel* buildSettingsPanel(GameObject* parent, HomeScreenView* home, const AppServices& services) {
    GameObject* root = parent->createChild("Settings");
    root->rect().stretchToParent();
    auto* settings = root->addComponent<UISettingsPanel>();
    settings->homeScreen = home;
    // On the root beside UISettingsPanel, so a button on any page finds either of them by
    // climbing. It is configured and attached before the panel's own configure runs.
    auto* library = root->addComponent<UILibraryPage>();
    library->homeScreen = home;
    library->configure(services);
    settings->m_library = library;
    settings->configure(services);
    const std::string version = services.appFacts->versionText();

    GameObject* overlay = root->createChild("overlay");
    overlay->rect().stretchToParent();
    // The dimmed backdrop takes every press, so nothing under the open panel reacts.
    overlay->addComponent<Image>()->color = Color{0, 0, 0, 0.6f};
    settings->m_overlay = overlay;

    GameObject* panel = addImageObject(overlay, "panel", nullptr, Color::rgb(255, 253, 245));
    panel->rect().centreIn(PANEL_SIZE);
    panel->getComponent<Image>()->cornerRadius = 40;
    settings->m_panel = panel;
    settings->m_titleTxt = label(panel, "title", tr("Settings"), 56, {800, 80}, {0, 390});
    settings->m_titleTxt->color = INK;
    GameObject* close = button(panel, "close", "\xE2\x9C\x96", {90, 90}, Color::rgb(229, 115, 115), 44,
                               [](UISettingsPanel& s) { s.closePressed(); });
    // The anchor moves from the centre to the top right corner, so the offset below counts from
    // that corner and pulls the button 70 inwards both ways.
    close->rect().anchorMin = close->rect().anchorMax = {1, 1};
    close->rect().anchoredPosition = {-70, -70};

    GameObject* tabs = panel->createChild("tabs");
    // Five tabs of 240 and four gaps of 20 take 1280 of the 1300, so a sixth tab would not fit at
    // this size.
    tabs->rect().centreIn({PAGE_SIZE.x, 100}, {0, 280});
    auto* tabLayout = tabs->addComponent<HorizontalLayout>();
    tabLayout->spacing = 20;
    tabLayout->childAlignment = Alignment::MiddleCenter;

    GameObject* pages = panel->createChild("pages");
    // Covers 210 down to -430 in a panel that reaches from 450 to -450, just below the tab row,
    // which ends at 230.
    pages->rect().centreIn(PAGE_SIZE, {0, -110});

    // The position in this table is the tab's number everywhere: in m_TabBtns, in m_Panels and in
    // what the tab passes to showPanel. "links", for example, is 3.
    const struct {
        const char* name;
        const char* caption;
    } TABS[] = {{"display", translatable("Display")},
                {"contact", translatable("Contact us")},
                {"about", translatable("About")},
                {"links", translatable("Links")},
                {"library", translatable("Library")}};
    for (size_t i = 0; i < std::size(TABS); ++i) {
        // Captured by value, so each tab keeps its own number after the loop has moved on.
        const int idx = static_cast<int>(i);
        GameObject* tab =
            button(tabs, TABS[i].name, tr(TABS[i].caption), {240, 90}, UISettingsPanel::UNSELECTED_COLOR, 36,

                   [idx](UISettingsPanel& s) { s.showPanel(idx); });
        settings->m_TabBtns.emplace_back(tab);
        settings->m_Panels.emplace_back(page(pages, TABS[i].name));
    }
    // The indices here repeat the order of TABS by hand. A tab inserted or moved there needs the
    // same change in these lines, or a page is built under the wrong tab.
    buildDisplayPage(settings->m_Panels[0].get(), settings);
    buildContactPage(settings->m_Panels[1].get(), settings);
    buildAboutPage(settings->m_Panels[2].get(), settings, version);
    buildLinksPage(settings->m_Panels[3].get(), settings);
    settings->m_linksPage = settings->m_Panels[3];
    buildLibraryPage(settings->m_Panels[4].get(), library);
    settings->m_libraryPage = settings->m_Panels[4];
    // Made under the same parent as the tab pages but left out of m_Panels, and inactive from the
    // start.
    buildGatePage(page(pages, "gate"), settings);

    // Closed by hiding the overlay alone; the root stays active with both behaviours on it.
    overlay->setActive(false);
    return settings;
}

}  // namespace wf
