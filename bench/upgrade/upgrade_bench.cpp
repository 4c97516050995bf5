// Upload of a 1 MiB firmware image to plcsim on a veth pair, next to a floor
// measured in the same run: the same number of round trips (start request,
// 2048 full blocks and the empty last one) sent as bare frames on an
// AF_PACKET socket, each waiting for plcsim's confirmation. Target: the
// library's upload takes at most twice the floor.
//
//   upgrade_bench [repetitions]
//
// Needs root: it creates network namespaces.
#include <arpa/inet.h>
#include <linux/if_packet.h>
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

#include "plcmgmt.h"
#include "support/sim_session.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLocalAdapter = "02:00:00:00:00:01";
constexpr const char* kRemoteAdapter = "02:00:00:00:00:02";
constexpr size_t kImageOctets = 1 << 20;
constexpr size_t kBlockOctets = 512;
constexpr size_t kRoundTrips = 1 + kImageOctets / kBlockOctets + 1;  // start, full blocks, empty last block

void ParseMac(const char* text, unsigned char* mac) {
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<unsigned char>(std::strtoul(text + 3 * i, nullptr, 16));
}

// The floor: clear upgrade requests of the library's sizes as raw frames,
// each followed by a wait for the adapter's confirmation.
class TBareUploader {
public:
    TBareUploader(const std::string& interface, const std::string& hostMac, const char* station) {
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
        std::memcpy(m_Frame.data(), m_Station, 6);
        std::memcpy(m_Frame.data() + 6, host, 6);
        // EtherType, MMV 2, MMTYPE 0xA050, fragment field, OUI; the message
        // id follows at 22, the payload at 23.
        const unsigned char header[] = {0x89, 0x12, 0x02, 0x50, 0xA0, 0x00, 0x00, 0x00, 0x1F, 0x84};
        std::memcpy(m_Frame.data() + 12, header, sizeof header);
    }
    ~TBareUploader() { close(m_Socket); }

    // One upload of an image the size of the library's, in the same frames.
    int Upload() {
        int failures = 0;
        const char kind[] = "binimage";
        failures += !RoundTrip(2, 0, reinterpret_cast<const unsigned char*>(kind), sizeof kind - 1);
        std::vector<unsigned char> block(kBlockOctets, 0x5A);
        for (size_t i = 1; i <= kImageOctets / kBlockOctets; ++i)
            failures += !RoundTrip(4, static_cast<uint16_t>(i), block.data(), block.size());
        failures += !RoundTrip(4, static_cast<uint16_t>(kImageOctets / kBlockOctets + 1), block.data(), 0);
        return failures;
    }

private:
    bool RoundTrip(uint16_t command, uint16_t blockNumber, const unsigned char* data, size_t length) {
        m_Frame[22] = ++m_MessageId;
        size_t at = 23;
        m_Frame[at++] = 0;
        m_Frame[at++] = static_cast<unsigned char>(length >> 8);
        m_Frame[at++] = static_cast<unsigned char>(length);
        m_Frame[at++] = 0;
        m_Frame[at++] = static_cast<unsigned char>(command);
        if (command == 4) {
            m_Frame[at++] = static_cast<unsigned char>(blockNumber >> 8);
            m_Frame[at++] = static_cast<unsigned char>(blockNumber);
        }
        std::memcpy(m_Frame.data() + at, data, length);
        at += length;
        const size_t frameOctets = std::max<size_t>(at, 60);
        std::fill(m_Frame.begin() + static_cast<long>(at), m_Frame.begin() + static_cast<long>(frameOctets), 0);
        if (send(m_Socket, m_Frame.data(), frameOctets, 0) != static_cast<ssize_t>(frameOctets))
            return false;
        unsigned char reply[1600];
        pollfd waiting{m_Socket, POLLIN, 0};
        while (poll(&waiting, 1, 1000) == 1) {
            const ssize_t got = recv(m_Socket, reply, sizeof reply, 0);
            if (got >= 23 && std::memcmp(reply + 6, m_Station, 6) == 0 && reply[15] == 0x51 && reply[16] == 0xA0 &&
                reply[22] == m_MessageId)
                return true;
        }
        return false;
    }

    int m_Socket = -1;
    unsigned char m_Station[6] = {};
    std::vector<unsigned char> m_Frame = std::vector<unsigned char>(23 + 7 + kBlockOctets);
    unsigned char m_MessageId = 0;
};

double Seconds(const std::function<void()>& work) {
    const auto begin = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Print(const char* name, double seconds, double floorSeconds, int failures) {
    std::printf("%-32s %8.3f s  %7.1f us per round trip  %7.1f KiB/s  ratio to floor %5.2f  failures %d\n", name,
                seconds, seconds * 1e6 / kRoundTrips, kImageOctets / 1024.0 / seconds, seconds / floorSeconds,
                failures);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    plctest::TempDir files;
    const std::string image = files.File("image.bin");
    {
        std::vector<char> bytes(kImageOctets);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 131 % 251);
        std::ofstream(image, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    plctest::SimSession session("two_adapters.json");
    std::printf("1 MiB image: %zu round trips per upload, median of %d uploads\n", kRoundTrips, repetitions);

    std::vector<double> floorRuns;
    int floorFailures = 0;
    {
        TBareUploader bare(session.HostInterface(), session.HostMac(), kLocalAdapter);
        for (int i = 0; i < repetitions; ++i)
            floorRuns.push_back(Seconds([&] { floorFailures += bare.Upload(); }));
    }
    const double floor = Median(floorRuns);
    Print("floor (bare AF_PACKET)", floor, floor, floorFailures);

    const auto measureLibrary = [&](const char* name) {
        std::vector<double> runs;
        int failures = 0;
        for (int i = 0; i < repetitions; ++i) {
            tS_UpgradeErrorInfo error{};
            runs.push_back(Seconds([&] {
                failures += plcmgmt_upgrade(image.c_str(), PLCMGMT_UPGRADE_BINIMAGE, &error) ? 0 : 1;
            }));
        }
        Print(name, Median(runs), floor, failures);
        return Median(runs);
    };
    session.Open(kLocalAdapter, plctest::SimSession::kDefaultDevicePassword, 2);
    const double clear = measureLibrary("library, clear (MMV 2)");
    session.Open(kRemoteAdapter, plctest::SimSession::kDefaultDevicePassword, 1);
    measureLibrary("library, encrypted (MMV 1)");

    std::printf("target: clear upload at most 2.00 x floor: %s\n", clear <= 2 * floor ? "met" : "NOT met");
    return 0;
}
