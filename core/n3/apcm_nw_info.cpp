/*
 * Builds the two-byte request for APCM_NW_INFO and decodes its answer into a linked list of
 * network records for a C caller. The decoder checks that the payload holds the full network and
 * address blocks before it appends any record. It then makes two passes: one reads each fixed-size
 * network record in order, and one walks the list again to give each record its address from the
 * trailing block. Free_APCM_NW_INFO_CNF returns that list and resets the count.
 */
#include "n3/apcm_nw_info.h"

#include "n2/wire_writer.h"
#include "n3/info_records.h"
#include "n3/n3.h"

namespace {

constexpr TCommandMessage kNetworkInfo{"APCM_NW_INFO", 0xA028, kEtherTypeVendorMme};

// The answer lists all networks first and their addresses after them.
constexpr size_t kNetworkOctets = 19;
constexpr size_t kAddressOctets = 6;

void ReadNetwork(TWireReader& in, tS_APCM_NW_INFO_NETWORK& network) {
    in.ReadBytes(network.nid, sizeof network.nid);
    network.snid = in.ReadU8();
    network.tei = in.ReadU8();
    network.station_role = in.ReadU8();
    in.ReadBytes(network.cco_mac, sizeof network.cco_mac);
    network.access = in.ReadU8();
    network.num_coord_networks = in.ReadU8();
    network.nw_byte18 = in.ReadU8();
}

}  // namespace

TOctetStream EncodeNetworkInfoRequest(uint8_t requestByte1, uint8_t requestByte2) {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU8(requestByte1);
    out.PutU8(requestByte2);
    return payload;
}

int32_t DecodeNetworkInfo(TWireReader& in, tS_APCM_NW_INFO_CNF& cnf) {
    cnf = {};
    const uint8_t count = in.ReadU8();
    // Each network costs 19 + 6 = 25 bytes in total, so a count of 2 needs 50 bytes after the
    // count byte. The count is a byte, so the product is at most 255 × 25 = 6375 and cannot
    // overflow.
    if (!in.Ok() || in.Remaining() < count * (kNetworkOctets + kAddressOctets))
        return PLCMGMT_STATUS_UNEXPECTED;
    TLinkedRecords<tS_APCM_NW_INFO_NETWORK> networks;
    for (unsigned i = 0; i < count; ++i)
        ReadNetwork(in, networks.Append());
    // The addresses come in the same order as the networks. Walking from Head pairs the n-th
    // address with the n-th record appended above.
    for (tS_APCM_NW_INFO_NETWORK* network = networks.Head(); network != nullptr; network = network->next)
        in.ReadBytes(network->nw_mac, sizeof network->nw_mac);
    // A single check covers both passes. On refusal cnf stays cleared, with a count of 0 and no
    // list.
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    cnf.num_networks = count;
    cnf.networks = networks.Release();
    return PLCMGMT_STATUS_DECODED;
}

extern "C" void Exec_APCM_NW_INFO(uint8_t requestByte1, uint8_t requestByte2, tS_APCM_NW_INFO_Result* result) {
    RunCommandFromCInterface(kNetworkInfo.name, result, [&] {
        ExecuteCommand(kNetworkInfo, EncodeNetworkInfoRequest(requestByte1, requestByte2), result,
                       [](TWireReader& in, tS_APCM_NW_INFO_Result& decoded) {
                           return DecodeNetworkInfo(in, decoded.cnf);
                       });
    });
}

extern "C" void Free_APCM_NW_INFO_CNF(tS_APCM_NW_INFO_CNF* cnf) {
    // A count of 0 is what the decoder leaves whenever it did not hand out a list, so there is
    // nothing to free.
    if (cnf == nullptr || cnf->num_networks == 0)
        return;
    FreeLinkedRecords(cnf->networks);
    cnf->num_networks = 0;
}
