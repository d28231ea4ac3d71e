#pragma once

#include <filesystem>

#include "engine/result.h"

namespace wf {

// A shared library opened while the program runs, for a part that only some runs use and whose
// libraries would otherwise be loaded, relocated and initialised at every start.
// It stays loaded for the life of the process: libraries that registered types with GLib, as a
// web engine does, cannot be unloaded safely.
class SharedModule {
  public:
    // Opens `file` with every symbol bound at once, so a missing one fails here and not at a call.
    static Result<SharedModule> open(const std::filesystem::path& file);

    // The address of the entry point `name`, or a failure naming it.
    Result<void*> symbol(const char* name) const;

  private:
    explicit SharedModule(void* handle) : m_handle(handle) {}
    void* m_handle;
};

}  // namespace wf
