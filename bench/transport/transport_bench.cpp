// Transaction round trip and transactions per second against plcsim on a
// veth pair, clear (MMV 2) and encrypted (MMV 1), next to a floor measured in
// the same run: the same request sent and its confirmation received with a
// bare AF_PACKET socket. Then the resident memory over many transactions.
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
#include "support/sim_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLocalAdapter = "02:00:00:00:00:01";
constexpr const char* kRemoteAdapter = "02:00:00:00:00:02";
constexpr unsigned short kStationInfoRequest = 0xA04C;

struct TFigures {
    double medianUs = 0;
    double p90Us = 0;
    double perSecond = 0;
    int failures = 0;
};

TFigures Measure(int roundTrips, const std::function<bool()>& roundTrip) {
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(roundTrips));
    TFigures figures;
    const auto start = Clock::now();
    for (int i = 0; i < roundTrips; ++i) {
        const auto begin = Clock::now();
        if (!roundTrip())
            ++figures.failures;
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    }
    const double totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(micros.begin(), micros.end());
    figures.medianUs = micros[micros.size() / 2];
    figures.p90Us = micros[micros.size() * 9 / 10];
    figures.perSecond = roundTrips / totalSeconds;
    return figures;
}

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

void Print(const char* name, const TFigures& figures, double floorMedianUs) {
    std::printf("%-28s median %8.1f us  p90 %8.1f us  %9.0f transactions/s  ratio to floor %5.2f  failures %d\n", name,
                figures.medianUs, figures.p90Us, figures.perSecond, figures.medianUs / floorMedianUs,
                figures.failures);
}

}  // namespace

int main(int argc, char** argv) {
    const int roundTrips = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int memoryTransactions = argc > 2 ? std::atoi(argv[2]) : 100000;

    plctest::SimSession session("two_adapters.json");
    TFigures floor;
    {
        plctest::BareRequestSocket bare(session.HostInterface(), session.HostMac(), kLocalAdapter,
                                        kStationInfoRequest);
        floor = Measure(roundTrips, [&bare] { return bare.RoundTrip(nullptr, 0); });
    }
    Print("floor (bare AF_PACKET)", floor, floor.medianUs);

    session.Open(kLocalAdapter, plctest::SimSession::kDefaultDevicePassword, 2);
    Print("library, clear (MMV 2)", Measure(roundTrips, LibraryRoundTrip), floor.medianUs);

    session.Open(kRemoteAdapter, plctest::SimSession::kDefaultDevicePassword, 1);
    Print("library, encrypted (MMV 1)", Measure(roundTrips, LibraryRoundTrip), floor.medianUs);

    session.Open(kLocalAdapter, plctest::SimSession::kDefaultDevicePassword, 2);
    Measure(1000, LibraryRoundTrip);  // warm up allocators before the baseline
    const long before = ResidentKilobytes();
    const TFigures bulk = Measure(memoryTransactions, LibraryRoundTrip);
    const long after = ResidentKilobytes();
    std::printf("memory over %d transactions: %ld kB before, %ld kB after (%+ld kB), failures %d\n",
                memoryTransactions, before, after, after - before, bulk.failures);
    return 0;
}
