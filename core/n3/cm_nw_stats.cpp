#include "n3/cm_nw_stats.h"

#include "n3/info_records.h"
#include "n3/n3.h"

namespace {

// A standard HomePlug AV message: it travels under the HomePlug AV Ethernet
// type. The stack still puts the message identifier and the vendor OUI in
// front of its payload, as it does for every request.
constexpr TCommandMessage kAverageRates{"CM_NW_STATS", 0x6048, kEtherTypeHomePlugAv};

constexpr size_t kStationOctets = 6 + 1 + 1;

}  // namespace

int32_t DecodeAverageRates(TWireReader& in, tS_CM_NW_STATS_CNF& cnf) {
    cnf = {};
    const uint8_t count = in.ReadU8();
    if (!in.Ok() || in.Remaining() < count * kStationOctets)
        return PLCMGMT_STATUS_UNEXPECTED;
    auto stations = AllocateRecords<tS_CM_NW_STATS_STATION>(count);
    for (unsigned i = 0; i < count; ++i) {
        in.ReadBytes(stations[i].mac, sizeof stations[i].mac);
        stations[i].avg_phy_rate_tx = in.ReadU8();
        stations[i].avg_phy_rate_rx = in.ReadU8();
    }
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    cnf.num_stations = count;
    cnf.stations = stations.release();
    return PLCMGMT_STATUS_DECODED;
}

extern "C" void Exec_CM_NW_STATS(tS_CM_NW_STATS_Result* result) {
    RunCommandFromCInterface(kAverageRates.name, result, [&] {
        result->cnf.stations = nullptr;
        ExecuteCommand(kAverageRates, TOctetStream(), result, [](TWireReader& in, tS_CM_NW_STATS_Result& decoded) {
            return DecodeAverageRates(in, decoded.cnf);
        });
    });
}

extern "C" void Free_CM_NW_STATS_CNF(tS_CM_NW_STATS_CNF* cnf) {
    if (cnf == nullptr)
        return;
    std::free(cnf->stations);
    cnf->stations = nullptr;
}
