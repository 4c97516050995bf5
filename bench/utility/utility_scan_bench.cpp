// How long the utility's scan (CGlobleVariable::getDevicePtr) takes against
// plcsim, for the default flat of five adapters and for sixteen adapters.
// A KRLN scan holds two discovery windows of 500 ms each (the chip query and
// the scan's own search for the local adapter); the rest is the work of the
// library, the utility and the tool lookups, and should stay under 100 ms
// (default flat) and 300 ms (sixteen adapters). Then 50 scans in a row must
// not leave open descriptors, threads or child processes behind; the memory
// still in use per scan is printed, with every scan's list freed once the
// next one replaced it. The parts of the rest every scan pays twice (the
// library's driver object, pcapdevs) are printed apart.
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "device_operations.h"
#include "device_records.h"
#include "globle_variable.h"
#include "plcmgmt.h"
#include "support/sim_network.h"
#include "support/temp_dir.h"
#include "support/test_network.h"
#include "tool_runner.h"

namespace {

constexpr int kDiscoveryWindowsPerScan = 2;
constexpr double kDiscoveryWindowMs = 500.0;
constexpr int kTimedScans = 5;
constexpr int kRepeatedScans = 50;

int CountEntries(const char* folder) {
    int count = 0;
    if (DIR* dir = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                ++count;
        }
        ::closedir(dir);
    }
    return count;
}

// Processes whose parent is this one.
int CountChildren() {
    int count = 0;
    const std::string self = std::to_string(::getpid());
    if (DIR* dir = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(dir)) {
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string pid, name, state, parent;
            if (stat >> pid >> name >> state >> parent && parent == self)
                ++count;
        }
        ::closedir(dir);
    }
    return count;
}

struct Usage {
    int descriptors;
    int threads;
    int children;
    std::size_t heapOctets;
};

Usage CurrentUsage() {
    return {CountEntries("/proc/self/fd") - 1, CountEntries("/proc/self/task"), CountChildren(),
            ::mallinfo2().uordblks};
}

int CountRecords(const TESSO_DEVICE* list) {
    int count = 0;
    for (; list != nullptr; list = list->pNext)
        ++count;
    return count;
}

double ScanMs(TESSO_DEVICE** list) {
    const auto start = std::chrono::steady_clock::now();
    TESSO_DEVICE* scanned = CGlobleVariable::getDevicePtr();
    const auto end = std::chrono::steady_clock::now();
    DeleteList(*list);  // nothing else holds the previous list here
    *list = scanned;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

std::string SixteenAdapters() {
    std::string adapters;
    std::string links;
    for (int i = 1; i <= 16; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:1F:84:20:00:%02X", i);
        adapters += std::string(i > 1 ? ", " : "") + R"({"name": "a)" + std::to_string(i) + R"(", "mac": ")" + mac +
                    R"(", "mmv": 1, "device_password": "BENCH-DEVICE-PASSWORD-)" + std::to_string(i) + "\"" +
                    (i == 1 ? R"(, "local": true, "discovery": {"answers": true, "node_type": 1})" : "") +
                    R"(, "station_info": {"chip_id": "0x017F024E", "firmware_version": "3.1.)" + std::to_string(i) +
                    R"("}})";
        if (i > 1)
            links += std::string(i > 2 ? ", " : "") + R"({"between": ["a1", "a)" + std::to_string(i) +
                     R"("], "mbps": [)" + std::to_string(100 + i) + ", " + std::to_string(90 + i) + "]}";
    }
    return R"({"description": "sixteen adapters", "adapters": [)" + adapters + R"(], "links": [)" + links + "]}";
}

// The median time of kTimedScans runs of step.
template <typename Step>
double MedianMs(Step step) {
    std::vector<double> times;
    for (int i = 0; i < kTimedScans; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The parts of the rest that every scan pays twice: the library's driver
// object opened and closed, and the list of Ethernet adapters from pcapdevs.
void PrintFixedCosts(const char* name) {
    const double driver = MedianMs([] {
        plcmgmt_ini();
        plcmgmt_close();
    });
    const double adapters = MedianMs([] {
        TESSO_NICPROFILE profile{};
        int count = 0;
        KaplcGetNIC(1, &profile, &count);
    });
    std::printf("%s: per scan twice: driver object opened and closed %.1f ms, pcapdevs %.1f ms\n", name, driver,
                adapters);
}

bool RunScenario(const char* name, const std::string& scenarioPath, int expectedRecords, double restLimitMs) {
    plctest::SimNetwork network(scenarioPath);
    plctest::ScopedNamespace hostSide(network.HostNamespace());
    CGlobleVariable::nComboNicPos = 0;
    TESSO_DEVICE* list = nullptr;

    std::vector<double> times;
    for (int i = 0; i < kTimedScans; ++i)
        times.push_back(ScanMs(&list));
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double windows = kDiscoveryWindowsPerScan * kDiscoveryWindowMs;
    const int records = CountRecords(list);
    std::printf("%s: %d records (expected %d); scan %.1f ms median of %d: discovery windows %.0f ms, rest %.1f ms "
                "(limit %.0f)\n",
                name, records, expectedRecords, median, kTimedScans, windows, median - windows, restLimitMs);
    PrintFixedCosts(name);

    const Usage before = CurrentUsage();
    for (int i = 0; i < kRepeatedScans; ++i)
        ScanMs(&list);
    const Usage after = CurrentUsage();
    std::printf("%s: over %d scans: descriptors %d -> %d, threads %d -> %d, children %d -> %d, "
                "heap in use %+.1f octets per scan\n",
                name, kRepeatedScans, before.descriptors, after.descriptors, before.threads, after.threads,
                before.children, after.children,
                (static_cast<double>(after.heapOctets) - static_cast<double>(before.heapOctets)) / kRepeatedScans);
    DeleteList(list);
    return records == expectedRecords && median - windows <= restLimitMs && after.descriptors <= before.descriptors &&
           after.threads <= before.threads && after.children <= before.children;
}

}  // namespace

int main() {
    // Our own pcapdevs and no int6k: the scan takes the library path.
    const tesso::ToolRunner built;
    plctest::TempDir tools;
    if (::symlink(built.Locate("pcapdevs").c_str(), tools.File("pcapdevs").c_str()) != 0) {
        std::fprintf(stderr, "pcapdevs is not built\n");
        return 2;
    }
    tesso::DefaultToolRunner().Configuration().toolFolders = {tools.Path()};
    tesso::DefaultToolRunner().Configuration().searchPath = "";

    plctest::TempDir directory;
    const std::string sixteen = directory.File("sixteen.json");
    std::ofstream(sixteen) << SixteenAdapters();
    bool isWithinGoals = RunScenario("default", plctest::SourcePath("tools/plcsim/scenarios/default.json"), 5, 100.0);
    isWithinGoals = RunScenario("16 adapters", sixteen, 16, 300.0) && isWithinGoals;
    std::printf("%s\n", isWithinGoals ? "within the goals" : "OUTSIDE the goals");
    return isWithinGoals ? 0 : 1;
}
