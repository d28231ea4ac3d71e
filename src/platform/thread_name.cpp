/*
 * Names the calling thread on Linux and does nothing elsewhere.
 */
#include "platform/thread_name.h"

#include <pthread.h>

namespace wf {

void nameThisThread(const char* name) {
#ifdef __linux__
    pthread_setname_np(pthread_self(), name);
#else
    (void)name;
#endif
}

}  // namespace wf
