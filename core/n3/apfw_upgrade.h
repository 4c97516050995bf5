#pragma once

#include <cstdint>

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/upgrade.h"

// One transaction of a file's way to the adapter: a start request or one
// numbered block. The flow of a whole file is in upgrade/upgrade_transfer.h.
inline constexpr TCommandMessage kApfwUpgradeMessage{"APFW_UPGRADE", 0xA050, kEtherTypeVendorMme};

// The adapter's code for an accepted request.
inline constexpr uint32_t kUpgradeAccepted = 3;
// The code reported whenever the adapter's answer carries a message, or is
// malformed.
inline constexpr uint32_t kUpgradeMessageCode = 5;

// Request payload; the fields are big-endian, unlike most payloads.
TOctetStream EncodeUpgradeRequest(const tS_APFW_UPGRADE_REQ& req);
// Fills result.cnf from the upgrade confirmation's payload; status 1 always
// (a malformed answer becomes code 5 with a fixed message).
int DecodeUpgradeConfirmation(TWireReader& in, tS_APFW_UPGRADE_Result& result);
