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
#include "support/bare_request_socket.h"
#include "support/sim_session.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLocalAdapter = "02:00:00:00:00:01";
constexpr const char* kRemoteAdapter = "02:00:00:00:00:02";
constexpr size_t kImageOctets = 1 << 20;
constexpr size_t kBlockOctets = 512;
constexpr size_t kRoundTrips = 1 + kImageOctets / kBlockOctets + 1;  // start, full blocks, empty last block

// The floor: clear upgrade requests of the library's sizes as raw frames,
// each followed by a wait for the adapter's confirmation.
class TBareUploader {
public:
    TBareUploader(const std::string& interface, const std::string& hostMac, const char* station)
        : m_Socket(interface, hostMac, station, 0xA050) {}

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
        std::vector<unsigned char> payload = {0, static_cast<unsigned char>(length >> 8),
                                              static_cast<unsigned char>(length), 0,
                                              static_cast<unsigned char>(command)};
        if (command == 4) {
            payload.push_back(static_cast<unsigned char>(blockNumber >> 8));
            payload.push_back(static_cast<unsigned char>(blockNumber));
        }
        payload.insert(payload.end(), data, data + length);
        return m_Socket.RoundTrip(payload.data(), payload.size());
    }

    plctest::BareRequestSocket m_Socket;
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
