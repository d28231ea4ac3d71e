/*
 * Wraps dlopen and dlsym so that failures come back as a Result with the loader's own text.
 */
#include "platform/shared_module.h"

#include <dlfcn.h>

namespace wf {

namespace {

std::string lastLoaderError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}

}  // namespace

Result<SharedModule> SharedModule::open(const std::filesystem::path& file) {
    // Clears any earlier error, so the text read after a failure belongs to this call.
    dlerror();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Error{"cannot load " + file.string() + ": " + lastLoaderError()};
    return SharedModule(handle);
}

Result<void*> SharedModule::symbol(const char* name) const {
    dlerror();
    void* address = dlsym(m_handle, name);
    // A symbol whose address is null counts as missing.
    if (!address)
        return Error{std::string("no entry point ") + name + ": " + lastLoaderError()};
    return address;
}

}  // namespace wf
