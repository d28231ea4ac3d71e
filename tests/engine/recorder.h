#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/game_object.h"

namespace wf::test {

// Writes "<object>.<event>" for every lifecycle call into a shared journal; optional hooks let a
// test act from inside a callback.
class Recorder : public Cloneable<Recorder, Behaviour> {
  public:
    explicit Recorder(std::vector<std::string>* journal = nullptr) : journal(journal) {}

    std::vector<std::string>* journal;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onStart;
    int updates = 0;

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override {
        note("start");
        if (onStart)
            onStart(*this);
    }
    void update() override {
        ++updates;
        note("update");
        if (onUpdate)
            onUpdate(*this);
    }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

  private:
    void note(const char* event) {
        if (journal)
            journal->push_back(gameObject()->name() + "." + event);
    }
};

}  // namespace wf::test
