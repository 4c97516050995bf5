#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

#include "envelope.h"
#include "fault_injector.h"
#include "fragmentation.h"
#include "handler.h"
#include "network.h"
#include "scenario.h"

namespace plcsim {

struct TOutgoingFrame {
    TBytes bytes;
    // When to send it, on the simulator's clock (microseconds since start).
    uint64_t dueUs = 0;
};

// What one received frame led to: frames to send and events for the log.
struct TSimOutput {
    std::vector<TOutgoingFrame> frames;
    std::vector<nlohmann::json> events;
};

// The simulated power-line network without any socket: frames in, frames out.
// Every simulated adapter answers the frames addressed to it as the adapter's
// side of the management protocol does; discovery broadcasts reach them all.
class TSimulator {
public:
    TSimulator(const TScenario& scenario, TSimSettings settings, const TFaultSettings& faults);

    // One frame seen on the wire at nowUs. Frames to send are appended to out.
    void HandleFrame(const uint8_t* frame, size_t n, uint64_t nowUs, TSimOutput& out);
    // End of the run: images still being received are written out.
    void Finish(TSimOutput& out);

    TNetwork& Network() { return m_Network; }

private:
    struct TDecoded {
        uint8_t messageId = 0;
        TBytes payload;
        // The key that opened an encrypted request, used again for its answers.
        const TKey16* key = nullptr;
        const char* keyName = nullptr;
    };

    void AnswerDiscovery(const TInboundFrame& request, size_t frameOctets, uint64_t nowUs, TSimOutput& out);
    bool DecodeBody(TAdapter& adapter, const TInboundFrame& request, TDecoded& decoded, TSimOutput& out);
    void AnswerRequest(TAdapter& adapter, const TInboundFrame& request, const TDecoded& decoded, uint64_t nowUs,
                       TSimOutput& out);
    // The body of an answer as the request's MMV and EtherType want it.
    TBytes EncodeBody(const TInboundFrame& request, const TDecoded& decoded, uint8_t messageId,
                      const TBytes& payload, bool corruptCrc);
    void EmitIndication(TIndication& indication, const TInboundFrame& request, const TDecoded& decoded,
                        uint64_t nowUs, uint32_t delayMs, TSimOutput& out);
    void ApplyGarbage(const TFaultPlan& plan, TAdapter& from, const TMac& host, std::vector<TBytes>& frames,
                      uint64_t dueUs, TSimOutput& out);

    TNetwork m_Network;
    TSimSettings m_Settings;
    TFaultInjector m_Faults;
    TEnvelopeCodec m_Envelope;
    TFragmentReassembler m_Reassembler;
    // IVs and padding of encrypted answers.
    std::mt19937_64 m_CipherRandom;
};

}  // namespace plcsim
