#pragma once

#include <ctime>

// The CPU time of the calling thread in seconds: what a benchmark's work costs the main
// thread, whatever else the machine does.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
