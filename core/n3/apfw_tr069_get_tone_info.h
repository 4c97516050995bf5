#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

inline constexpr TCommandMessage kApfwTr069GetToneInfoMessage{"APFW_TR069_GET_TONE_INFO", 0xA090,
                                                              kEtherTypeVendorMme};

// The station's 6-byte address.
TOctetStream EncodeTr069GetToneInfo(const tS_MAC_ADDRESS& station);

// tone_count (2), then the 1155 bytes of tone data, whatever tone_count
// says; tone_count is capped at 1155. Status 3, with the record left alone,
// when fewer arrived.
int DecodeTr069GetToneInfoConfirmation(TWireReader& in, tS_APFW_TR069_GET_TONE_INFO_Result& result);
