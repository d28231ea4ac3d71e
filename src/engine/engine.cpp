#include "engine/engine.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace wf {
namespace {

constexpr Vec2 DEFAULT_CANVAS{1920, 1080};
// Summed frame steps drift below round numbers (10 x 0.1 < 1.0); waits allow for that.
constexpr double TIME_SLACK = 1e-6;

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
    m_pollHooks.push_back(PollHook{id, stage, std::move(hook)});
    return id;
}

void Engine::removePollHook(int id) {
    for (auto& h : m_pollHooks) {
        // Cleared rather than erased: the hook may be removing itself while the hooks run.
        if (h.id == id)
            h.run = nullptr;
    }
}

void Engine::runPollHooks(HookStage stage) {
    for (size_t i = 0; i < m_pollHooks.size(); ++i) {
        if (m_pollHooks[i].stage != stage || !m_pollHooks[i].run)
            continue;
        auto hook = m_pollHooks[i].run;
        guarded("poll hook", nullptr, hook);
    }
    std::erase_if(m_pollHooks, [](const PollHook& h) { return !h.run; });
}

void Engine::tick(double dt) {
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
    if (!routine.valid())
        return 0;
    if (!owner.m_enabled) {
        Log::warning("startRoutine: " + owner.gameObject()->name() + " is not active");
        return 0;
    }
    Routine::Handle h = routine.release();
    h.promise().leaf = h;
    const uint64_t id = m_nextRoutineId++;
    const RoutineEntry* before = m_routines.data();
    m_routines.push_back(RoutineEntry{id, &owner, h});
    if (m_routines.data() != before)
        pointRoutinesAtTheirSlots();  // the running ones further up this call chain too
    else
        h.promise().waitSlot = &m_routines.back().wait;
    ++owner.m_routineCount;
    const size_t index = m_routines.size() - 1;
    runRoutine(index);
    return m_routines[index].dead ? 0 : id;
}

void Engine::pointRoutinesAtTheirSlots() {
    for (RoutineEntry& e : m_routines) {
        if (e.handle)
            e.handle.promise().waitSlot = &e.wait;
    }
}

inline void Engine::runRoutine(size_t index) {
    RoutineEntry& started = m_routines[index];
    Routine::Handle h = started.handle;
    auto& root = h.promise();
    started.wait.kind = RoutineWait::Kind::None;
    started.running = true;
    root.leaf.resume();
    RoutineEntry& e = m_routines[index];  // re-read: the routine may have started others
    e.running = false;
    if (e.dead || root.failed || h.done()) {
        killRoutine(e);
        return;
    }
    RoutineWait& w = e.wait;
    w.afterFrame = m_time.frameCount();
    if (w.kind == RoutineWait::Kind::FrameTime)
        w.until += m_time.time();
    else if (w.kind == RoutineWait::Kind::Realtime)
        w.until += m_time.realtimeSinceStartup();
}

void Engine::killRoutine(RoutineEntry& e) {
    if (!e.dead) {
        e.dead = true;
        ++m_deadRoutines;
        if (e.owner)
            --e.owner->m_routineCount;
    }
    // A routine that stops itself is destroyed once it has suspended, never while it runs.
    if (e.running || !e.handle)
        return;
    Routine::Handle h = std::exchange(e.handle, {});
    h.destroy();  // may run destructors that start routines: `e` is not touched after this
}

void Engine::stopRoutines(Behaviour& owner, uint64_t id) {
    if (owner.m_routineCount == 0)
        return;
    for (size_t i = 0; i < m_routines.size(); ++i) {
        RoutineEntry& e = m_routines[i];
        if (e.owner == &owner && !e.dead && (id == 0 || e.id == id))
            killRoutine(e);
    }
}

bool Engine::routineReady(const RoutineEntry& e) const {
    const RoutineWait& w = e.wait;
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::FrameTime:
            return m_time.time() + TIME_SLACK >= w.until;
        case RoutineWait::Kind::Realtime:
            return m_time.realtimeSinceStartup() + TIME_SLACK >= w.until;
        case RoutineWait::Kind::Predicate: {
            const auto& condition = e.handle.promise().condition;
            return !condition || !condition->predicate || condition->predicate();
        }
        case RoutineWait::Kind::Pending: {
            const auto& condition = e.handle.promise().condition;
            return !condition || !condition->pending || condition->pending->done();
        }
    }
    return true;
}

void Engine::resumeRoutines() {
    const size_t n = m_routines.size();
    const int64_t frame = m_time.frameCount();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = m_routines[i];
        if (e.dead || e.running || frame <= e.wait.afterFrame)
            continue;
        const RoutineWait::Kind kind = e.wait.kind;
        bool ready = false;
        if (kind == RoutineWait::Kind::Predicate || kind == RoutineWait::Kind::Pending) {
            // Only these run the routine's own code; one that throws ends its routine.
            bool failed = true;
            guarded("routine wait", e.owner->gameObject(), [&] {
                ready = routineReady(e);
                failed = false;
            });
            RoutineEntry& checked = m_routines[i];  // the condition may have started routines
            if (failed) {
                killRoutine(checked);
                continue;
            }
            if (ready && !checked.dead) {
                if (auto& condition = checked.handle.promise().condition) {
                    condition->predicate = nullptr;
                    condition->pending.reset();
                }
            }
        } else {
            ready = routineReady(e);
        }
        if (ready && !m_routines[i].dead)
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
        std::erase_if(m_routines, [](const RoutineEntry& e) { return e.dead && !e.running; });
        pointRoutinesAtTheirSlots();
        m_deadRoutines = 0;
    }
}

void Engine::layoutPass() {
    if (m_layoutComponents > 0)
        rebuildLayoutNow(m_root.get());
}

}  // namespace wf
