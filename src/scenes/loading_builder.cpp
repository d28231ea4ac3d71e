/*
 * Assembles the overlay's object tree, then hands the parts to a UILoading on the root. Showing or
 * hiding the whole thing takes one switch on the overlay object, while the root that carries the
 * behaviour stays active.
 */
#include "scenes/loading_builder.h"

#include "engine/game_object.h"
#include "engine/image.h"
#include "engine/text.h"
#include "widgets/ui_loading.h"

namespace wf {

UILoading* buildLoadingOverlay(GameObject* parent) {
    GameObject* root = parent->createChild("Loading");
    root->rect().stretchToParent();

    GameObject* overlay = root->createChild("overlay");
    overlay->rect().stretchToParent();
    auto* dim = overlay->addComponent<Image>();
    dim->color = Color{0, 0, 0, 0.45f};
    // Progress is shown over screens that stay usable (an icon downloading in the grid).
    dim->raycastTarget = false;

    // The dots' parent: the ring is centred on its origin.
    GameObject* ring = overlay->createChild("ring");
    ring->rect().centreIn({0, 0});
    GameObject* dot = ring->createChild("dot");
    dot->rect().centreIn({28, 28});
    auto* dotImage = dot->addComponent<Image>();
    dotImage->color = Color::rgb(255, 214, 64);
    // Half of the dot's 28 by 28 size, so the square image is drawn as a circle.
    dotImage->cornerRadius = 14;
    dotImage->raycastTarget = false;

    GameObject* progress = overlay->createChild("progress");
    progress->rect().centreIn({280, 80});
    auto* label = progress->addComponent<Text>();
    label->fontSize = 48;
    label->alignment = Alignment::MiddleCenter;
    label->wrap = false;

    auto* loading = root->addComponent<UILoading>();
    loading->overlay = overlay;
    loading->dotTemplate = dot;
    loading->progressTxt = label;
    // Done last and on the child alone, so the caller gets a hidden overlay whose UILoading is
    // still on an active object.
    overlay->setActive(false);
    return loading;
}

}  // namespace wf
