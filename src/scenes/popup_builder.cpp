/*
 * Builds a modal question box as an object tree and connects it to one UIPopup on the root.
 * Presses travel the other way: each wired button climbs from the pressed object to the nearest
 * UIPopup and calls one of its handlers. The root therefore has to stay above every wired object.
 */
#include "scenes/popup_builder.h"

#include <string>

#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/layout_group.h"
#include "engine/text.h"
#include "widgets/ui_popup.h"

namespace wf {

namespace {

constexpr float PANEL_WIDTH = 900;
constexpr float PANEL_PADDING = 40;
// 900 less 40 of padding on both sides leaves 820 for the texts and the button row.
constexpr float TEXT_WIDTH = PANEL_WIDTH - 2 * PANEL_PADDING;

// The handler is a template argument, so the lambda captures nothing and holds no pointer to a
// particular popup. A press with no UIPopup above it is ignored.
template <void (UIPopup::*Press)()>
void wire(GameObject* obj) {
    obj->addComponent<Button>()->onClick = [](GameObject* pressed) {
        if (UIPopup* popup = pressed->getComponentInParent<UIPopup>())
            (popup->*Press)();
    };
}

Text* addLabel(GameObject* parent, const std::string& name, float fontSize, Vec2 size) {
    GameObject* obj = parent->createChild(name);
    obj->rect().centreIn(size);
    auto* text = obj->addComponent<Text>();
    text->fontSize = fontSize;
    text->alignment = Alignment::UpperCenter;
    text->color = Color::rgb(40, 40, 60);
    text->fitToText = true;
    return text;
}

// Returns the button and passes its caption's Text back through `label`, since the popup needs
// both: one to show or hide, one to write on.
GameObject* addButton(GameObject* row, const std::string& name, Color color, Text*& label) {
    GameObject* btn = row->createChild(name);
    btn->rect().centreIn({300, 100});
    auto* image = btn->addComponent<Image>();
    image->color = color;
    image->cornerRadius = 24;
    GameObject* caption = btn->createChild("label");
    caption->rect().stretchToParent();
    label = caption->addComponent<Text>();
    label->fontSize = 40;
    label->alignment = Alignment::MiddleCenter;
    label->wrap = false;
    return btn;
}

}  // namespace

UIPopup* buildPopup(GameObject* parent) {
    GameObject* root = parent->createChild("Popup");
    root->rect().stretchToParent();

    GameObject* overlay = root->createChild("overlay");
    overlay->rect().stretchToParent();
    overlay->addComponent<Image>()->color = Color{0, 0, 0, 0.6f};
    wire<&UIPopup::onOutsidePressed>(overlay);

    GameObject* panel = overlay->createChild("panel");
    // The height of 300 is just a start; fitToContents below makes the panel follow its texts and
    // the row.
    panel->rect().centreIn({PANEL_WIDTH, 300});
    auto* panelImage = panel->addComponent<Image>();
    panelImage->cornerRadius = 32;
    // A press on the panel itself is not a press outside it: this button takes it and does nothing.
    panel->addComponent<Button>();
    auto* layout = panel->addComponent<VerticalLayout>();
    layout->padding = {PANEL_PADDING, PANEL_PADDING, PANEL_PADDING, PANEL_PADDING};
    layout->spacing = 28;
    layout->childAlignment = Alignment::UpperCenter;
    layout->fitToContents = true;

    Text* title = addLabel(panel, "title", 48, {TEXT_WIDTH, 60});
    Text* body = addLabel(panel, "body", 36, {TEXT_WIDTH, 44});

    GameObject* row = panel->createChild("buttons");
    // Two buttons of 300 with the gap of 40 take 640 of the 820 available.
    row->rect().centreIn({TEXT_WIDTH, 100});
    auto* rowLayout = row->addComponent<HorizontalLayout>();
    rowLayout->spacing = 40;
    rowLayout->childAlignment = Alignment::MiddleCenter;
    Text* okLabel = nullptr;
    Text* cancelLabel = nullptr;
    GameObject* ok = addButton(row, "ok", Color::rgb(76, 175, 80), okLabel);
    GameObject* cancel = addButton(row, "cancel", Color::rgb(229, 115, 115), cancelLabel);
    wire<&UIPopup::onOkPressed>(ok);
    wire<&UIPopup::onCancelPressed>(cancel);

    auto* popup = root->addComponent<UIPopup>();
    popup->m_overlay = overlay;
    popup->m_panel = panel;
    popup->m_okBtn = ok;
    popup->m_cancelBtn = cancel;
    popup->m_titleText = title;
    popup->m_bodyText = body;
    popup->m_okText = okLabel;
    popup->m_cancelText = cancelLabel;
    // Only the overlay is hidden; the root and its UIPopup stay active.
    overlay->setActive(false);
    return popup;
}

}  // namespace wf
