#include "engine/engine.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/main_thread.h"

namespace wf {
namespace {

constexpr Vec2 DEFAULT_CANVAS{1920, 1080};
// Summed frame steps drift below round numbers (10 x 0.1 < 1.0); waits allow for that.
constexpr double TIME_SLACK = 1e-6;
// Resume frames that no frame reaches: a routine that is running, one that is dead.
constexpr int64_t RUNNING = INT64_MAX;
constexpr int64_t NEVER = INT64_MAX - 1;

void collectSubtree(GameObject* obj, std::vector<GameObject*>& out) {
    out.push_back(obj);
    for (int i = 0; i < obj->childCount(); ++i)
        collectSubtree(obj->child(i), out);
}

bool isLayoutComponent(const Component& c) {
    return dynamic_cast<const LayoutGroup*>(&c) || dynamic_cast<const Text*>(&c);
}

// One failing script must not take the frame down with it.
template <typename F>
void guarded(const char* what, const GameObject* obj, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(std::string(what) + " failed on " + (obj ? obj->name() : std::string("?")) + ": " +
                   e.what());
    } catch (...) {
        Log::error(std::string(what) + " failed on " + (obj ? obj->name() : std::string("?")));
    }
}

}  // namespace

Engine::Engine(std::shared_ptr<Clock> clock, std::optional<uint64_t> seed, std::shared_ptr<Clock> budgetClock)
    : m_clock(clock ? std::move(clock) : std::make_shared<SteadyClock>()),
      m_budgetClock(budgetClock ? std::move(budgetClock) : m_clock),
      m_time(*m_clock, *m_budgetClock),
      m_random(seed ? Random(*seed) : Random()) {
    takeMainThread();
    m_root.reset(new GameObject(*this, "Canvas"));
    RectTransform& r = m_root->rect();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.size = DEFAULT_CANVAS;
    m_cameraObject.reset(new GameObject(*this, "Main Camera"));
    m_camera = m_cameraObject->addComponent<Camera>();
}

Engine::~Engine() {
    m_shuttingDown = true;
    std::vector<GameObject*> all;
    collectSubtree(m_root.get(), all);
    for (GameObject* o : all)
        markDestroyed(*o);
    destroyBehaviours(all);
    for (size_t i = 0; i < m_routines.size(); ++i)
        killRoutine(m_routines[i]);
    m_pendingFree.clear();
    m_root.reset();
    m_cameraObject.reset();
    m_routines.clear();
}

Vec2 Engine::canvasSize() const {
    return m_root->rect().size;
}

void Engine::setCanvasSize(Vec2 size) {
    m_root->rect().size = size;
}

GameObject* Engine::createObject(std::string name, GameObject* parent) {
    WF_ASSERT_MAIN_THREAD();
    if (!parent)
        parent = m_root.get();
    std::unique_ptr<GameObject> obj(new GameObject(*this, std::move(name)));
    GameObject* raw = obj.get();
    // Made under a destroyed parent, it shares the parent's fate.
    if (parent->m_destroyed) {
        raw->m_destroyed = true;
        raw->m_anchor->alive = false;
    }
    parent->insertChild(std::move(obj), -1);
    return raw;
}

void Engine::destroy(GameObject* obj) {
    WF_ASSERT_MAIN_THREAD();
    if (!obj || obj == m_root.get() || obj == m_cameraObject.get() || obj->m_destroyed)
        return;
    std::vector<GameObject*> all;
    collectSubtree(obj, all);
    for (GameObject* o : all)
        markDestroyed(*o);
    if (obj->m_parent)
        m_pendingFree.push_back(obj->detach());
    destroyBehaviours(all);
}

void Engine::markDestroyed(GameObject& obj) {
    obj.m_destroyed = true;
    obj.m_anchor->alive = false;
    for (const auto& c : obj.m_components)
        c->m_anchor->alive = false;
}

void Engine::destroyBehaviours(const std::vector<GameObject*>& objects) {
    std::vector<Behaviour*> behaviours;
    for (GameObject* o : objects) {
        for (const auto& c : o->m_components) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->m_destroyed)
                behaviours.push_back(b);
        }
    }
    for (Behaviour* b : behaviours) {
        b->m_destroyed = true;
        m_behaviours[b->m_slot] = nullptr;
        --m_liveBehaviours;
        syncBehaviour(*b);
    }
    for (Behaviour* b : behaviours) {
        if (b->m_awoken)
            guarded("onDestroy", b->gameObject(), [&] { b->onDestroy(); });
    }
}

void Engine::componentAdded(GameObject& obj, Component& c) {
    if (isLayoutComponent(c))
        ++m_layoutComponents;
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b)
        return;
    if (obj.m_destroyed) {
        b->m_destroyed = true;
        return;
    }
    b->m_slot = m_behaviours.size();
    m_behaviours.push_back(b);
    ++m_liveBehaviours;
    syncBehaviour(*b);
}

void Engine::componentRemoved(Component& c) {
    if (isLayoutComponent(c))
        --m_layoutComponents;
}

void Engine::syncActivation(GameObject& top) {
    // Collected first: the callbacks may add, move or destroy objects. syncBehaviour compares the
    // wanted state with the current one, so a behaviour already brought up to date is left alone.
    std::vector<Behaviour*> behaviours;
    auto collect = [&](auto& self, GameObject& o) -> void {
        for (const auto& c : o.m_components) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get()))
                behaviours.push_back(b);
        }
        for (const auto& child : o.m_children) {
            // An inactive child's subtree was inactive before and stays so.
            if (child->m_activeSelf)
                self(self, *child);
        }
    };
    collect(collect, top);
    for (Behaviour* b : behaviours)
        syncBehaviour(*b);
}

void Engine::syncBehaviour(Behaviour& b) {
    const bool wanted = !b.m_destroyed && b.gameObject()->activeInHierarchy();
    if (wanted && !b.m_enabled) {
        if (!b.m_awoken) {
            b.m_awoken = true;
            guarded("awake", b.gameObject(), [&] { b.awake(); });
            if (b.m_destroyed || !b.gameObject()->activeInHierarchy())
                return;
        }
        b.m_enabled = true;
        if (!b.m_started)
            m_startsPending = true;
        guarded("onEnable", b.gameObject(), [&] { b.onEnable(); });
    } else if (!wanted && b.m_enabled) {
        b.m_enabled = false;
        stopRoutines(b, 0);
        guarded("onDisable", b.gameObject(), [&] { b.onDisable(); });
    }
}

size_t Engine::behaviourCount() const {
    return m_liveBehaviours;
}

void Engine::post(std::function<void()> work) {
    if (work)
        m_input.push_back(std::move(work));
}

void Engine::queueClick(GameObject* obj) {
    post([target = Ref<GameObject>(obj)] {
        GameObject* o = target.get();
        if (!o || !o->activeInHierarchy())
            return;
        if (auto* button = o->getComponent<Button>())
            button->click();
    });
}

void Engine::queueText(GameObject* obj, std::string text) {
    post([target = Ref<GameObject>(obj), text = std::move(text)]() mutable {
        GameObject* o = target.get();
        if (!o)
            return;
        if (auto* field = o->getComponent<InputField>(); field && field->interactable)
            field->setText(std::move(text));
    });
}

int Engine::addPollHook(std::function<void()> hook, HookStage stage) {
    const int id = m_nextHookId++;
    if (hook)
        m_pollHooks.push_back(PollHook{id, stage, std::make_unique<std::function<void()>>(std::move(hook))});
    return id;
}

void Engine::removePollHook(int id) {
    for (auto& h : m_pollHooks) {
        if (h.id == id)
            h.removed = true;
    }
    // While the hooks run, a removed one is only marked: it may be the one running.
    if (!m_runningHooks)
        std::erase_if(m_pollHooks, [](const PollHook& h) { return h.removed; });
}

void Engine::runPollHooks(HookStage stage) {
    m_runningHooks = true;
    // Called in place, by index: each closure has an allocation of its own, so a hook that adds
    // hooks (moving the list) or removes itself never moves or frees the closure that is running.
    for (size_t i = 0; i < m_pollHooks.size(); ++i) {
        const PollHook& h = m_pollHooks[i];
        if (h.stage != stage || h.removed)
            continue;
        std::function<void()>& run = *h.run;
        guarded("poll hook", nullptr, run);
    }
    m_runningHooks = false;
    std::erase_if(m_pollHooks, [](const PollHook& h) { return h.removed; });
}

void Engine::tick(double dt) {
    WF_ASSERT_MAIN_THREAD();
    m_time.advance(dt);
    runPollHooks(HookStage::FrameStart);

    auto input = std::move(m_input);
    m_input.clear();
    for (auto& work : input)
        guarded("input", nullptr, work);

    runStartAndUpdate();

    runPollHooks(HookStage::BeforeRoutines);
    resumeRoutines();

    freeDestroyed();
    applySceneChange();
    layoutPass();
}

void Engine::changeScene(SceneBuilder builder) {
    if (builder)
        m_nextScene = std::move(builder);
}

void Engine::applySceneChange() {
    if (!m_nextScene)
        return;
    SceneBuilder builder = std::exchange(m_nextScene, nullptr);
    // The screen as it stands; anything its onDestroy handlers make on the way out is not part of
    // it. Last first, so the objects go in the reverse of the order they were made.
    std::vector<GameObject*> old;
    for (int i = 0; i < m_root->childCount(); ++i)
        old.push_back(m_root->child(i));
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        destroy(*it);
    freeDestroyed();
    guarded("changeScene", nullptr, [&] { builder(*this); });
}

void Engine::runStartAndUpdate() {
    const size_t n = m_behaviours.size();
    // Cleared before the walk: a behaviour enabled during it sets the flag again for next frame.
    const bool anyToStart = std::exchange(m_startsPending, false);
    for (size_t i = 0; anyToStart && i < n; ++i) {
        Behaviour* b = m_behaviours[i];
        if (b && b->m_enabled && !b->m_started) {
            b->m_started = true;
            guarded("start", b->gameObject(), [&] { b->start(); });
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = m_behaviours[i];
        if (b && b->m_enabled && b->m_started) {
            guarded("update", b->gameObject(), [&] { b->update(); });
        }
    }
}

uint64_t Engine::startRoutine(Behaviour& owner, Routine routine) {
    WF_ASSERT_MAIN_THREAD();
    if (!routine.valid())
        return 0;
    if (!owner.m_enabled) {
        Log::warning("startRoutine: " + owner.gameObject()->name() + " is not active");
        return 0;
    }
    Routine::Handle h = routine.release();
    const uint64_t id = m_nextRoutineId++;
    const RoutineEntry* before = m_routines.data();
    RoutineEntry& added = m_routines.emplace_back();
    added.id = id;
    added.owner = &owner;
    added.handle = h;
    added.wait.leaf = h;
    if (m_routines.data() != before)
        pointRoutinesAtTheirSlots();  // the running ones further up this call chain too
    else
        h.promise().waitSlot = &added.wait;
    ++owner.m_routineCount;
    const size_t index = m_routines.size() - 1;
    runRoutine(index);
    return m_routines[index].dead() ? 0 : id;
}

void Engine::pointRoutinesAtTheirSlots() {
    for (RoutineEntry& e : m_routines) {
        if (e.handle)
            e.handle.promise().waitSlot = &e.wait;
    }
}

inline void Engine::runRoutine(size_t index) {
    RoutineEntry* e = &m_routines[index];
    e->wait.kind = RoutineWait::Kind::NextFrame;
    e->resumeFrom = RUNNING;
    e->wait.leaf.resume();
    e = &m_routines[index];  // re-read: the routine may have started others
    if (e->wait.kind == RoutineWait::Kind::NextFrame && !e->dead()) [[likely]]
        e->resumeFrom = m_time.frameCount() + 1;
    else
        settleSuspension(*e);
}

void Engine::settleSuspension(RoutineEntry& e) {
    if (e.dead() || e.wait.kind == RoutineWait::Kind::Ended) {
        e.resumeFrom = NEVER;  // no longer running: killRoutine may free it now
        killRoutine(e);
        return;
    }
    e.resumeFrom = m_time.frameCount() + 1;
    if (e.wait.kind == RoutineWait::Kind::FrameTime)
        e.wait.until += m_time.time();
    else if (e.wait.kind == RoutineWait::Kind::Realtime)
        e.wait.until += m_time.realtimeSinceStartup();
}

void Engine::killRoutine(RoutineEntry& e) {
    if (!e.dead()) {
        --e.owner->m_routineCount;
        e.owner = nullptr;
        ++m_deadRoutines;
    }
    // A routine that stops itself is destroyed once it has suspended, never while it runs.
    if (e.resumeFrom == RUNNING || !e.handle)
        return;
    e.resumeFrom = NEVER;
    // Destructors may start routines, which may move the list: `e` is not touched after this.
    std::unique_ptr<RoutineCondition> condition = std::move(e.wait.condition);
    Routine::Handle h = std::exchange(e.handle, {});
    h.destroy();
}

void Engine::stopRoutines(Behaviour& owner, uint64_t id) {
    if (owner.m_routineCount == 0)
        return;
    for (size_t i = 0; i < m_routines.size(); ++i) {
        RoutineEntry& e = m_routines[i];
        if (e.owner == &owner && (id == 0 || e.id == id))
            killRoutine(e);
    }
}

bool Engine::waitOver(size_t index) {
    const RoutineWait& w = m_routines[index].wait;
    if (w.kind == RoutineWait::Kind::FrameTime)
        return m_time.time() + TIME_SLACK >= w.until;
    if (w.kind == RoutineWait::Kind::Realtime)
        return m_time.realtimeSinceStartup() + TIME_SLACK >= w.until;
    // Only these waits run the routine's own code: one that throws ends its routine, and one that
    // stops its own routine (destroying its object, say) is not destroyed under its feet.
    RoutineEntry& e = m_routines[index];
    RoutineCondition* condition = e.wait.condition.get();
    const bool isPredicate = w.kind == RoutineWait::Kind::Predicate;
    const GameObject* where = e.owner->gameObject();
    e.resumeFrom = RUNNING;
    bool ready = true;
    bool failed = true;
    guarded("routine wait", where, [&] {
        if (condition)
            ready = isPredicate ? !condition->predicate || condition->predicate()
                                : !condition->pending || condition->pending->done();
        failed = false;
    });
    RoutineEntry& checked = m_routines[index];  // the condition may have started routines
    checked.resumeFrom = m_time.frameCount() + 1;
    if (failed || checked.dead()) {
        killRoutine(checked);
        return false;
    }
    if (!ready)
        return false;
    if (condition) {
        condition->predicate = nullptr;
        condition->pending.reset();
    }
    return true;
}

void Engine::resumeRoutines() {
    const size_t n = m_routines.size();
    const int64_t frame = m_time.frameCount();
    for (size_t i = 0; i < n; ++i) {
        const RoutineEntry& e = m_routines[i];
        // Running and dead entries are never due; nor is one that suspended in this frame.
        if (frame < e.resumeFrom)
            continue;
        if (e.wait.kind != RoutineWait::Kind::NextFrame && !waitOver(i))
            continue;
        runRoutine(i);
    }
}

void Engine::freeDestroyed() {
    // Freeing may run component destructors that destroy more; loop until quiet.
    while (!m_pendingFree.empty()) {
        auto pending = std::move(m_pendingFree);
        m_pendingFree.clear();
        pending.clear();
    }
    if (m_liveBehaviours != m_behaviours.size()) {
        std::erase(m_behaviours, nullptr);
        for (size_t i = 0; i < m_behaviours.size(); ++i)
            m_behaviours[i]->m_slot = i;
    }
    if (m_deadRoutines > 0) {
        std::erase_if(m_routines, [](const RoutineEntry& e) { return e.dead() && e.resumeFrom != RUNNING; });
        pointRoutinesAtTheirSlots();
        m_deadRoutines = 0;
    }
}

void Engine::layoutPass() {
    if (m_layoutComponents > 0)
        rebuildLayoutNow(m_root.get());
}

}  // namespace wf
