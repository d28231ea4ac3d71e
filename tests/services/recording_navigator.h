#pragma once

#include <string>
#include <vector>

#include "services/navigator.h"

namespace wf::test {

// Keeps the screens a screen asks for, in order, and opens none.
class RecordingNavigator final : public Navigator {
  public:
    std::vector<std::string> shown;
    bool show(const std::string& screen) override {
        shown.push_back(screen);
        return true;
    }
};

}  // namespace wf::test
