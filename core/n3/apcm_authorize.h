#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/key_commands.h"

// The three ways of admitting a station travel in one message: the station's
// key and address, a mode byte, then the mode's own fields.
inline constexpr TCommandMessage kApcmAuthorizeMessage{"APCM_AUTHORIZE", 0xA010, kEtherTypeVendorMme};

// dak, mac: the 22 bytes every variant begins with.
TOctetStream SetCommonPayload(const tS_APCM_AUTHORIZE_BASE_REQ& base);

// dak, mac, 0x00, option: 24 bytes.
TOctetStream EncodeAuthorizeUsingCurrentAuthInfo(const tS_APCM_AUTHORIZE_BASE_REQ& base, uint8_t option);
// dak, mac, 0x01, nmk, nid: 46 bytes.
TOctetStream EncodeAuthorizeUserProvidedAuthInfo(const tS_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO_REQ& req);
// dak, mac, 0x02, nmk, option: 40 bytes.
TOctetStream EncodeAuthorizeUserProvidedNmk(const tS_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ_REQ& req, uint8_t option);

// A one-byte answer of 0 to 5.
int DecodeAuthorizeConfirmation(TWireReader& in, tS_APCM_AUTHORIZE_Result& result);

// Sends an authorize request with payload and decodes the answer into result.
void Handle_Reply(const TOctetStream& payload, tS_APCM_AUTHORIZE_Result* result);
