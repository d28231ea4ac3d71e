#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/layout.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/time.h"

namespace wf {

class GameObject;
class Behaviour;
class Camera;
class Component;

// Owns the scene and runs frames. Everything happens on one thread.
//
// Frame order of tick(dt):
//   1. time advances (deltaTime = dt * timeScale), then frame-start hooks run (work finished
//      elsewhere, such as pictures decoded off this thread, is handed over here);
//   2. queued input runs (post, queueClick, queueText), in order; what is queued while this runs
//      waits for the next frame;
//   3. start for every enabled behaviour that has not started, then update for every enabled,
//      started behaviour, both in creation order;
//   4. poll hooks run, then suspended routines whose wait is over are resumed, in start order;
//   5. objects destroyed since the last step 5 are freed;
//   6. a scene change asked for during the frame (changeScene) is applied;
//   7. the layout pass runs over the whole tree.
//
// Lists changing while they are walked (steps 3 and 4): each walk covers the entries that existed
// when it began. A behaviour or routine created during the walk is not visited by it (a behaviour
// created during step 3 starts and updates next frame); one destroyed, stopped or deactivated
// during the walk is skipped if the walk has not reached it yet.
class Engine {
  public:
    // Null clock = the steady clock. Without a seed, randomness is seeded from the system. Null
    // budget clock = the same clock as real time (see Time).
    explicit Engine(std::shared_ptr<Clock> clock = nullptr, std::optional<uint64_t> seed = std::nullopt,
                    std::shared_ptr<Clock> budgetClock = nullptr);
    // Destroys the whole scene (onDisable/onDestroy run) and frees it.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void tick(double dt);

    // The canvas: the top of the tree, lower-left at (0, 0), sized canvasSize().
    GameObject* root() const { return m_root.get(); }
    // A new object as the last child of `parent` (null = the root).
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Detaches `obj` at once (its parent's childCount drops, every Ref to it or anything below reads
    // empty, activeInHierarchy reads false), stops the routines of every behaviour below, runs
    // onDisable (if enabled) for each of them in tree order, then onDestroy (if awoken) in tree
    // order. The objects stay readable until step 5 of the frame (of the next frame when destroyed
    // after step 5), then they are freed. Destroying the root or a destroyed object does nothing.
    void destroy(GameObject* obj);

    // Replaces the whole scene at the end of the current frame (at the end of the next one when
    // asked between frames): every object under the canvas is destroyed and freed, then `builder`
    // makes the new screen, whose behaviours start in the following frame. A change never happens
    // mid-frame, so the behaviour that asks for it finishes its update on live objects. When asked
    // twice in one frame the last builder wins. The camera is kept.
    using SceneBuilder = std::function<void(Engine&)>;
    void changeScene(SceneBuilder builder);
    bool sceneChangePending() const { return static_cast<bool>(m_nextScene); }

    Time& time() { return m_time; }
    const Time& time() const { return m_time; }
    Random& random() { return m_random; }
    Camera& camera() const { return *m_camera; }
    const Clock& clock() const { return *m_clock; }

    // The reference canvas the scene is laid out on (1920 x 1080 by default); the renderer scales
    // it to fit the window.
    Vec2 canvasSize() const;
    void setCanvasSize(Vec2 size);

    // Input: work run at step 2 of the next frame.
    void post(std::function<void()> work);
    // Clicks the Button of `obj` at step 2 if the object is still alive and active then.
    void queueClick(GameObject* obj);
    // Sets the text of `obj`'s InputField at step 2 (its onValueChanged runs there).
    void queueText(GameObject* obj, std::string text);

    // Run at step 4, right before routines resume (the HTTP client polls its transfers here), or
    // at the end of step 1 for HookStage::FrameStart. Returns an id for removePollHook.
    enum class HookStage { BeforeRoutines, FrameStart };
    int addPollHook(std::function<void()> hook, HookStage stage = HookStage::BeforeRoutines);
    void removePollHook(int id);

    void setTextMeasurer(TextMeasurer measurer) { m_textMeasurer = std::move(measurer); }
    const TextMeasurer& textMeasurer() const { return m_textMeasurer; }

    // Live (not destroyed) behaviours, for tests and tools.
    size_t behaviourCount() const;
    // Objects destroyed but not yet freed.
    size_t pendingFreeCount() const { return m_pendingFree.size(); }

  private:
    friend class GameObject;
    friend class Behaviour;
    friend class Component;
    friend GameObject* instantiate(const GameObject*, GameObject*);

    // Kept by value in start order: step 4 walks the waits without touching the coroutine frames.
    // Entries are addressed by index while routines run, since a routine that starts another one
    // grows the list.
    struct RoutineEntry {
        int64_t resumeFrom = 0;      // the first frame it may resume in; none while running or dead
        RoutineWait wait;            // written by the routine's awaiters as it suspends
        Behaviour* owner = nullptr;  // null once the routine is dead
        Routine::Handle handle;      // the outermost routine, which owns the chain
        uint64_t id = 0;
        bool dead() const { return !owner; }
    };

    // Lifecycle plumbing used by GameObject and Behaviour.
    void componentAdded(GameObject& obj, Component& c);
    void componentRemoved(Component& c);
    void markDestroyed(GameObject& obj);
    void destroyBehaviours(const std::vector<GameObject*>& objects);
    void killRoutine(RoutineEntry& entry);
    void syncActivation(GameObject& top);
    void syncBehaviour(Behaviour& b);
    uint64_t startRoutine(Behaviour& owner, Routine routine);
    void stopRoutines(Behaviour& owner, uint64_t id /* 0 = all */);
    void runRoutine(size_t index);
    // After a resume that did not end in a plain nextFrame: a deadline to set, or an end.
    void settleSuspension(RoutineEntry& entry);
    // After the routine list has moved in memory.
    void pointRoutinesAtTheirSlots();
    // Whether a timed, predicate or pending wait is over; the condition's check is guarded.
    bool waitOver(size_t index);
    void runStartAndUpdate();
    void resumeRoutines();
    void freeDestroyed();
    void applySceneChange();
    void layoutPass();

    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Clock> m_budgetClock;
    Time m_time;
    Random m_random;
    std::unique_ptr<GameObject> m_root;
    std::unique_ptr<GameObject> m_cameraObject;
    Camera* m_camera = nullptr;
    std::vector<Behaviour*> m_behaviours;  // creation order; null where destroyed
    size_t m_liveBehaviours = 0;
    std::vector<RoutineEntry> m_routines;  // start order
    uint64_t m_nextRoutineId = 1;
    size_t m_deadRoutines = 0;  // entries to sweep at step 5
    std::vector<std::unique_ptr<GameObject>> m_pendingFree;
    std::vector<std::function<void()>> m_input;
    struct PollHook {
        int id;
        HookStage stage;
        std::unique_ptr<std::function<void()>> run;
        bool removed = false;
    };
    void runPollHooks(HookStage stage);
    std::vector<PollHook> m_pollHooks;
    int m_nextHookId = 1;
    bool m_runningHooks = false;
    SceneBuilder m_nextScene;
    TextMeasurer m_textMeasurer;
    int m_layoutComponents = 0;  // the layout pass is skipped while there are none
    bool m_shuttingDown = false;
    bool m_startsPending = false;  // some enabled behaviour may not have started yet
};

}  // namespace wf
