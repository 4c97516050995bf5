/*
 * Builds the benchmark CPU layouts from the process's current affinity, and applies one of them to
 * the calling thread or exits.
 */
#include "support/cpu_layout.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plctest {

std::vector<CpuLayout> BenchmarkLayouts() {
    cpu_set_t all;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof all, &all) != 0) {
        std::perror("sched_getaffinity");
        std::exit(1);
    }
    CpuLayout one{"one CPU", {}};
    CPU_ZERO(&one.cpus);
    // The lowest-numbered allowed CPU forms the "one CPU" layout.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one.cpus);
            break;
        }
    std::vector<CpuLayout> layouts{one};
    if (CPU_COUNT(&all) > 1)
        layouts.push_back({"all CPUs", all});
    return layouts;
}

void ApplyLayout(const CpuLayout& layout) {
    // Pid 0 means the calling thread. Threads started later inherit this mask.
    if (sched_setaffinity(0, sizeof layout.cpus, &layout.cpus) != 0) {
        std::fprintf(stderr, "sched_setaffinity (%s): %s\n", layout.name.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

}  // namespace plctest
