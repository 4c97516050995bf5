// Every layer prepends its header to the packet on the way down, so the cost
// of building a full-size request by prepending is what a transaction pays.
#include <benchmark/benchmark.h>

#include "n2/protocol_packet.h"

namespace {

void BuildRequestByLayers(benchmark::State& state) {
    const auto payloadOctets = static_cast<unsigned short>(state.range(0));
    for (auto _ : state) {
        TTxPacket packet(0xA050, kEtherTypeVendorMme, TOctetStream(payloadOctets));
        packet.Add_Header(static_cast<unsigned char>(7));            // message identifier
        packet.Add_Header(static_cast<unsigned short>(payloadOctets));  // length
        packet.Add_Trailer(0xDEADBEEFu);                               // CRC
        packet.Add_Header(TOctetStream(16));                           // initialisation vector
        packet.Add_Header(static_cast<unsigned short>(0x001F));        // OUI part
        packet.Add_Header(static_cast<unsigned short>(0xA050));        // MMTYPE
        packet.Add_Header(static_cast<unsigned char>(1));              // MMV
        benchmark::DoNotOptimize(packet.ptr(0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * payloadOctets);
}
BENCHMARK(BuildRequestByLayers)->Arg(64)->Arg(1024)->Arg(1400);

void ParseReceivedFrame(benchmark::State& state) {
    unsigned char frame[1514 - 12] = {0x89, 0x12, 0x01, 0x51, 0xA0};
    const unsigned char source[6] = {0x00, 0x0B, 0x5D, 1, 2, 3};
    for (auto _ : state) {
        TRxPacket packet(frame, sizeof frame, source);
        packet.Extract_Header(5);
        packet.Extract_Header(3);
        benchmark::DoNotOptimize(packet.toTU16(0, 1));
    }
}
BENCHMARK(ParseReceivedFrame);

}  // namespace
