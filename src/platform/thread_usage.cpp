/*
 * Measures the calling thread's CPU time and minor page faults through getrusage, with zeros where
 * that fails.
 */
#include "platform/thread_usage.h"

#include <sys/resource.h>

namespace wf {

ThreadUsage currentThreadUsage() {
#ifdef RUSAGE_THREAD
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0)
        return {};
    // 2 s and 500000 us give 2500.
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_minflt};
#else
    return {};
#endif
}

}  // namespace wf
