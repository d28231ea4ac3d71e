#pragma once

#include <cstdint>
#include <functional>

#include "engine/component.h"
#include "engine/routine.h"

namespace wf {

class Time;
class Random;

// A scripted component, updated once per frame. Lifecycle:
//   awake      once, the first time its object is active in the hierarchy (at once if it already is
//              when the behaviour is added);
//   onEnable   right after awake and on every later change of activeInHierarchy to true;
//   start      once, at step 3 of the first frame in which it is active, before its first update;
//   update     at step 3 of every frame in which it is active, in the order behaviours were created;
//   onDisable  on every change of activeInHierarchy to false, and at destroy if it was enabled;
//   onDestroy  at destroy, if awake ever ran.
// Derive through `Cloneable<MyBehaviour, Behaviour>` so `instantiate` can copy it.
class Behaviour : public Component {
  public:
    Behaviour() = default;
    // A copy starts its own lifecycle from the beginning.
    Behaviour(const Behaviour& other) : Component(other) {}
    ~Behaviour() override;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // The keys that mean the same on every screen (engine/app_keys.h). Escape: close, cancel or go
    // back; true when taken. The quit shortcut: run `quit`, or ask first and run it once allowed;
    // true when taken.
    virtual bool onCancelKey() { return false; }
    virtual bool onQuitKey(const std::function<void()>& quit) {
        (void)quit;
        return false;
    }

    // Runs `routine` at once up to its first suspension; the Engine resumes it afterwards (step 4).
    // Refused with a warning when the behaviour is not enabled (its object is inactive or destroyed).
    // Returns an id for stopRoutine, 0 when refused or when the routine ended before suspending.
    uint64_t startRoutine(Routine routine);
    void stopRoutine(uint64_t id);
    void stopAllRoutines();

    // True between onEnable and onDisable: the object is active in the hierarchy.
    bool isEnabled() const { return m_enabled; }
    bool hasStarted() const { return m_started; }

    Time& time() const;
    Random& random() const;

  private:
    friend class Engine;
    bool m_awoken = false;
    bool m_enabled = false;
    bool m_started = false;
    bool m_destroyed = false;
    size_t m_slot = 0;       // index in the Engine's creation-ordered list
    int m_routineCount = 0;  // live routines, so stopping none costs nothing
};

}  // namespace wf
