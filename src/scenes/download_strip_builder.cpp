/*
 * Anchors a strip 120 units high to the bottom edge of the screen, wires its cancel button, and
 * stores the strip and its text in the feedback object once both are built.
 */
#include "scenes/download_strip_builder.h"

#include "engine/button.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"
#include "lessons/lesson_download_feedback.h"
#include "platform/translations.h"
#include "scenes/home_scene_parts.h"

namespace wf {

void buildDownloadStrip(GameObject* screen, LessonDownloadFeedback& feedback,
                        std::function<void()> onCancel) {
    GameObject* strip = addImageObject(screen, "downloadStatus", nullptr, Color::rgb(40, 44, 70));
    strip->rect().anchorMin = {0, 0};
    strip->rect().anchorMax = {1, 0};
    strip->rect().pivot = {0.5f, 0};
    strip->rect().size = {0, 120};
    Text* text = addCaption(strip, "text", "", 44);
    text->color = Color{1, 1, 1, 1};
    text->alignment = Alignment::MiddleLeft;
    RectTransform& textRect = text->gameObject()->rect();
    textRect.stretchToParent();
    // Leaves room for the button, and must follow stretchToParent, which sets the same rectangle.
    // On a strip 1920 wide the text is 1580 wide and centred at 810, so it spans 20 to 1600, while
    // the button spans 1660 to 1880.
    textRect.size = {-340, 0};
    textRect.anchoredPosition = {-150, 0};

    GameObject* cancel = addImageObject(strip, "cancel", nullptr, Color::rgb(63, 125, 171));
    cancel->rect().anchorMin = cancel->rect().anchorMax = cancel->rect().pivot = {1, 0.5f};
    cancel->rect().size = {220, 96};
    cancel->rect().anchoredPosition = {-40, 0};
    cancel->getComponent<Image>()->cornerRadius = 28;
    Text* label = addCaption(cancel, "label", tr("Cancel"), 40);
    label->color = Color{1, 1, 1, 1};
    label->gameObject()->rect().stretchToParent();
    // The button owns the callback from here on; an empty one makes a press do nothing.
    cancel->addComponent<Button>()->onClick = [onCancel = std::move(onCancel)](GameObject*) {
        if (onCancel)
            onCancel();
    };

    strip->setActive(false);
    feedback.m_downloadStatus = strip;
    feedback.m_downloadStatusText = text;
}

}  // namespace wf
