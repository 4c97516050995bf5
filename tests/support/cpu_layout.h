#pragma once

#include <sched.h>

#include <string>
#include <vector>

namespace plctest {

// Where a benchmark's threads, the library's threads and the simulator may
// run. On a small virtual machine a thread woken on another, idle CPU starts
// tens of microseconds later than one woken on the waker's CPU, and which of
// the two happens changes from run to run; on one CPU that noise is gone and
// what is left is the work itself.
struct CpuLayout {
    std::string name;
    cpu_set_t cpus;
};

// "one CPU" (the first CPU the process may use) and, when the process may
// use more than one, "all CPUs" (as the process was started).
std::vector<CpuLayout> BenchmarkLayouts();

// Restricts the calling thread, and every thread and program it starts
// afterwards, to the layout's CPUs. Ends the program when that fails.
void ApplyLayout(const CpuLayout& layout);

}  // namespace plctest
