// The frame-stepped effects of Effects. Each is one closure registered as one step; the
// closure owns its state, and the behaviour's step pass advances it by the frame's scaled time.
// Curves are computed in float, left to right as written, with the 32-bit float PI. A target
// destroyed under a running effect ends the effect as a halt would, without its callback.
#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/time.h"
#include "services/effects.h"

namespace wf {

void haltAll(std::vector<HaltFn>& haltFns) {
    while (!haltFns.empty()) {
        HaltFn halt = std::move(haltFns.back());
        haltFns.pop_back();
        if (halt)
            halt();
    }
}

namespace {

// When a timed effect stops waiting: most wait while the delay is at or above 0, pop-in (like a
// delayed call) only while it is above 0, so it starts even in a frame with a zero time step.
enum class DelayRule { WaitWhileNotNegative, WaitWhilePositive };

// The shared life of the timed effects, as one closure per effect: count the delay down, apply
// the curve at `t`, advance `t` by the frame time, and once `t` passes `ttl` end in the fixed
// order: final setting, removal of the step, callback.
// The engine's Time is held directly: it outlives every behaviour, and so every step.
template <DelayRule RULE, typename Apply, typename Final>
Effects::StepPtr makeTimedStep(Effects& owner, GameObject* obj, float delay, float ttl, Callback callBack,
                               Apply apply, Final finalSetting) {
    auto fn = std::make_shared<Effects::StepFn>();
    *fn = [&owner, &frameTime = owner.time(), self = fn.get(), target = Ref<GameObject>(obj), delay, ttl,
           t = 0.f, callBack = std::move(callBack), apply = std::move(apply),
           finalSetting = std::move(finalSetting)]() mutable {
        const float dt = frameTime.deltaTime();
        delay -= dt;
        if (RULE == DelayRule::WaitWhileNotNegative ? delay >= 0 : delay > 0)
            return;
        GameObject* o = target.get();
        if (!o) {
            owner.removeStep(self);
            return;
        }
        apply(*o, t, dt);
        t += dt;
        if (t > ttl) {
            finalSetting(*o);
            owner.removeStep(self);
            if (callBack)
                callBack();
        }
    };
    return fn;
}

void noFinalSetting(GameObject&) {}

}  // namespace

HaltFn Effects::delayedCall(float delay, Callback callBack) {
    auto fn = std::make_shared<StepFn>();
    *fn = [this, &frameTime = time(), self = fn.get(), delay, callBack = std::move(callBack)]() mutable {
        delay -= frameTime.deltaTime();
        if (delay > 0)
            return;
        // The callback runs while this step is still listed, so it may halt it harmlessly.
        if (callBack)
            callBack();
        removeStep(self);
    };
    insertStepFront(fn);
    return haltFnFor(fn);
}

HaltFn Effects::blinkInOutFx(GameObject* obj, float delay, float targScale, Vec3 trans, float ttl,
                             Callback callBack) {
    const float rot = random().range(-720.f, 720.f);
    auto fn = makeTimedStep<DelayRule::WaitWhileNotNegative>(
        *this, obj, delay, ttl, std::move(callBack),
        [targScale, trans, ttl, rot](GameObject& o, float t, float dt) {
            o.setActive(true);
            const float s = std::sin(PI * t / ttl);
            o.setLocalScale({targScale * s, targScale * s, 1});
            o.setLocalPosition(o.localPosition() + trans * dt);
            // A turn about (0, 0, -1) is the same turn with the opposite sign about +z.
            o.setLocalRotation(-(rot * t / ttl));
        },
        noFinalSetting);
    appendStep(fn);
    return haltFnFor(fn);
}

HaltFn Effects::easeObjWidthToFx(GameObject* obj, int width, float delay, Callback callBack) {
    auto fn = std::make_shared<StepFn>();
    *fn = [this, &frameTime = time(), self = fn.get(), target = Ref<GameObject>(obj), width, delay,
           callBack = std::move(callBack)]() mutable {
        delay -= frameTime.deltaTime();
        if (delay >= 0)
            return;
        GameObject* o = target.get();
        if (!o) {
            removeStep(self);
            return;
        }
        const float w = o->rect().size.x;
        const float h = o->rect().size.y;
        const float goal = static_cast<float>(width);
        float n = (w + goal) * 0.5f;
        if ((n - goal) * (n - goal) < 1) {
            removeStep(self);
            if (callBack)
                callBack();
            n = goal;
        }
        // The callback may have destroyed the object.
        if (GameObject* still = target.get())
            still->rect().size = {n, h};
    };
    insertStepFront(fn);
    return haltFnFor(fn);
}

HaltFn Effects::bounceFx(GameObject* obj, float delay, float targScale, float ttl, Callback callBack) {
    if (delay > 0 && obj)
        obj->setLocalScale({0, 0, 0});
    auto fn = makeTimedStep<DelayRule::WaitWhileNotNegative>(
        *this, obj, delay, ttl, std::move(callBack),
        [targScale, ttl](GameObject& o, float t, float) {
            o.setActive(true);
            const float a = std::sin(2 * PI * t / ttl) * (1 - t / ttl) * 0.2f;
            o.setLocalScale({targScale * (1 + a), targScale * (1 - a), 1});
        },
        noFinalSetting);
    insertStepFront(fn);
    return haltFnFor(fn);
}

HaltFn Effects::popInFx(GameObject* obj, float delay, float targScale, float ttl, Callback callBack) {
    if (obj)
        obj->setLocalScale({0, 0, 0});
    auto fn = makeTimedStep<DelayRule::WaitWhilePositive>(
        *this, obj, delay, ttl, std::move(callBack),
        [targScale, ttl](GameObject& o, float t, float) {
            o.setActive(true);
            const float u = t / ttl;
            const float d = 200 * (u * u * u) + 2;
            o.setLocalScale(
                {(1 - std::cos(37 * u) / d) * targScale, (1 - std::cos(22 * u) / d) * targScale, 1});
        },
        [targScale](GameObject& o) {
            o.setLocalScale({targScale, targScale, targScale});
        });
    insertStepFront(fn);
    return haltFnFor(fn);
}

HaltFn Effects::popOutFx(GameObject* obj, float delay, float ttl, Callback callBack) {
    const Vec3 prevSc = obj ? obj->localScale() : Vec3{};
    auto fn = makeTimedStep<DelayRule::WaitWhileNotNegative>(
        *this, obj, delay, ttl, std::move(callBack),
        [prevSc, ttl](GameObject& o, float t, float) {
            // Not activated: a pop-out of a hidden object stays hidden.
            const float a = 1 + std::sin(1.5f * PI * t / ttl);
            o.setLocalScale({a * prevSc.x, a * prevSc.y, prevSc.z});
        },
        [](GameObject& o) {
            o.setLocalScale({0, 0, 0});
        });
    insertStepFront(fn);
    return haltFnFor(fn);
}

}  // namespace wf
