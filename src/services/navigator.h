#pragma once

#include <string>

namespace wf {

// How one screen opens another ("home", "lessons", "menu"): the new screen replaces the current
// one at the end of the frame, so the behaviour that asks finishes its update on live objects.
// Every screen reaches it through AppServices.
class Navigator {
  public:
    virtual ~Navigator() = default;
    // False, logged, when no screen has that name; the current screen then stays.
    virtual bool show(const std::string& screen) = 0;
};

// For screens built without a runtime (tests of one screen alone): every show is refused, logged.
Navigator& noNavigation();

}  // namespace wf
