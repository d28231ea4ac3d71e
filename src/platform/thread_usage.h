#pragma once

namespace wf {

// What the calling thread has used since it started: its CPU time, in and out of the kernel, and
// the page faults it took that no disk read served (fresh pages the kernel had to find and clear).
// A frame's share of these tells time spent working from time spent waiting or not scheduled.
struct ThreadUsage {
    double cpuMs = 0;
    long minorFaults = 0;
};

// Zeros where the system keeps no count per thread.
ThreadUsage currentThreadUsage();

}  // namespace wf
