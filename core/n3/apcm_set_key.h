#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/key_commands.h"

// Both ways of giving an adapter a network membership key travel in one
// message; a mode byte after the key tells them apart.
inline constexpr TCommandMessage kApcmSetKeyMessage{"APCM_SET_KEY", 0xA018, kEtherTypeVendorMme};

// nmk, 0x00, security_level: 18 bytes.
TOctetStream EncodeSetKeyUseDefaultNid(const tS_APCM_SET_KEY_USE_DEFAULT_NID_REQ& req);
// nmk, 0x01, nid: 24 bytes.
TOctetStream EncodeSetKeyUseNidAssoc(const tS_APCM_SET_KEY_USE_NID_ASSOC_REQ& req);

// A one-byte answer of 0 to 2.
int DecodeSetKeyConfirmation(TWireReader& in, tS_APCM_SET_KEY_Result& result);

// Sends a set-key request with payload and decodes the answer into result.
void Handle_Reply(const TOctetStream& payload, tS_APCM_SET_KEY_Result* result);
