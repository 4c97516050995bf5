#include <gtest/gtest.h>

#include "host_side.h"

namespace plcsim {
namespace {

using namespace plcsim::testing;

const TMac kLocal = Mac("02:00:00:00:00:01");
const TMac kNeighbour = Mac("02:00:00:00:00:02");
const TMac kRestarting = Mac("02:00:00:00:00:03");
const TMac kUnlinked = Mac("02:00:00:00:00:04");
const TMac kQca = Mac("02:00:00:00:00:0F");
const TMac kNobody = Mac("02:00:00:00:00:09");

// Every adapter has the same device password, so an authorization that is
// refused is refused for the station, never for its key. The neighbour is in
// another network: a station the local adapter hears all the same.
const char* const kScenario = R"({
  "adapters": [
    {"name": "L", "mac": "02:00:00:00:00:01", "local": true, "device_password": "DPW"},
    {"name": "N", "mac": "02:00:00:00:00:02", "device_password": "DPW", "network_password": "another",
     "channel_monitor": {"count": 0}},
    {"name": "S", "mac": "02:00:00:00:00:03", "device_password": "DPW", "restart_ms": 60000},
    {"name": "U", "mac": "02:00:00:00:00:04", "device_password": "DPW"},
    {"name": "Q", "mac": "02:00:00:00:00:0F", "device_password": "DPW", "family": "qca",
     "qca": {"chip": "QCA7420", "firmware": "fw", "pib": {"octets": 10890}}}
  ],
  "links": [
    {"between": ["L", "N"], "mbps": [400, 380]},
    {"between": ["L", "S"], "mbps": [300, 280]},
    {"between": ["L", "Q"], "mbps": [200, 180]}
  ]
})";

TBytes MonitorRequest(const TMac& station) {
    TBytes payload = Hex("01 05");  // mode, monitor byte
    payload.insert(payload.end(), station.begin(), station.end());
    payload.insert(payload.end(), {0x00, 0x00, 0x00, 0x00});  // options 1, 2 and 3
    return payload;
}

TBytes ToneInfoRequest(const TMac& station) {
    return TBytes(station.begin(), station.end());
}

TBytes AuthorizeRequest(const TMac& station) {
    const TKey16 dak = DeriveDak("DPW", false);
    TBytes payload(dak.begin(), dak.end());
    payload.insert(payload.end(), station.begin(), station.end());
    payload.insert(payload.end(), {0x00, 0x00});  // current information, option 0
    return payload;
}

TBytes MonitorAnswer(uint8_t result, const TMac& station) {
    TBytes answer = {result, 0x05};  // result, the request's monitor byte
    answer.insert(answer.end(), station.begin(), station.end());
    return answer;
}

struct Path {
    const char* name;
    uint16_t mmtype;
    TBytes (*request)(const TMac& station);
    // The first bytes of the confirmation for a station the adapter does not
    // hear (the rest is zero) and for one it hears.
    TBytes (*unknownAnswer)(const TMac& station);
    TBytes (*heardAnswer)(const TMac& station);
    size_t answerOctets;  // the whole confirmation, before padding
    // A QCA station takes none of our messages: a request it must act on
    // (send indications, take a key) cannot reach it.
    bool isQcaUnknown;
};

const Path kPaths[] = {
    {"channel monitor", 0xA040, MonitorRequest,
     [](const TMac& station) { return MonitorAnswer(0x02, station); },  // unknown station
     [](const TMac& station) { return MonitorAnswer(0x00, station); },  // monitoring
     10, true},
    {"tone information", 0xA090, ToneInfoRequest,
     [](const TMac&) { return Hex("00 00"); },  // no tones
     [](const TMac&) { return Hex("83 04"); },  // 1155 tones
     2 + 1155, false},
    {"authorization", 0xA010, AuthorizeRequest,
     [](const TMac&) { return Hex("02"); },  // unknown station
     [](const TMac&) { return Hex("00"); },  // admitted
     1, true},
};

std::vector<TKey16> NetworkKeys(TSimBench& bench) {
    std::vector<TKey16> keys;
    for (const TAdapter& adapter : bench.Simulator().Network().Adapters())
        keys.push_back(adapter.State().nmk);
    return keys;
}

// Asks the local adapter about station; expects the one answer for a station
// it does not hear: the request's own confirmation saying so (result 2 where
// it has a result, a tone map of no tones), and nothing else: no indication
// (TSimBench::Ask expects exactly one frame), no change to any adapter.
void ExpectUnknownStation(TSimBench& bench, const Path& path, const TMac& station) {
    const std::vector<TKey16> keysBefore = NetworkKeys(bench);
    const auto answer = bench.Ask(kLocal, path.mmtype, path.request(station));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->mmtype, path.mmtype + 1);
    TBytes expected = path.unknownAnswer(station);
    expected.resize(std::max<size_t>(path.answerOctets, 37), 0x00);  // zero padding up to a 60-byte frame
    EXPECT_EQ(answer->payload, expected);
    EXPECT_EQ(NetworkKeys(bench), keysBefore);
}

// Three requests name a station; each answers a station that the asked
// adapter does not hear in the same way, whatever the reason it is not heard.
TEST(StationLookupTest, AStationTheAdapterDoesNotHearGetsTheSameAnswer) {
    struct Absence {
        const char* name;
        TMac station;
    };
    const Absence absences[] = {
        {"no adapter has the address", kNobody},
        {"an adapter without a link", kUnlinked},
        {"a linked adapter that is restarting", kRestarting},
    };
    for (const Path& path : kPaths) {
        for (const Absence& absence : absences) {
            SCOPED_TRACE(std::string(path.name) + ", " + absence.name);
            TSimBench bench(kScenario);
            ASSERT_TRUE(bench.Ask(kRestarting, 0xA020, {}));
            ExpectUnknownStation(bench, path, absence.station);
        }
    }
}

// The answer for absent stations only: a station heard in another network is
// served by all three requests, a QCA station by the one that only reads what
// the adapter knows of it.
TEST(StationLookupTest, AHeardStationIsServed) {
    for (const Path& path : kPaths) {
        SCOPED_TRACE(path.name);
        TSimBench bench(kScenario);
        const TBytes heard = path.heardAnswer(kNeighbour);
        EXPECT_EQ(bench.Confirmation(kLocal, path.mmtype, path.request(kNeighbour), heard.size()), heard);

        SCOPED_TRACE("QCA station");
        if (path.isQcaUnknown) {
            ExpectUnknownStation(bench, path, kQca);
        } else {
            const TBytes qcaHeard = path.heardAnswer(kQca);
            EXPECT_EQ(bench.Confirmation(kLocal, path.mmtype, path.request(kQca), qcaHeard.size()), qcaHeard);
        }
    }
}

}  // namespace
}  // namespace plcsim
