/*
 * Passes a behaviour's routine, time and random requests to its Engine, and removes what the
 * Engine still holds about it when it is freed.
 */
#include "engine/behaviour.h"

#include "engine/engine.h"
#include "engine/game_object.h"

namespace wf {

Behaviour::~Behaviour() {
    // Never attached to an object, so there is no Engine to reach.
    if (!gameObject())
        return;
    Engine& e = engine();
    if (m_routineCount > 0)
        e.stopRoutines(*this, 0);
    // Freed without going through destroy (a component dropped with its engine): leave no stale slot.
    if (!m_destroyed && m_slot < e.m_behaviours.size() && e.m_behaviours[m_slot] == this) {
        e.m_behaviours[m_slot] = nullptr;
        --e.m_liveBehaviours;
    }
}

uint64_t Behaviour::startRoutine(Routine routine) {
    return engine().startRoutine(*this, std::move(routine));
}

void Behaviour::stopRoutine(uint64_t id) {
    // Passed on, 0 would mean every routine of this behaviour.
    if (id != 0)
        engine().stopRoutines(*this, id);
}

void Behaviour::stopAllRoutines() {
    engine().stopRoutines(*this, 0);
}

Time& Behaviour::time() const {
    return engine().time();
}

Random& Behaviour::random() const {
    return engine().random();
}

}  // namespace wf
