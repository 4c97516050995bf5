/*
 * Decodes the HomePlug AV discover list: a station count and that many 12-byte station records,
 * then a network count and that many 13-byte network records. Each table is bounds-checked before
 * it is allocated. The arrays reach cnf only after every read has succeeded, so a failed decode
 * leaves cnf zeroed with no arrays set. Exec_CC_DISCOVER_LIST sends an empty request, and
 * Free_CC_DISCOVER_LIST_CNF releases both arrays.
 */
#include "n3/cc_discover_list.h"

#include "n3/info_records.h"
#include "n3/n3.h"

namespace {

// A standard HomePlug AV message: it travels under the HomePlug AV Ethernet
// type. The stack still puts the message identifier and the vendor OUI in
// front of its payload, as it does for every request.
constexpr TCommandMessage kDiscoverList{"CC_DISCOVER_LIST", 0x0014, kEtherTypeHomePlugAv};

// The MAC address (6 bytes) plus the six one-byte fields ReadStation takes.
constexpr size_t kStationOctets = 12;
// The network id plus four single bytes and the 2-byte beacon offset.
constexpr size_t kNetworkOctets = 13;

void ReadStation(TWireReader& in, tS_CC_DISCOVER_LIST_STATION& station) {
    in.ReadBytes(station.mac, sizeof station.mac);
    station.tei = in.ReadU8();
    station.same_network = in.ReadU8();
    station.snid = in.ReadU8();
    station.cco_caps = in.ReadU8();
    station.signal_level = in.ReadU8();
    station.avg_ble = in.ReadU8();
}

void ReadNetwork(TWireReader& in, tS_CC_DISCOVER_LIST_NETWORK& network) {
    in.ReadBytes(network.nid, sizeof network.nid);
    network.snid = in.ReadU8();
    network.hybrid_mode = in.ReadU8();
    network.beacon_slots = in.ReadU8();
    network.cco_status = in.ReadU8();
    network.beacon_offset = in.ReadU16Le();
}

}  // namespace

int32_t DecodeDiscoverList(TWireReader& in, tS_CC_DISCOVER_LIST_CNF& cnf) {
    cnf = {};
    const uint8_t stationCount = in.ReadU8();
    // For example, 3 stations need 36 bytes after the count; when fewer remain, the answer is
    // refused before any allocation.
    if (!in.Ok() || in.Remaining() < stationCount * kStationOctets)
        return PLCMGMT_STATUS_UNEXPECTED;
    auto stations = AllocateRecords<tS_CC_DISCOVER_LIST_STATION>(stationCount);
    for (unsigned i = 0; i < stationCount; ++i)
        ReadStation(in, stations[i]);

    // The network count follows the last station record directly.
    const uint8_t networkCount = in.ReadU8();
    if (!in.Ok() || in.Remaining() < networkCount * kNetworkOctets)
        return PLCMGMT_STATUS_UNEXPECTED;
    auto networks = AllocateRecords<tS_CC_DISCOVER_LIST_NETWORK>(networkCount);
    for (unsigned i = 0; i < networkCount; ++i)
        ReadNetwork(in, networks[i]);

    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    cnf.num_stations = stationCount;
    cnf.stations = stations.release();
    cnf.num_networks = networkCount;
    cnf.networks = networks.release();
    return PLCMGMT_STATUS_DECODED;
}

extern "C" void Exec_CC_DISCOVER_LIST(tS_CC_DISCOVER_LIST_Result* result) {
    RunCommandFromCInterface(kDiscoverList.name, result, [&] {
        // Null pointers before the command keep Free_CC_DISCOVER_LIST_CNF harmless when no answer
        // is decoded, since std::free does nothing with null.
        result->cnf.stations = nullptr;
        result->cnf.networks = nullptr;
        ExecuteCommand(kDiscoverList, TOctetStream(), result, [](TWireReader& in, tS_CC_DISCOVER_LIST_Result& decoded) {
            return DecodeDiscoverList(in, decoded.cnf);
        });
    });
}

extern "C" void Free_CC_DISCOVER_LIST_CNF(tS_CC_DISCOVER_LIST_CNF* cnf) {
    if (cnf == nullptr)
        return;
    // Only the pointers are cleared and the counts are kept, so a second call frees nothing.
    std::free(cnf->stations);
    cnf->stations = nullptr;
    std::free(cnf->networks);
    cnf->networks = nullptr;
}
