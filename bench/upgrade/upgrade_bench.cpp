// Upload of a 1 MiB firmware image to plcsim on a veth pair, next to a floor
// measured in the same run: the same number of round trips (start request,
// 2048 full blocks and the empty last one) sent as bare frames on an
// AF_PACKET socket, each waiting for plcsim's confirmation. Target: the
// library's upload takes at most twice the floor. Measured with everything
// on one CPU and on all CPUs (see support/cpu_layout.h).
//
//   upgrade_bench [repetitions]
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

#include "plcmgmt.h"
#include "support/bare_request_socket.h"
#include "support/cpu_layout.h"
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

// Uploads take turns (floor, clear, encrypted) so that a change in how the
// machine schedules weighs on all of them alike.
void CompareWithFloor(const plctest::CpuLayout& layout, const std::string& image, int repetitions) {
    plctest::ApplyLayout(layout);
    plctest::SimSession session("two_adapters.json");
    std::vector<double> floorRuns, clearRuns, encryptedRuns;
    int floorFailures = 0, clearFailures = 0, encryptedFailures = 0;
    const auto upload = [&](std::vector<double>& runs, int& failures) {
        tS_UpgradeErrorInfo error{};
        runs.push_back(Seconds([&] {
            failures += plcmgmt_upgrade(image.c_str(), PLCMGMT_UPGRADE_BINIMAGE, &error) ? 0 : 1;
        }));
    };
    for (int i = 0; i < repetitions; ++i) {
        // The library's capture would also take the floor's confirmations.
        session.Close();
        {
            TBareUploader bare(session.HostInterface(), session.HostMac(), kLocalAdapter);
            floorRuns.push_back(Seconds([&] { floorFailures += bare.Upload(); }));
        }
        session.Open(kLocalAdapter, plctest::SimSession::kDefaultDevicePassword, 2);
        upload(clearRuns, clearFailures);
        session.Open(kRemoteAdapter, plctest::SimSession::kDefaultDevicePassword, 1);
        upload(encryptedRuns, encryptedFailures);
    }
    const double floor = Median(floorRuns);
    const double clear = Median(clearRuns);
    std::printf("%s: 1 MiB image, %zu round trips per upload, median of %d interleaved uploads\n",
                layout.name.c_str(), kRoundTrips, repetitions);
    Print("floor (bare AF_PACKET)", floor, floor, floorFailures);
    Print("library, clear (MMV 2)", clear, floor, clearFailures);
    Print("library, encrypted (MMV 1)", Median(encryptedRuns), floor, encryptedFailures);
    std::printf("target: clear upload at most 2.00 x floor: %s\n\n", clear <= 2 * floor ? "met" : "NOT met");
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
    for (const plctest::CpuLayout& layout : plctest::BenchmarkLayouts())
        CompareWithFloor(layout, image, repetitions);
    return 0;
}
