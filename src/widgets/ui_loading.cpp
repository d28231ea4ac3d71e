#include "widgets/ui_loading.h"

#include <cmath>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/random.h"
#include "engine/text.h"
#include "engine/time.h"

namespace wf {

std::string UILoading::percentText(float progress) {
    const float percent = std::nearbyint(progress * 100.f);  // the default mode: halves to even
    // A whole float prints exactly with no decimals (and any float fits in 64 characters); adding
    // 0 turns a rounded -0 into 0.
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f%%", static_cast<double>(percent + 0.f));
    return digits;
}

void UILoading::show(float progress) {
    if (!dots) {
        GameObject* tmpl = dotTemplate.get();
        std::array<Ref<GameObject>, DOT_COUNT> made;
        if (tmpl) {
            // Zeroed before copying, so every dot starts invisible.
            tmpl->setLocalScale({0, 0, 0});
            made[0] = tmpl;
            for (int i = 1; i < DOT_COUNT; ++i)
                made[static_cast<size_t>(i)] = instantiate(tmpl, tmpl->parent());
        }
        dots = made;
    }
    if (Text* label = progressTxt.get())
        label->text = percentText(progress);
    if (GameObject* o = overlay.get())
        o->setActive(true);
}

void UILoading::hide() {
    if (GameObject* o = overlay.get())
        o->setActive(false);
}

void UILoading::update() {
    GameObject* o = overlay.get();
    if (!o || !o->activeSelf())
        return;
    if (tt > 0)
        tt -= time().deltaTime();
    else
        lightDot();
    runStepFns();
}

void UILoading::lightDot() {
    // An overlay placed visible in the scene has no dots until its first show; the ring waits.
    if (!dots)
        return;
    if (GameObject* dot = (*dots)[static_cast<size_t>(idx)].get()) {
        const float theta = 2 * PI * static_cast<float>(idx) / 12;
        dot->setLocalPosition({RING_RADIUS * std::cos(theta), -RING_RADIUS * std::sin(theta), 0});
        const float a = random().range(0.f, 2 * PI);
        blinkInOutFx(dot, 0, 1, {-30 * std::cos(a), 30 * std::sin(a), 0}, 1.5f, {});
    }
    idx = (idx + 1) % DOT_COUNT;
    tt += 0.1f;
}

void UILoading::visitRefs(RefVisitor& visitor) {
    LoadingOverlay::visitRefs(visitor);
    visitor(overlay);
    visitor(dotTemplate);
    visitor(progressTxt);
    if (dots) {
        for (Ref<GameObject>& dot : *dots)
            visitor(dot);
    }
}

}  // namespace wf
