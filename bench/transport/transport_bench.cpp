// Transaction round trip and transactions per second against plcsim on a
// veth pair, clear (MMV 2) and encrypted (MMV 1), next to a floor measured in
// the same run: the same request sent and its confirmation received with a
// bare AF_PACKET socket (for the encrypted case, a request the library
// encrypted, replayed as it stands). Measured twice: with everything on one CPU (the
// library's own cost) and on all CPUs (as the machine schedules it, which on
// a virtual machine swings by a factor of ten from run to run). Then the
// resident memory over many transactions.
//
//   transport_bench [round-trips per case] [transactions for the memory check]
//   transport_bench --profile clear|encrypted [round trips]
//
// The second form runs only the library's round trips of one kind on one
// CPU, nothing else, for a profiler: taskset -c 0 perf record -g ...
// Needs root: it creates network namespaces.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "n2/plcmgmt_object.h"
#include "support/bare_request_socket.h"
#include "support/cpu_layout.h"
#include "support/pcap_file.h"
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
// The library's median round trip may take this many times its floor's.
constexpr double kTargetRatio = 1.5;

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

// The last request the library sent to the station, as plcsim recorded it.
// plcsim writes its capture file after it has answered: the answer may be
// back before the request is in the file.
std::vector<unsigned char> LastRequestFrame(plctest::SimSession& session, const char* station) {
    unsigned char stationMac[6];
    for (int i = 0; i < 6; ++i)
        stationMac[i] = static_cast<unsigned char>(std::strtoul(station + 3 * i, nullptr, 16));
    std::vector<unsigned char> last;
    const auto giveUp = Clock::now() + std::chrono::seconds(2);
    while (last.empty() && Clock::now() < giveUp) {
        for (const auto& frame : plctest::ReadPcapFrames(session.Network().PcapPath()))
            if (frame.size() >= 14 && std::equal(stationMac, stationMac + 6, frame.begin()))
                last = frame;
        if (last.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (last.empty()) {
        std::fprintf(stderr, "the encrypted request is not in plcsim's capture file\n");
        std::exit(1);
    }
    return last;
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
    std::printf("%-30s median %8.1f us  p90 %8.1f us  %9.0f transactions/s  ratio to floor %5.2f  failures %d\n", name,
                median, samples.Percentile(90), static_cast<double>(samples.micros.size()) / samples.seconds,
                median / floorMedianUs, samples.failures);
}

// The cases take turns, each layout with a simulator of its own.
void CompareWithFloor(const plctest::CpuLayout& layout, int perRound) {
    plctest::ApplyLayout(layout);
    plctest::SimSession session("two_adapters.json");
    // The encrypted floor replays one encrypted request of the library's:
    // plcsim decrypts it and encrypts its answer as for the library.
    session.Open(kRemoteAdapter, plctest::SimSession::kDefaultDevicePassword, 1);
    if (!LibraryRoundTrip()) {
        std::fprintf(stderr, "no encrypted answer from plcsim\n");
        std::exit(1);
    }
    const std::vector<unsigned char> encryptedRequest = LastRequestFrame(session, kRemoteAdapter);

    TSamples floor, encryptedFloor, clear, encrypted;
    for (int round = 0; round < kRounds; ++round) {
        // The library's capture would also take the floor's confirmations.
        session.Close();
        {
            plctest::BareRequestSocket bare(session.HostInterface(), session.HostMac(), kLocalAdapter,
                                            kStationInfoRequest);
            floor.Add(perRound, [&bare] { return bare.RoundTrip(nullptr, 0); });
            plctest::BareRequestSocket replay(session.HostInterface(), session.HostMac(), kRemoteAdapter,
                                              kStationInfoRequest);
            encryptedFloor.Add(perRound, [&] { return replay.ReplayRoundTrip(encryptedRequest); });
        }
        session.Open(kLocalAdapter, plctest::SimSession::kDefaultDevicePassword, 2);
        clear.Add(perRound, LibraryRoundTrip);
        session.Open(kRemoteAdapter, plctest::SimSession::kDefaultDevicePassword, 1);
        encrypted.Add(perRound, LibraryRoundTrip);
    }
    const double floorMedian = floor.Percentile(50);
    const double encryptedFloorMedian = encryptedFloor.Percentile(50);
    std::printf("%s: %d round trips per case in %d interleaved rounds\n", layout.name.c_str(), perRound * kRounds,
                kRounds);
    Print("floor, clear", floor, floorMedian);
    Print("library, clear (MMV 2)", clear, floorMedian);
    Print("floor, encrypted (replayed)", encryptedFloor, encryptedFloorMedian);
    Print("library, encrypted (MMV 1)", encrypted, encryptedFloorMedian);
    const auto verdict = [](const TSamples& library, double floorUs) {
        return library.Percentile(50) <= kTargetRatio * floorUs ? "met" : "NOT met";
    };
    std::printf("target: median at most %.2f x its floor: clear %s, encrypted %s\n\n", kTargetRatio,
                verdict(clear, floorMedian), verdict(encrypted, encryptedFloorMedian));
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

// Only the library's round trips of one kind, on one CPU.
int Profile(const std::string& kind, int roundTrips) {
    if (kind != "clear" && kind != "encrypted") {
        std::fprintf(stderr, "--profile takes clear or encrypted, not '%s'\n", kind.c_str());
        return 2;
    }
    plctest::ApplyLayout(plctest::BenchmarkLayouts().front());
    plctest::SimSession session("two_adapters.json");
    const bool isEncrypted = kind == "encrypted";
    session.Open(isEncrypted ? kRemoteAdapter : kLocalAdapter, plctest::SimSession::kDefaultDevicePassword,
                 isEncrypted ? 1 : 2);
    TSamples samples;
    samples.Add(roundTrips, LibraryRoundTrip);
    Print(isEncrypted ? "library, encrypted (MMV 1)" : "library, clear (MMV 2)", samples, samples.Percentile(50));
    return samples.failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--profile")
        return Profile(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 100000);
    const int roundTrips = argc > 1 ? std::max(kRounds, std::atoi(argv[1])) : 2000;
    const int memoryTransactions = argc > 2 ? std::atoi(argv[2]) : 100000;
    for (const plctest::CpuLayout& layout : plctest::BenchmarkLayouts())
        CompareWithFloor(layout, roundTrips / kRounds);
    CheckMemory(memoryTransactions);
    return 0;
}
