/*
 * Declares the APL2C_AUTH vendor message and the encoder of its two-MAC-address payload.
 */
#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n3/n3.h"
#include "plcmgmt/key_commands.h"

inline constexpr TCommandMessage kApl2cAuthMessage{"APL2C_AUTH", 0xA000, kEtherTypeVendorMme};

// first_mac, second_mac: 12 bytes.
TOctetStream EncodeL2Authentication(const tS_APL2C_AUTH_REQ& req);
