// Answer time of the simulator. The round trip over veth is measured from the
// host namespace (send a request, receive the confirmation) and so bounds the
// time plcsim takes to answer from above; it must stay well under 100 us so
// that the simulator never dominates the library's own benchmarks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "envelope.h"
#include "scenario.h"
#include "simulator.h"
#include "support/sim_network.h"
#include "text_format.h"

namespace {

using plcsim::TBytes;
using plcsim::TMac;

const TMac kLocal = *plcsim::ParseMac("02:00:00:00:00:01");
const TMac kRemote = *plcsim::ParseMac("02:00:00:00:00:02");

// A single-frame request from `host`: header, OUI, body, zero padding to 60.
TBytes Request(const TMac& adapter, const TMac& host, uint8_t mmv, uint16_t mmtype, const TBytes& body) {
    TBytes frame(adapter.begin(), adapter.end());
    frame.insert(frame.end(), host.begin(), host.end());
    frame.insert(frame.end(), {0x89, 0x12, mmv, static_cast<uint8_t>(mmtype), static_cast<uint8_t>(mmtype >> 8), 0x00,
                               0x00, 0x00, 0x1F, 0x84});
    frame.insert(frame.end(), body.begin(), body.end());
    if (frame.size() < 60)
        frame.resize(60, 0x00);
    return frame;
}

TBytes EncryptedStationInfoRequest(const TMac& host) {
    const plcsim::TKey16 key =
        plcsim::DeriveMessageKey(plcsim::DeriveDak(plcsim::kDefaultDevicePassword, false), false);
    plcsim::TEnvelopeCodec codec;
    std::mt19937_64 random(1);
    return Request(kRemote, host, 1, 0xA04C, codec.Seal(key, 0x01, {}, random));
}

const TMac kBenchHost = *plcsim::ParseMac("32:99:41:D2:F8:38");

plcsim::TScenario TwoAdapters() {
    return plcsim::LoadScenarioFile(plctest::SourcePath("tools/plcsim/scenarios/two_adapters.json"));
}

// The simulator's own work for one request: parse, (decrypt,) answer, (encrypt,) frame.
void BM_AnswerInProcess(benchmark::State& state, const TBytes& frame) {
    plcsim::TSimulator simulator(TwoAdapters(), {}, {});
    for (auto _ : state) {
        plcsim::TSimOutput out;
        simulator.HandleFrame(frame.data(), frame.size(), 1'000'000, out);
        benchmark::DoNotOptimize(out.frames.data());
    }
}
BENCHMARK_CAPTURE(BM_AnswerInProcess, clear_get_param, Request(kLocal, kBenchHost, 2, 0xA05C, {0x01, 0x29, 0x00}))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnswerInProcess, encrypted_station_info, EncryptedStationInfoRequest(kBenchHost))
    ->Unit(benchmark::kMicrosecond);

// Request out of the host namespace, answer back in: the whole round trip.
void BM_RoundTripOverVeth(benchmark::State& state, bool encrypted) {
    std::unique_ptr<plctest::SimNetwork> network;
    try {
        network =
            std::make_unique<plctest::SimNetwork>(plctest::SourcePath("tools/plcsim/scenarios/two_adapters.json"));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    plctest::HostRawSocket socket(*network);
    const TMac host = *plcsim::ParseMac(network->HostMac());
    const TBytes request =
        encrypted ? EncryptedStationInfoRequest(host) : Request(kLocal, host, 2, 0xA05C, {0x01, 0x29, 0x00});
    for (auto _ : state) {
        if (!socket.Send(request) || socket.Receive().empty()) {
            state.SkipWithError("no answer from plcsim");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_RoundTripOverVeth, clear_get_param, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RoundTripOverVeth, encrypted_station_info, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
