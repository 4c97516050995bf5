#pragma once

// The host's side of the wire for the simulator's tests: requests written
// byte by byte as the management library lays them out (not with the
// simulator's own frame builder), and answers split back into their fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_reader.h"
#include "byte_writer.h"
#include "envelope.h"
#include "simulator.h"
#include "text_format.h"

namespace plcsim::testing {

inline TMac Mac(const char* text) {
    return *ParseMac(text);
}

inline TBytes Hex(const char* text) {
    return *ParseHex(text);
}

inline const TMac kHost = {0x32, 0x99, 0x41, 0xD2, 0xF8, 0x38};

// Ethernet and management header (single frame, FMSN and fragment byte 0),
// OUI, body; zero bytes up to 60.
inline TBytes HostRequest(const TMac& adapter, uint8_t mmv, uint16_t mmtype, const TBytes& body,
                          uint16_t etherType = kEtherTypeVendor) {
    TBytes frame(adapter.begin(), adapter.end());
    frame.insert(frame.end(), kHost.begin(), kHost.end());
    frame.push_back(static_cast<uint8_t>(etherType >> 8));
    frame.push_back(static_cast<uint8_t>(etherType));
    frame.push_back(mmv);
    frame.push_back(static_cast<uint8_t>(mmtype));
    frame.push_back(static_cast<uint8_t>(mmtype >> 8));
    frame.insert(frame.end(), {0x00, 0x00, 0x00, 0x1F, 0x84});
    frame.insert(frame.end(), body.begin(), body.end());
    if (frame.size() < 60)
        frame.resize(60, 0x00);
    return frame;
}

inline TBytes ClearBody(uint8_t messageId, const TBytes& payload) {
    TBytes body{messageId};
    body.insert(body.end(), payload.begin(), payload.end());
    return body;
}

// One frame from the simulator, split at its header. The body starts after
// the OUI when the frame has one (vendor single frames and first fragments).
struct TAnswer {
    TMac destination{};
    TMac source{};
    uint16_t etherType = 0;
    uint8_t mmv = 0;
    uint16_t mmtype = 0;
    uint8_t fragmentByte = 0;
    uint8_t fmsn = 0;
    TBytes body;
};

inline TAnswer SplitAnswer(const TBytes& frame) {
    TByteReader in(frame);
    TAnswer answer;
    answer.destination = in.ReadMac();
    answer.source = in.ReadMac();
    answer.etherType = in.ReadU16Be();
    answer.mmv = in.ReadU8();
    answer.mmtype = in.ReadU16Le();
    answer.fragmentByte = in.ReadU8();
    answer.fmsn = in.ReadU8();
    const bool hasOui = answer.etherType == kEtherTypeVendor && (answer.fragmentByte & 0x0F) == 0;
    if (hasOui) {
        EXPECT_EQ(in.ReadBytes(3), (TBytes{0x00, 0x1F, 0x84}));
    }
    answer.body = in.ReadRest();
    EXPECT_TRUE(in.Ok());
    return answer;
}

// A scenario, a simulator and the clock, with helpers to ask one question and
// look at the answer.
class TSimBench {
public:
    explicit TSimBench(const std::string& scenarioJson, TFaultSettings faults = {}, TSimSettings settings = {})
        : m_Simulator(ParseScenario(scenarioJson), settings, faults) {}

    TSimulator& Simulator() { return m_Simulator; }
    uint64_t& NowUs() { return m_NowUs; }

    TSimOutput Send(const TBytes& frame) {
        TSimOutput out;
        m_Simulator.HandleFrame(frame.data(), frame.size(), m_NowUs, out);
        return out;
    }

    // An MMV-2 request; the payload of the one confirmation that came back
    // (message id checked and removed), or an empty optional.
    struct TClearAnswer {
        uint16_t mmtype = 0;
        TBytes payload;  // zero padding up to 60 bytes included
    };
    std::optional<TClearAnswer> Ask(const TMac& adapter, uint16_t mmtype, const TBytes& payload) {
        const uint8_t id = m_NextId++;
        const TSimOutput out = Send(HostRequest(adapter, 2, mmtype, ClearBody(id, payload)));
        if (out.frames.empty())
            return std::nullopt;
        EXPECT_EQ(out.frames.size(), 1u);
        const TAnswer answer = SplitAnswer(out.frames[0].bytes);
        EXPECT_EQ(answer.destination, kHost);
        EXPECT_EQ(answer.source, adapter);
        EXPECT_EQ(answer.mmv, 2);
        EXPECT_FALSE(answer.body.empty());
        if (answer.body.empty())
            return std::nullopt;
        EXPECT_EQ(answer.body[0], id);
        return TClearAnswer{answer.mmtype, TBytes(answer.body.begin() + 1, answer.body.end())};
    }

    // The payload of a regular confirmation (MMTYPE + 1), first `octets` bytes.
    TBytes Confirmation(const TMac& adapter, uint16_t mmtype, const TBytes& payload, size_t octets) {
        const auto answer = Ask(adapter, mmtype, payload);
        if (!answer) {
            ADD_FAILURE() << "no answer";
            return {};
        }
        EXPECT_EQ(answer->mmtype, mmtype + 1);
        EXPECT_GE(answer->payload.size(), octets);
        return TBytes(answer->payload.begin(), answer->payload.begin() + std::min(octets, answer->payload.size()));
    }

private:
    TSimulator m_Simulator;
    uint64_t m_NowUs = 1'000'000;
    uint8_t m_NextId = 1;
};

}  // namespace plcsim::testing
