/*
 * Throws num copies of a template object outward in a ring once a delayed call fires, each copy
 * animated by its own blink effect and destroyed by that blink's callback. The delayed closure and
 * the returned halt function share two heap lists, so a halt reaches whatever has been started by
 * then.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/random.h"
#include "services/effects.h"

namespace wf {

// Halting a burst also destroys the particles still alive: they are the burst's own copies, and a
// halted blink would leave them frozen on screen for good.
HaltFn Effects::starBurstFx(GameObject* obj, int num, float delay, float ttl, float scale) {
    auto haltFns = std::make_shared<std::vector<HaltFn>>();
    auto parts = std::make_shared<std::vector<Ref<GameObject>>>();
    HaltFn fire = delayedCall(delay, [this, tmpl = Ref<GameObject>(obj), num, ttl, scale, haltFns, parts] {
        GameObject* o = tmpl.get();
        if (!o)
            return;
        for (int i = 0; i < num; ++i) {
            GameObject* part = instantiate(o, o->parent());
            if (!part)
                return;
            part->setActive(false);
            const float speed = random().range(300 * scale, 800 * scale);
            // Angles are spaced evenly: num = 4 gives 0, PI/2, PI and 3*PI/2. A num of 0 never
            // gets to this division.
            const float phi = 2 * PI * i / num;
            Ref<GameObject> partRef(part);
            parts->push_back(partRef);
            haltFns->push_back(blinkInOutFx(part, 0, scale, {speed * std::cos(phi), speed * std::sin(phi), 0},
                                            ttl, [partRef] {
                                                if (GameObject* p = partRef.get())
                                                    p->engine().destroy(p);
                                            }));
        }
    });
    // The delayed call has not run yet, so its halt is the first entry and the reverse walk below
    // reaches it last.
    haltFns->push_back(std::move(fire));
    return [haltFns, parts] {
        const std::vector<HaltFn> fns = *haltFns;
        for (auto it = fns.rbegin(); it != fns.rend(); ++it)
            (*it)();
        for (const Ref<GameObject>& p : *parts) {
            if (GameObject* live = p.get())
                live->engine().destroy(live);
        }
        parts->clear();
    };
}

}  // namespace wf
