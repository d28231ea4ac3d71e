#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wf {

// The callback shapes every screen operation uses. An empty function is an absent callback and is
// skipped.
using Callback = std::function<void()>;
using TextCallback = std::function<void(const std::string& text)>;
// A size in bytes, -1 for failure.
using SizeCallback = std::function<void(int64_t size)>;
using ListCallback = std::function<void(const std::vector<std::string>& list)>;

// Stops one effect (or one burst) if it still runs and drops its callback; later calls do nothing.
using HaltFn = std::function<void()>;

}  // namespace wf
