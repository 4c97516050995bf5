// Transaction round trip and transactions per second against plcsim on a
// veth pair, clear (MMV 2) and encrypted (MMV 1), next to a floor measured in
// the same run: the same request sent and its confirmation received with a
// bare AF_PACKET socket. Measured twice: with everything on one CPU (the
// library's own cost) and on all CPUs (as the machine schedules it, which on
// a virtual machine swings by a factor of ten from run to run). Then the
// resident memory over many transactions.
//
//   transport_bench [round-trips per case] [transactions for the memory check]
//
// Needs root: it creates network namespaces.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "n2/plcmgmt_object.h"
#include "support/bare_request_socket.h"
#include "support/cpu_layout.h"
#include "support/sim_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLocalAdapter = "02:00:00:00:00:01";
constexpr const char* kRemoteAdapter = "02:00:00:00:00:02";
constexpr unsigned short kStationInfoRequest = 0xA04C;
// The cases take turns in this many rounds, so that a change in how the
// machine schedules (which decides whether a round trip crosses CPUs, a
// factor of ten on a virtual machine) weighs on all of them alike.
constexpr int kRounds = 10;

// Round-trip times of one case over all rounds.
struct TSamples {
    std::vector<double> micros;
    double seconds = 0;
    int failures = 0;

    void Add(int count, const std::function<bool()>& roundTrip) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            const auto begin = Clock::now();
            if (!roundTrip())
                ++failures;
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }

    double Percentile(int percent) const {
        std::vector<double> sorted = micros;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() * static_cast<size_t>(percent) / 100];
    }
};

bool LibraryRoundTrip() {
    TTxPacket request(kStationInfoRequest, kEtherTypeVendorMme);
    TRxPacket response;
    return ExecTransaction(request, response) && response.HasMMTYPE() && response.MMTYPE() == kStationInfoRequest + 1;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void Print(const char* name, const TSamples& samples, double floorMedianUs) {
    const double median = samples.Percentile(50);
    std::printf("%-28s median %8.1f us  p90 %8.1f us  %9.0f transactions/s  ratio to floor %5.2f  failures %d\n", name,
                median, samples.Percentile(90), static_cast<double>(samples.micros.size()) / samples.seconds,
                median / floorMedianUs, samples.failures);
}

// The cases take turns, each layout with a simulator of its own.
void CompareWithFloor(const plctest::CpuLayout& layout, int perRound) {
    plctest::ApplyLayout(layout);
    plctest::SimSession session("two_adapters.json");
    TSamples floor, clear, encrypted;
    for (int round = 0; round < kRounds; ++round) {
        // The library's capture would also take the floor's confirmations.
        session.Close();
        {
            plctest::BareRequestSocket bare(session.HostInterface(), session.HostMac(), kLocalAdapter,
                                            kStationInfoRequest);
            floor.Add(perRound, [&bare] { return bare.RoundTrip(nullptr, 0); });
        }
        session.Open(kLocalAdapter, plctest::SimSession::kDefaultDevicePassword, 2);
        clear.Add(perRound, LibraryRoundTrip);
        session.Open(kRemoteAdapter, plctest::SimSession::kDefaultDevicePassword, 1);
        encrypted.Add(perRound, LibraryRoundTrip);
    }
    const double floorMedian = floor.Percentile(50);
    std::printf("%s: %d round trips per case in %d interleaved rounds\n", layout.name.c_str(), perRound * kRounds,
                kRounds);
    Print("floor (bare AF_PACKET)", floor, floorMedian);
    Print("library, clear (MMV 2)", clear, floorMedian);
    Print("library, encrypted (MMV 1)", encrypted, floorMedian);
    std::printf("target: clear median at most 2.00 x floor: %s\n\n",
                clear.Percentile(50) <= 2 * floorMedian ? "met" : "NOT met");
}

void CheckMemory(int transactions) {
    plctest::SimSession session("two_adapters.json");
    session.Open(kLocalAdapter, plctest::SimSession::kDefaultDevicePassword, 2);
    int failures = 0;
    for (int i = 0; i < 1000; ++i)  // warm up allocators before the baseline
        failures += LibraryRoundTrip() ? 0 : 1;
    const long before = ResidentKilobytes();
    for (int i = 0; i < transactions; ++i)
        failures += LibraryRoundTrip() ? 0 : 1;
    const long after = ResidentKilobytes();
    std::printf("memory over %d transactions: %ld kB before, %ld kB after (%+ld kB), failures %d\n", transactions,
                before, after, after - before, failures);
}

}  // namespace

int main(int argc, char** argv) {
    const int roundTrips = argc > 1 ? std::max(kRounds, std::atoi(argv[1])) : 2000;
    const int memoryTransactions = argc > 2 ? std::atoi(argv[2]) : 100000;
    for (const plctest::CpuLayout& layout : plctest::BenchmarkLayouts())
        CompareWithFloor(layout, roundTrips / kRounds);
    CheckMemory(memoryTransactions);
    return 0;
}
