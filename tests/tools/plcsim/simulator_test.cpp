/*
 * Tests the simulator through TSimBench. Each test loads a JSON scenario of adapters and sends
 * host frames with Send, or with Ask and Confirmation. It then checks the frames the simulator
 * returns and the JSON events it logs. Requests are built with HostRequest: MMV 2 bodies go in the
 * clear via ClearBody, and MMV 1 bodies are sealed by TEnvelopeCodec. Answers are taken apart with
 * SplitAnswer and opened with the same codec and key. Each bench has its own clock, read and
 * advanced through NowUs, and optional fault settings whose seed makes the altered answers
 * repeatable.
 */
#include "simulator.h"

#include <gtest/gtest.h>

#include "host_side.h"
#include "mmtypes.h"

namespace plcsim {
namespace {

using namespace plcsim::testing;

// These addresses match the scenario's three adapters in order: the local adapter, the remote one
// that answers discovery under MMV 1, and one configured with only a device password.
const TMac kLocal = Mac("02:00:00:00:00:01");
const TMac kRemote = Mac("02:00:00:00:00:02");
const TMac kQuiet = Mac("02:00:00:00:00:03");

// The values here drive later expectations: restart_ms 500 becomes the 500,000 µs silence in the
// restart test, and reason 7 for 0xA0AC is the first byte of that error confirmation.
const char* const kScenario = R"({
  "adapters": [
    {"mac": "02:00:00:00:00:01", "local": true, "mmv": 2, "device_password": "LOCAL-DPW",
     "discovery": {"node_type": 0, "info": "sim local"}, "restart_ms": 500,
     "error_mmtypes": [{"mmtype": "0xA0AC", "reason": 7}]},
    {"mac": "02:00:00:00:00:02", "mmv": 1, "device_password": "REMOTE-DPW",
     "discovery": {"answers": true, "node_type": 2}},
    {"mac": "02:00:00:00:00:03", "device_password": "QUIET-DPW"}
  ]
})";

// Both remote keys open requests to the remote adapter for station information; the cases table
// shows which of them a set-key request needs.
const TKey16 kDefaultKey = DeriveMessageKey(DeriveDak(kDefaultDevicePassword, false), false);
const TKey16 kRemoteKey = DeriveMessageKey(DeriveDak("REMOTE-DPW", false), false);

// The request is 14 bytes of Ethernet header and 8 bytes of MMV, MMTYPE, fragmentation and OUI,
// then the marker at offset 22, so the fixed value spans offsets 23 to 38.
const char* const kDiscoveryRequest =
    "ff ff ff ff ff ff 32 99 41 d2 f8 38 89 12"
    "01 70 a0 00 00 00 1f 84"
    "01"                                               // marker
    "5c 1e 88 07 d2 4b 90 3a e6 71 0f c4 29 b8 63 5d"  // fixed discovery value
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// The local and remote adapters reply; the third adapter has no discovery settings and sends
// nothing.
TEST(SimulatorTest, DiscoveryGetsOneReplyPerAnsweringAdapter) {
    TSimBench bench(kScenario);
    const TSimOutput out = bench.Send(Hex(kDiscoveryRequest));
    ASSERT_EQ(out.frames.size(), 2u);
    // The local reply is checked byte for byte: unicast to the requesting host, with the local
    // adapter as source and zero padding to a 60-byte frame.
    EXPECT_EQ(out.frames[0].bytes,
              Hex("32 99 41 d2 f8 38"  // to the host, not broadcast
                  "02 00 00 00 00 01"  // the local adapter
                  "89 12 02 71 a0"     // its MMV 2, MMTYPE 0xA071
                  "00 00 00 1f 84 01"
                  "00"                             // node type
                  "09 73 69 6d 20 6c 6f 63 61 6c"  // "sim local"
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    const TAnswer remote = SplitAnswer(out.frames[1].bytes);
    // 60 bytes is the minimum Ethernet frame without its check sequence, so the short remote reply
    // is padded to it.
    EXPECT_EQ(out.frames[1].bytes.size(), 60u);
    EXPECT_EQ(remote.source, kRemote);
    EXPECT_EQ(remote.mmv, 1);
    EXPECT_EQ(remote.body[1], 2);  // node type
    EXPECT_EQ(remote.body[2], 0);  // no text

    TBytes wrongValue = Hex(kDiscoveryRequest);
    // Offset 30 lies inside the fixed discovery value (offsets 23 to 38), so one flipped bit makes
    // the frame unrecognised: no reply, one dropped event.
    wrongValue[30] ^= 0x01;
    const TSimOutput ignored = bench.Send(wrongValue);
    EXPECT_TRUE(ignored.frames.empty());
    ASSERT_EQ(ignored.events.size(), 1u);
    EXPECT_EQ(ignored.events[0]["event"], "dropped");
}

TEST(SimulatorTest, ClearRequestIsConfirmedAndLogged) {
    TSimBench bench(kScenario);
    // A clear MMV 2 request; the first body byte 0x2A is the message id, which the confirmation
    // echoes as its first body byte.
    const TSimOutput out = bench.Send(HostRequest(kLocal, 2, 0xA05C, Hex("2a 29 00")));
    ASSERT_EQ(out.frames.size(), 1u);
    const TAnswer answer = SplitAnswer(out.frames[0].bytes);
    // A confirmation carries the request MMTYPE plus one: 0xA05C becomes 0xA05D.
    EXPECT_EQ(answer.mmtype, 0xA05D);
    EXPECT_EQ(answer.mmv, 2);
    EXPECT_EQ(answer.body[0], 0x2A);
    ASSERT_EQ(out.events.size(), 1u);
    const nlohmann::json& event = out.events[0];
    EXPECT_EQ(event["event"], "request");
    EXPECT_EQ(event["adapter"], "02:00:00:00:00:01");
    EXPECT_EQ(event["host"], "32:99:41:D2:F8:38");
    EXPECT_EQ(event["mmtype"], 0xA05C);
    EXPECT_EQ(event["name"], "APFW_GET_PARAM");
    EXPECT_EQ(event["mmv"], 2);
    EXPECT_EQ(event["msg_id"], 0x2A);
    // The payload as received: the host's zero padding included.
    EXPECT_EQ(event["payload"].get<std::string>().substr(0, 6), "290000");
    // A 60-byte frame minus 22 header bytes leaves 38 body bytes; minus the message id that is 37
    // payload bytes, logged as 74 hex characters.
    EXPECT_EQ(event["payload"].get<std::string>().size(), 37u * 2);
}

// One row per sealed request: key is what the host seals with, answered says whether a
// confirmation must come back, and keyName is the event's key field when one does.
struct TEncryptedCase {
    const char* name;
    TMac adapter;
    uint16_t mmtype;
    TBytes payload;
    const TKey16* key;
    bool answered;
    const char* keyName;
};

// Requests under MMV 1: which keys open them, and the answer comes back under
// the key that worked.
TEST(SimulatorTest, EncryptedRequestsOpenUnderTheAcceptedKeys) {
    const TKey16 wrongKey = DeriveMessageKey(DeriveDak("WRONG", false), false);
    // Sixteen key bytes followed by two more; only the first 16 are expected to become the
    // adapter's network key.
    const TBytes newKey = Hex("00112233445566778899aabbccddeeff 00 00");
    // The remote adapter opens station information under either password but a set-key request
    // only under its own; the local adapter takes set-key under the default one.
    const TEncryptedCase cases[] = {
        {"station info, default password", kRemote, 0xA04C, {}, &kDefaultKey, true, "default"},
        {"station info, own password", kRemote, 0xA04C, {}, &kRemoteKey, true, "device"},
        {"station info, wrong password", kRemote, 0xA04C, {}, &wrongKey, false, nullptr},
        {"set key on remote, default password", kRemote, 0xA018, newKey, &kDefaultKey, false, nullptr},
        {"set key on remote, own password", kRemote, 0xA018, newKey, &kRemoteKey, true, "device"},
        {"set key on local, default password", kLocal, 0xA018, newKey, &kDefaultKey, true, "default"},
    };
    for (const TEncryptedCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh bench per row, so a key set in one row cannot change what the next row's adapter
        // accepts.
        TSimBench bench(kScenario);
        TEnvelopeCodec codec;
        // A fixed seed makes the sealed bytes the same on every run.
        std::mt19937_64 random(1);
        const TBytes sealed = codec.Seal(*row.key, 0x33, row.payload, random);
        const TSimOutput out = bench.Send(HostRequest(row.adapter, 1, row.mmtype, sealed));
        ASSERT_EQ(out.frames.size(), row.answered ? 1u : 0u);
        ASSERT_FALSE(out.events.empty());
        if (!row.answered) {
            EXPECT_EQ(out.events[0]["event"], "dropped");
            continue;
        }
        EXPECT_EQ(out.events[0]["key"], row.keyName);
        const TAnswer answer = SplitAnswer(out.frames[0].bytes);
        EXPECT_EQ(answer.mmv, 1);
        EXPECT_EQ(answer.mmtype, row.mmtype + 1);
        TOpenedEnvelope opened;
        // The answer is opened with the key the request was sealed with, which shows the adapter
        // answers under the key that worked.
        ASSERT_EQ(codec.Open(*row.key, answer.body.data(), answer.body.size(), opened), EEnvelopeResult::OK);
        EXPECT_EQ(opened.messageId, 0x33);
        // For set-key, the confirmation payload is a single zero byte and the adapter's stored
        // network key must equal the first 16 bytes sent.
        if (row.mmtype == mmtype::APCM_SET_KEY_REQ) {
            EXPECT_EQ(opened.payload, TBytes{0x00});
            TKey16 expected{};
            std::copy(newKey.begin(), newKey.begin() + 16, expected.begin());
            EXPECT_EQ(bench.Simulator().Network().FindAdapter(row.adapter)->State().nmk, expected);
        }
    }
}

// Every refusal is an 0xA069 confirmation whose payload is the reason, a zero byte and the refused
// MMTYPE low byte first: 0xA0AC gives "07 00 ac a0".
TEST(SimulatorTest, ErrorConfirmationsNameTheRefusedRequest) {
    TSimBench bench(kScenario);
    struct Row {
        const char* name;
        uint16_t mmtype;
        TBytes payload;
        const char* expected;  // reason, zero, request MMTYPE
    };
    // The reasons come from three sources: 7 from the scenario's error list, 3 for an MMTYPE the
    // simulator does not know, 2 for a payload too short for its request.
    const Row rows[] = {
        {"listed in the scenario", 0xA0AC, {0x01}, "07 00 ac a0"},
        {"unknown request", 0xA0F0, {}, "03 00 f0 a0"},
        {"too short", 0xA018, {0x01}, "02 00 18 a0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // MMV 1 so that the payload has its exact length.
        TEnvelopeCodec codec;
        std::mt19937_64 random(2);
        const TSimOutput out =
            bench.Send(HostRequest(kLocal, 1, row.mmtype, codec.Seal(kDefaultKey, 9, row.payload, random)));
        ASSERT_EQ(out.frames.size(), 1u);
        const TAnswer answer = SplitAnswer(out.frames[0].bytes);
        EXPECT_EQ(answer.mmtype, 0xA069);
        TOpenedEnvelope opened;
        ASSERT_EQ(codec.Open(kDefaultKey, answer.body.data(), answer.body.size(), opened), EEnvelopeResult::OK);
        EXPECT_EQ(opened.messageId, 9);
        EXPECT_EQ(opened.payload, Hex(row.expected));
    }
}

// 0xA020 starts a restart of the configured 500 ms, that is 500,000 µs: the adapter stays silent
// at 499,999 µs and answers again at exactly 500,000.
TEST(SimulatorTest, RestartSilencesTheAdapterForItsRestartTime) {
    TSimBench bench(kScenario);
    ASSERT_TRUE(bench.Ask(kLocal, 0xA020, {}));
    bench.NowUs() += 499'999;
    EXPECT_FALSE(bench.Ask(kLocal, 0xA04C, {}));
    // Ask returns an empty optional when no answer comes, so this checks the remote adapter is
    // unaffected by the local restart.
    EXPECT_FALSE(bench.Ask(kRemote, 0xA04C, {}) == std::nullopt);  // the others still answer
    bench.NowUs() += 1;
    EXPECT_TRUE(bench.Ask(kLocal, 0xA04C, {}));
}

// Three ways to be dropped: 59 bytes is one short of the 60-byte minimum, 0xA04D is a confirmation
// MMTYPE sent as a request, and the last address belongs to no adapter.
TEST(SimulatorTest, FramesOutsideTheRulesAreDroppedWithAReason) {
    TSimBench bench(kScenario);
    TBytes shortFrame = HostRequest(kLocal, 2, 0xA04C, {0x01});
    shortFrame.resize(59);
    const TBytes confirmation = HostRequest(kLocal, 2, 0xA04D, {0x01});
    const TBytes nobody = HostRequest(Mac("02:00:00:00:00:09"), 2, 0xA04C, {0x01});
    for (const TBytes& frame : {shortFrame, confirmation, nobody}) {
        const TSimOutput out = bench.Send(frame);
        EXPECT_TRUE(out.frames.empty());
        ASSERT_EQ(out.events.size(), 1u);
        EXPECT_EQ(out.events[0]["event"], "dropped");
    }
}

// A request too long for one frame, split as the host splits it.
TEST(SimulatorTest, FragmentedRequestsAreJoined) {
    TSimBench bench(R"({"adapters": [{"mac": "02:00:00:00:00:01", "device_password": "x",
        "parameters": {"70": {"width": 1, "count": 1300, "fill": 255},
                       "105": {"width": 1, "count": 1000, "fill": 255}}}]})");
    // The payload is a count of 2, then per parameter id, width 1, count and that many zeros: 2 +
    // 1305 + 1005 = 2312 bytes, more than one frame holds.
    TBytes payload;
    TByteWriter out(payload);
    out.PutU16Le(2);
    for (auto [id, count] : {std::pair<uint16_t, uint16_t>{70, 1300}, {105, 1000}}) {
        out.PutU16Le(id);
        out.PutU8(1);
        out.PutU16Le(count);
        out.PutFill(0x00, count);
    }
    const TBytes body = ClearBody(0x44, payload);
    // First fragment: 1492 bytes after the OUI; second: the rest, no OUI.
    TBytes first = HostRequest(kLocal, 2, 0xA0B8, TBytes(body.begin(), body.begin() + 1492));
    // Offsets 17 and 18 follow the 14-byte Ethernet header, MMV and two MMTYPE bytes; both
    // fragments share FMSN 0x07.
    first[17] = 0x07;  // FMSN
    first[18] = 0x10;  // fragment 0 of 2
    // The second fragment reuses the first 17 bytes (Ethernet header, MMV, MMTYPE), adds its own
    // fragment bytes 0x07 0x11 and continues the body with no OUI.
    TBytes second(first.begin(), first.begin() + 17);
    second.insert(second.end(), {0x07, 0x11});
    second.insert(second.end(), body.begin() + 1492, body.end());
    // The first fragment alone brings no answer; the confirmation comes only once the second
    // completes the request.
    EXPECT_TRUE(bench.Send(first).frames.empty());
    const TSimOutput answer = bench.Send(second);
    ASSERT_EQ(answer.frames.size(), 1u);
    EXPECT_EQ(SplitAnswer(answer.frames[0].bytes).body[1], 0x00);  // stored
    // Parameter 70 was filled with 255, so a zero at index 5 shows the joined payload was written.
    EXPECT_EQ(bench.Simulator().Network().FindAdapter(kLocal)->State().parameters.at(70).values[5], 0u);
}

TEST(SimulatorTest, FaultsChangeTheAnswerAsAsked) {
    struct Row {
        const char* name;
        TFaultSettings faults;
        size_t frames;
    };
    // Each fault has probability 1, so it happens on every answer and the frame count is fixed per
    // row.
    const Row rows[] = {
        {"drop", {.dropProbability = 1}, 0},
        {"duplicate", {.duplicateProbability = 1}, 2},
        {"bad id", {.badIdProbability = 1}, 1},
        {"bad CRC", {.badCrcProbability = 1}, 1},
        {"garbage or truncation", {.garbageProbability = 1}, 0},
        {"delay", {.delayMs = 50}, 1},
    };
    TEnvelopeCodec codec;
    // Seed 3 for every call gives every bench the same sealed request.
    const auto askRemote = [&codec](TSimBench& bench) {
        std::mt19937_64 random(3);
        return bench.Send(HostRequest(kRemote, 1, 0xA04C, codec.Seal(kDefaultKey, 0x10, {}, random)));
    };
    TSimBench clean(kScenario);
    // The clean answer's length is the reference for telling an extra garbage frame from a
    // truncated answer.
    const size_t cleanOctets = askRemote(clean).frames.at(0).bytes.size();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TSimBench bench(kScenario, row.faults);
        const TSimOutput out = askRemote(bench);
        if (row.faults.garbageProbability > 0) {
            // Either one extra frame of random bytes, or the answer cut short.
            ASSERT_FALSE(out.frames.empty());
            // The garbage frame has the same length as the real answer.
            const bool extra = out.frames.size() == 2 && out.frames[1].bytes.size() == cleanOctets;
            const bool truncated = out.frames.size() == 1 && out.frames[0].bytes.size() < cleanOctets;
            EXPECT_TRUE(extra || truncated);
            continue;
        }
        ASSERT_EQ(out.frames.size(), row.frames);
        if (row.frames == 0)
            continue;
        // Rows without a delay expect the frame due now; 50 ms gives now plus 50,000 µs.
        EXPECT_EQ(out.frames[0].dueUs, bench.NowUs() + uint64_t(row.faults.delayMs) * 1000);
        const TAnswer answer = SplitAnswer(out.frames[0].bytes);
        TOpenedEnvelope opened;
        const EEnvelopeResult opening = codec.Open(kDefaultKey, answer.body.data(), answer.body.size(), opened);
        if (row.faults.badCrcProbability > 0) {
            EXPECT_EQ(opening, EEnvelopeResult::BAD_CRC);
            continue;
        }
        ASSERT_EQ(opening, EEnvelopeResult::OK);
        // The message id matches 0x10 exactly when no bad-id fault is set.
        EXPECT_EQ(opened.messageId == 0x10, row.faults.badIdProbability == 0);
        if (row.frames == 2) {
            EXPECT_EQ(out.frames[0].bytes, out.frames[1].bytes);
        }
    }
}

TEST(SimulatorTest, SameSeedSameFaultsAndBytes) {
    // Each run builds a fresh bench with the given fault seed and seals 40 requests from the same
    // request seed 4, so only the fault seed differs between runs.
    auto run = [](uint64_t seed) {
        TSimBench bench(kScenario, {.duplicateProbability = 0.3, .badIdProbability = 0.5, .garbageProbability = 0.2,
                                    .seed = seed});
        TEnvelopeCodec codec;
        std::mt19937_64 random(4);
        std::vector<TBytes> frames;
        for (uint8_t id = 0; id < 40; ++id) {
            for (TOutgoingFrame& frame :
                 bench.Send(HostRequest(kRemote, 1, 0xA04C, codec.Seal(kDefaultKey, id, {}, random))).frames)
                frames.push_back(frame.bytes);
        }
        return frames;
    };
    // Same seed gives identical frames; a different seed gives a different sequence.
    EXPECT_EQ(run(11), run(11));
    EXPECT_NE(run(11), run(12));
}

}  // namespace
}  // namespace plcsim

namespace plcsim {
namespace {

// Received bytes decide nothing but the answer: every request cut at every
// length, encrypted so that the handlers see the short payload as it is, and
// random frames must leave the simulator running (run under ASan).
TEST(SimulatorTest, QcaAdaptersAreListedButAnswerNothing) {
    // Q is a QCA adapter in the local adapter's network: the local adapter
    // lists it as a station, but Q itself sends no frame.
    TSimBench bench(R"({"adapters": [
        {"name": "L", "mac": "02:00:00:00:00:01", "local": true, "device_password": "L-DPW"},
        {"name": "Q", "mac": "02:00:00:00:00:0F", "device_password": "Q-DPW", "family": "qca",
         "qca": {"chip": "QCA7420", "firmware": "fw", "pib": {"octets": 10890}}}],
      "links": [{"between": ["L", "Q"], "mbps": [300, 250]}]})");
    const TMac qca = Mac("02:00:00:00:00:0F");
    // APCM_NW_STATS of L: one station Q, 300 out and 250 in.
    EXPECT_EQ(bench.Confirmation(kLocal, 0xA02C, TBytes(8, 0), 11), Hex("01 02 00 00 00 00 0f 2c 01 fa 00"));

    const TSimOutput discovery = bench.Send(Hex(kDiscoveryRequest));
    // Discovery brings one reply, from the local adapter; the QCA adapter stays silent.
    ASSERT_EQ(discovery.frames.size(), 1u);
    EXPECT_EQ(SplitAnswer(discovery.frames[0].bytes).source, kLocal);

    struct Row {
        const char* name;
        TBytes frame;
    };
    // The last row uses the HomePlug AV EtherType with MMTYPE 0x6048 instead of a request in the
    // simulator's own format.
    const Row rows[] = {
        {"station information", HostRequest(qca, 2, 0xA04C, ClearBody(1, {}))},
        {"statistics", HostRequest(qca, 2, 0xA02C, ClearBody(2, TBytes(8, 0)))},
        {"standard statistics", HostRequest(qca, 2, 0x6048, {0x05}, kEtherTypeHomePlugAv)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TSimOutput out = bench.Send(row.frame);
        EXPECT_TRUE(out.frames.empty());
        ASSERT_EQ(out.events.size(), 1u);
        EXPECT_EQ(out.events[0]["event"], "dropped");
        EXPECT_EQ(out.events[0]["reason"], "QCA adapter: only the outside tools reach it");
    }
}

TEST(SimulatorTest, ShortPayloadsAndRandomFramesAreSurvived) {
    TSimBench bench(R"({"adapters": [
        {"mac": "02:00:00:00:00:01", "local": true, "device_password": "x", "discovery": {"answers": true},
         "parameters": {"41": {"width": 2, "values": [60]}}, "bridge": {"stations": ["02:00:00:00:00:09"]},
         "channel_monitor": {"octets": 2000, "count": 1}},
        {"mac": "02:00:00:00:00:02", "device_password": "y"}],
      "links": [{"between": ["02:00:00:00:00:01", "02:00:00:00:00:02"], "mbps": [100, 90]}]})");
    // Each request's full payload; the loop below sends it cut at every length from empty to
    // whole.
    const std::pair<uint16_t, const char*> requests[] = {
        {0xA02C, "00 00 00 00 00 00 00 00"},
        {0xA028, "01 02"},
        {0xA018, "00112233445566778899aabbccddeeff 01 01 02 03 04 05 06 07"},
        {0xA010, "00112233445566778899aabbccddeeff 02 00 00 00 00 02 01 00112233445566778899aabbccddeeff 01020304050607"},
        {0xA08C, "01"},
        {0xA000, "02 00 00 00 00 01 02 00 00 00 00 02"},
        {0xA05C, "29 00"},
        {0xA058, "29 00 02 01 00 3c 80"},
        {0xA0B8, "02 00 29 00 02 01 00 3c 80 29 00 02 01 00 3c 00"},
        {0xA054, "00"},
        {0xA0AC, "01"},
        {0xA050, "00 00 08 00 02 62 69 6e 69 6d 61 67 65"},
        {0xA050, "00 00 03 00 04 00 01 aa bb cc"},
        {0xA040, "00 07 00 00 00 00 00 00 0f 01 02 03 04 02 00 00 00 00 02 09"},
        {0xA060, "03 02 aa bb"},
        {0xA078, "01 00 00 00 02 00 00 00"},
        {0xA07C, "01 00 00 00 04 00 00 00 01 02 03 04"},
        {0xA0A8, "01 03 aa bb cc"},
        {0xA098, "01"},
        {0xA090, "02 00 00 00 00 02"},
    };
    // The same key as kDefaultKey, the one these adapters accept under MMV 1.
    const TKey16 key = DeriveMessageKey(DeriveDak(kDefaultDevicePassword, false), false);
    TEnvelopeCodec codec;
    std::mt19937_64 random(5);
    for (const auto& [mmtype, hex] : requests) {
        const TBytes payload = Hex(hex);
        // The bound includes payload.size(), so the whole request is sent too.
        for (size_t cut = 0; cut <= payload.size(); ++cut) {
            SCOPED_TRACE(::testing::Message() << std::hex << mmtype << " cut at " << std::dec << cut);
            const TBytes shortened(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(cut));
            const TSimOutput out = bench.Send(HostRequest(kLocal, 1, mmtype, codec.Seal(key, 1, shortened, random)));
            // A whole request is confirmed; a cut one is confirmed or refused, never ignored.
            EXPECT_FALSE(out.frames.empty());
            // Ten seconds on the clock puts every later request past any restart a cut request may
            // have started.
            bench.NowUs() += 10'000'000;  // past a restart the factory reset may have started
        }
    }
    const TBytes whole = HostRequest(kLocal, 2, 0xA05C, ClearBody(1, Hex("29 00")));
    // A clear request cut at every length below its full size, with no expectation but that the
    // simulator keeps running.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        bench.Send(TBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    for (int i = 0; i < 3000; ++i) {
        // Frame lengths run from 0 to 199 bytes.
        TBytes frame(random() % 200);
        for (uint8_t& byte : frame)
            byte = static_cast<uint8_t>(random());
        // Aim most of them at an adapter with a management EtherType.
        if (frame.size() >= 14 && i % 4 != 0) {
            std::copy(kLocal.begin(), kLocal.end(), frame.begin());
            frame[12] = 0x89;
            frame[13] = i % 8 == 1 ? 0xE1 : 0x12;
            if (i % 8 == 1)
                frame[12] = 0x88;
        }
        bench.Send(frame);
    }
}

}  // namespace
}  // namespace plcsim
