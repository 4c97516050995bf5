// Transaction round trip and transactions per second against plcsim on a
// veth pair, clear (MMV 2) and encrypted (MMV 1), next to a floor measured in
// the same run: the same request sent and its confirmation received with a
// bare AF_PACKET socket. Then the resident memory over many transactions.
//
//   transport_bench [round-trips per case] [transactions for the memory check]
//
// Needs root: it creates network namespaces.
#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

void ParseMac(const char* text, unsigned char* mac) {
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<unsigned char>(std::strtoul(text + 3 * i, nullptr, 16));
}

// The floor: one clear station-information request as a raw frame, and a
// wait for the adapter's confirmation, with nothing of the library between.
class TBareSocket {
public:
    TBareSocket(const std::string& interface, const std::string& hostMac, const char* station) {
        m_Socket = socket(AF_PACKET, SOCK_RAW, htons(0x8912));
        if (m_Socket < 0) {
            std::perror("socket");
            std::exit(1);
        }
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(0x8912);
        address.sll_ifindex = static_cast<int>(if_nametoindex(interface.c_str()));
        if (bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::perror("bind");
            std::exit(1);
        }
        ParseMac(station, m_Station);
        unsigned char host[6];
        ParseMac(hostMac.c_str(), host);
        std::memcpy(m_Frame, m_Station, 6);
        std::memcpy(m_Frame + 6, host, 6);
        const unsigned char header[] = {0x89, 0x12, 0x02, 0x4C, 0xA0, 0x00, 0x00, 0x00, 0x1F, 0x84};
        std::memcpy(m_Frame + 12, header, sizeof header);
    }
    ~TBareSocket() { close(m_Socket); }

    bool RoundTrip() {
        m_Frame[22] = ++m_MessageId;
        if (send(m_Socket, m_Frame, sizeof m_Frame, 0) != static_cast<ssize_t>(sizeof m_Frame))
            return false;
        unsigned char reply[1600];
        pollfd waiting{m_Socket, POLLIN, 0};
        while (poll(&waiting, 1, 1000) == 1) {
            const ssize_t length = recv(m_Socket, reply, sizeof reply, 0);
            if (length >= 23 && std::memcmp(reply + 6, m_Station, 6) == 0 && reply[15] == 0x4D && reply[16] == 0xA0 &&
                reply[22] == m_MessageId)
                return true;
        }
        return false;
    }

private:
    int m_Socket = -1;
    unsigned char m_Station[6] = {};
    unsigned char m_Frame[60] = {};
    unsigned char m_MessageId = 0;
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
        TBareSocket bare(session.HostInterface(), session.HostMac(), kLocalAdapter);
        floor = Measure(roundTrips, [&bare] { return bare.RoundTrip(); });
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
