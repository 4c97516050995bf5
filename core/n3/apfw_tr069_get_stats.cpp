/*
 * Requests the adapter's traffic counters with an empty payload and decodes twenty little-endian
 * counters: fifteen of 8 bytes and five of 4. The counters are decoded into a copy that is stored
 * back only when every read succeeded, so a short answer leaves the caller's record untouched.
 */
#include "n3/apfw_tr069_get_stats.h"

#include "interface_edge.h"

int DecodeTr069GetStatsConfirmation(TWireReader& in, tS_APFW_TR069_GET_STATS_Result& result) {
    // Copying the whole record lets the fields not read here keep their values when the copy is
    // stored back.
    tS_APFW_TR069_GET_STATS_Result counters = result;
    counters.bytes_sent = in.ReadU64Le();
    counters.bytes_received = in.ReadU64Le();
    counters.packets_sent = in.ReadU64Le();
    counters.packets_received = in.ReadU64Le();
    counters.errors_sent = in.ReadU32Le();
    counters.errors_received = in.ReadU32Le();
    counters.unicast_packets_sent = in.ReadU64Le();
    counters.unicast_packets_received = in.ReadU64Le();
    counters.discard_packets_sent = in.ReadU32Le();
    counters.discard_packets_received = in.ReadU32Le();
    counters.multicast_packets_sent = in.ReadU64Le();
    counters.multicast_packets_received = in.ReadU64Le();
    counters.broadcast_packets_sent = in.ReadU64Le();
    counters.broadcast_packets_received = in.ReadU64Le();
    counters.unknown_proto_packets_received = in.ReadU32Le();
    counters.mpdu_tx_ack = in.ReadU64Le();
    counters.mpdu_tx_col = in.ReadU64Le();
    counters.mpdu_tx_failed = in.ReadU64Le();
    counters.mpdu_rx_ack = in.ReadU64Le();
    counters.mpdu_rx_failed = in.ReadU64Le();
    // A single check after the last read decides whether all 140 bytes were present.
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    result = counters;
    return PLCMGMT_STATUS_DECODED;
}

void Exec_APFW_TR069_GET_STATS(tS_APFW_TR069_GET_STATS_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_TR069_GET_STATS", result, [&] {
        ExecuteCommand(kApfwTr069GetStatsMessage, TOctetStream(), result, DecodeTr069GetStatsConfirmation);
    });
}
