/*
 * Encodes the APCM_NW_STATS request as the caller's selector byte and network identifier. It
 * decodes the answer into a linked list of per-station PHY rates. Before appending any record, the
 * decoder requires count × 10 bytes after the count byte. Each station is read as a MAC address
 * followed by a transmit and then a receive rate word, both little-endian. Each word is split into
 * its 2-bit, 2-bit and 1-bit flag fields and its 11-bit rate. Free_APCM_NW_STATS_CNF returns the
 * list.
 */
#include "n3/apcm_nw_stats.h"

#include "n2/wire_writer.h"
#include "n3/info_records.h"
#include "n3/n3.h"

namespace {

constexpr TCommandMessage kNetworkStatistics{"APCM_NW_STATS", 0xA02C, kEtherTypeVendorMme};

// A station: its MAC address, then one rate word per direction.
constexpr size_t kStationOctets = 6 + 2 + 2;

// A rate word: the rate in Mbit/s in bits 0-10, flags above it.
struct TRateWord {
    uint32_t bits14_15;
    uint32_t bits12_13;
    uint8_t bit11;
    uint16_t rate;
};

TRateWord SplitRateWord(uint16_t word) {
    // For example, the word 0x4A58 gives bits14_15 = 1, bits12_13 = 0, bit11 = 1 and rate 0x258 =
    // 600.
    return {static_cast<uint32_t>(word >> 14 & 0x3), static_cast<uint32_t>(word >> 12 & 0x3),
            static_cast<uint8_t>(word >> 11 & 0x1), static_cast<uint16_t>(word & 0x07FF)};
}

void ReadStation(TWireReader& in, st_PHYRates& station) {
    in.ReadBytes(station.mac, sizeof station.mac);
    // The rate word is read little-endian before it is split, so the wire bytes 58 4A form 0x4A58.
    // The transmit word always comes before the receive word.
    const TRateWord tx = SplitRateWord(in.ReadU16Le());
    station.tx_bits14_15 = tx.bits14_15;
    station.tx_bits12_13 = tx.bits12_13;
    station.tx_bit11 = tx.bit11;
    station.tx_rate = tx.rate;
    const TRateWord rx = SplitRateWord(in.ReadU16Le());
    station.rx_bits14_15 = rx.bits14_15;
    station.rx_bits12_13 = rx.bits12_13;
    station.rx_bit11 = rx.bit11;
    station.rx_rate = rx.rate;
}

}  // namespace

TOctetStream EncodeNetworkStatisticsRequest(const tS_APCM_NW_STATS_REQ& req) {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU8(req.selector);
    out.PutBytes(req.nid, sizeof req.nid);
    return payload;
}

int32_t DecodeNetworkStatistics(TWireReader& in, tS_APCM_NW_STATS_CNF& cnf) {
    cnf = {};
    const uint8_t count = in.ReadU8();
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    // A count without its list is a trap for a caller that walks
    // num_stations entries: a short answer leaves both empty.
    if (in.Remaining() < count * kStationOctets)
        return PLCMGMT_STATUS_UNEXPECTED;
    TLinkedRecords<st_PHYRates> stations;
    for (unsigned i = 0; i < count; ++i)
        ReadStation(in, stations.Append());
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    // The count is set only together with the list, after every station has been read.
    cnf.num_stations = count;
    cnf.stations = stations.Release();
    return PLCMGMT_STATUS_DECODED;
}

extern "C" void Exec_APCM_NW_STATS(tS_APCM_NW_STATS_REQ req, tS_APCM_NW_STATS_Result* result) {
    RunCommandFromCInterface(kNetworkStatistics.name, result, [&] {
        ExecuteCommand(kNetworkStatistics, EncodeNetworkStatisticsRequest(req), result,
                       [](TWireReader& in, tS_APCM_NW_STATS_Result& decoded) {
                           return DecodeNetworkStatistics(in, decoded.cnf);
                       });
    });
}

extern "C" void Free_APCM_NW_STATS_CNF(tS_APCM_NW_STATS_CNF* cnf) {
    if (cnf == nullptr || cnf->num_stations == 0)
        return;
    FreeLinkedRecords(cnf->stations);
    cnf->num_stations = 0;
}
