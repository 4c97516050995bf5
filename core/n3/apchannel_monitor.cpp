/*
 * Builds the two forms of the channel monitor request, decodes its ten-byte confirmation and
 * offers the C entry points. Both Exec functions encode a payload and hand it to handleResponse,
 * which runs kApchannelMonitorMessage through ExecuteCommand with
 * DecodeChannelMonitorConfirmation. The subscribe functions register callbacks, the plain ones for
 * kMmtypeChannelMonitorInd.
 */
#include "n3/apchannel_monitor.h"

#include "interface_edge.h"
#include "n2/plcmgmt_object.h"
#include "n2/wire_writer.h"

namespace {

// The sniffer form is told from the plain one by a zero mode, a zero
// address and this byte in place of option1.
constexpr uint8_t kSnifferMarker = 0x0F;
constexpr size_t kMacOctets = 6;

}  // namespace

// 1 + 1 + 6 + 1 + 1 + 2 = 12 bytes, far below the writer's limit, so Ok() is not tested.
TOctetStream EncodeChannelMonitor(const tS_APCHANNEL_MONITOR_REQ& req) {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU8(req.mode);
    out.PutU8(req.monitor_byte);
    out.PutMac(req.mac);
    out.PutU8(req.option1);
    out.PutU8(req.option2);
    out.PutU16Le(req.option3);
    return payload;
}

// The layout is 1 + 1 + 6 + 1 + 4 + 6 + 1 = 20 bytes. The marker falls at offset 8, where the
// plain form carries option1.
TOctetStream EncodeChannelMonitorSniffer(uint8_t monitorByte, uint32_t snifferWord, const tS_MAC_ADDRESS& mac,
                                         uint8_t snifferByte) {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU8(0x00);
    out.PutU8(monitorByte);
    out.PutFill(0x00, kMacOctets);
    out.PutU8(kSnifferMarker);
    out.PutU32Le(snifferWord);
    out.PutMac(mac.octets);
    out.PutU8(snifferByte);
    return payload;
}

// All ten bytes are read before Ok() is tested, and result is written only after that test. A
// short answer therefore leaves result untouched. Bytes beyond the tenth are ignored.
int DecodeChannelMonitorConfirmation(TWireReader& in, tS_APCHANNEL_MONITOR_Result& result) {
    const uint8_t byte0 = in.ReadU8();
    const uint8_t byte1 = in.ReadU8();
    const std::array<uint8_t, 6> mac = in.ReadMac();
    const uint8_t byte8 = in.ReadU8();
    const uint8_t byte9 = in.ReadU8();
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    result.answer_byte0 = byte0;
    result.answer_byte1 = byte1;
    for (size_t i = 0; i < kMacOctets; ++i)
        result.mac[i] = mac[i];
    result.answer_byte8 = byte8;
    result.answer_byte9 = byte9;
    return PLCMGMT_STATUS_DECODED;
}

void handleResponse(const TOctetStream& request, tS_APCHANNEL_MONITOR_Result* result) {
    ExecuteCommand(kApchannelMonitorMessage, request, result, DecodeChannelMonitorConfirmation);
}

void Exec_APCHANNEL_MONITOR(tS_APCHANNEL_MONITOR_REQ req, tS_APCHANNEL_MONITOR_Result* result) {
    // The lambda captures req and result by reference; both live until this call returns.
    RunCommandBehindCInterface("Exec_APCHANNEL_MONITOR", result,
                               [&] { handleResponse(EncodeChannelMonitor(req), result); });
}

void Exec_APCHANNEL_MONITOR_SNIFFER(uint8_t monitor_byte, uint32_t sniffer_word, tS_MAC_ADDRESS mac,
                                    uint8_t sniffer_byte, tS_APCHANNEL_MONITOR_Result* result) {
    RunCommandBehindCInterface("Exec_APCHANNEL_MONITOR_SNIFFER", result, [&] {
        handleResponse(EncodeChannelMonitorSniffer(monitor_byte, sniffer_word, mac, sniffer_byte), result);
    });
}

void Suscribe_APCHANNEL_MONITOR_IND(void (*callback)(unsigned char* data, unsigned short len)) {
    CallFromCInterface("Suscribe_APCHANNEL_MONITOR_IND", [&] { Subscribe(callback, kMmtypeChannelMonitorInd); });
}

void Unsubscribe_APCHANNEL_MONITOR_IND(void (*callback)(unsigned char* data, unsigned short len)) {
    CallFromCInterface("Unsubscribe_APCHANNEL_MONITOR_IND", [&] { Unsubscribe(callback); });
}

// The rich callback also receives the sender's address. It is registered without a message type.
void Suscribe_Rich_APCHANNEL_MONITOR_IND(void (*callback)(unsigned char* data, unsigned short len,
                                                          unsigned char* src_mac)) {
    CallFromCInterface("Suscribe_Rich_APCHANNEL_MONITOR_IND", [&] { SubscribeRich(callback); });
}

void Unsubscribe_Rich_APCHANNEL_MONITOR_IND(void (*callback)(unsigned char* data, unsigned short len,
                                                            unsigned char* src_mac)) {
    CallFromCInterface("Unsubscribe_Rich_APCHANNEL_MONITOR_IND", [&] { UnsubscribeRich(callback); });
}
