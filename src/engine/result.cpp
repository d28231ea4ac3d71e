/*
 * Turns an errno value into an Error that joins the caller's context to the system's message and
 * picks its kind.
 */
#include "engine/result.h"

#include <cerrno>
#include <system_error>

namespace wf {

Error systemError(std::string what, int errorNumber) {
    const bool diskFull = errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG;
    return Error{std::move(what) + ": " + std::generic_category().message(errorNumber),
                 diskFull ? ErrorKind::DiskFull : ErrorKind::Failed};
}

}  // namespace wf
