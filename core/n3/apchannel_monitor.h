#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

// Both forms of the monitor request travel in one message; the measurements
// follow as indications of kMmtypeChannelMonitorInd (0xA042).
inline constexpr TCommandMessage kApchannelMonitorMessage{"APCHANNEL_MONITOR", 0xA040, kEtherTypeVendorMme};

// Low byte of mode, monitor_byte, mac, low byte of option1, low byte of
// option2, option3 (little-endian): 12 bytes.
TOctetStream EncodeChannelMonitor(const tS_APCHANNEL_MONITOR_REQ& req);
// 0x00, monitor_byte, six zero bytes and 0x0F where the plain form has its
// address and option1, sniffer_word (little-endian), mac, sniffer_byte: 20
// bytes.
TOctetStream EncodeChannelMonitorSniffer(uint8_t monitorByte, uint32_t snifferWord, const tS_MAC_ADDRESS& mac,
                                         uint8_t snifferByte);

// The ten answer bytes: two bytes, an address, two bytes. Status 3 when
// fewer arrived.
int DecodeChannelMonitorConfirmation(TWireReader& in, tS_APCHANNEL_MONITOR_Result& result);

// Runs the monitor transaction with request as payload for both forms.
void handleResponse(const TOctetStream& request, tS_APCHANNEL_MONITOR_Result* result);
