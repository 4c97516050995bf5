/*
 * Fetches the adapter's bridge information with an empty request. The decoder reads a bridging
 * flag and, only when it is 1, the bridge TEI and a counted list of station addresses. The
 * addresses are stored as linked records that the caller releases with Free_APCM_BRG_INFO_CNF.
 */
#include "n3/apcm_brg_info.h"

#include "n3/info_records.h"
#include "n3/n3.h"

namespace {

constexpr TCommandMessage kBridgeInfo{"APCM_BRG_INFO", 0xA03C, kEtherTypeVendorMme};

constexpr uint8_t kBridging = 1;
constexpr size_t kAddressOctets = 6;
constexpr unsigned char kPaddedMmv = 2;

}  // namespace

int32_t DecodeBridgeInfo(TWireReader& in, unsigned char mmv, tS_APCM_BRG_INFO_CNF& cnf) {
    // cnf is cleared first, so every failure returns it empty. The fields are built in decoded and
    // copied out only on success.
    cnf = {};
    tS_APCM_BRG_INFO_CNF decoded{};
    decoded.bridging = in.ReadU8();
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    // Any bridging value other than 1 ends decoding with just that byte set.
    if (decoded.bridging != kBridging) {
        cnf = decoded;
        return PLCMGMT_STATUS_DECODED;
    }
    decoded.bridge_tei = in.ReadU8();
    const uint8_t count = in.ReadU8();
    const size_t stationOctets = count * kAddressOctets;
    // For example, a count of 3 needs 18 bytes. Version 2 allows padding after the stations, so
    // more is accepted; other versions require exactly 18. count is 8-bit, so the product is at
    // most 1530.
    const bool fits = mmv == kPaddedMmv ? in.Remaining() >= stationOctets : in.Remaining() == stationOctets;
    if (!in.Ok() || !fits)
        return PLCMGMT_STATUS_UNEXPECTED;
    TLinkedRecords<tS_APCM_BRG_INFO_STATION> stations;
    for (unsigned i = 0; i < count; ++i) {
        tS_APCM_BRG_INFO_STATION& station = stations.Append();
        in.ReadBytes(station.mac, sizeof station.mac);
    }
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    decoded.num_stations = count;
    // The list moves into the result only after every read has succeeded.
    decoded.stations = stations.Release();
    cnf = decoded;
    return PLCMGMT_STATUS_DECODED;
}

extern "C" void Exec_APCM_BRG_INFO(tS_APCM_BRG_INFO_Result* result) {
    RunCommandFromCInterface(kBridgeInfo.name, result, [&] {
        ExecuteCommand(kBridgeInfo, TOctetStream(), result, [](TWireReader& in, tS_APCM_BRG_INFO_Result& decoded) {
            return DecodeBridgeInfo(in, MMV_used, decoded.cnf);
        });
    });
}

extern "C" void Free_APCM_BRG_INFO_CNF(tS_APCM_BRG_INFO_CNF* cnf) {
    // Setting num_stations to 0 below makes a repeated call return here.
    if (cnf == nullptr || cnf->num_stations == 0)
        return;
    FreeLinkedRecords(cnf->stations);
    cnf->num_stations = 0;
}
