#pragma once

#include <cstdint>

#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/upgrade.h"

// One file's way to the adapter: the start request, the numbered blocks,
// and the mapping of each answer to the caller's error info.

inline constexpr TCommandMessage kApfwUpgradeMessage{"APFW_UPGRADE", 0xA050, kEtherTypeVendorMme};

// The adapter's code for an accepted request.
inline constexpr uint32_t kUpgradeAccepted = 3;
// The code reported whenever the adapter's answer carries a message, or is
// malformed.
inline constexpr uint32_t kUpgradeMessageCode = 5;
inline constexpr int kHighestUpgradeType = PLCMGMT_UPGRADE_NULLBINIMAGE;

// The name the start request sends for kind (0 to 13).
const char* UpgradeTypeName(int kind);

// Request payload; the fields are big-endian, unlike most payloads.
TOctetStream EncodeUpgradeRequest(const tS_APFW_UPGRADE_REQ& req);
// Fills result.cnf from the upgrade confirmation's payload; status 1 always
// (a malformed answer becomes code 5 with a fixed message).
int DecodeUpgradeConfirmation(TWireReader& in, tS_APFW_UPGRADE_Result& result);

// Sets code and text (cut to fit).
void SetUpgradeError(tS_UpgradeErrorInfo* error, int32_t code, const char* text);

// Runs one request; true when the adapter accepted it, otherwise false with
// the error info set. blockNumber is traced only.
bool Handle_response(const tS_APFW_UPGRADE_REQ& req, tS_UpgradeErrorInfo* error, uint16_t blockNumber);
// The start request naming the kind of the file that follows.
bool FwUpgradeStart(const char* kindName, tS_UpgradeErrorInfo* error);
// One block of length bytes (at most 512).
bool FwSendBlockOfData(const uint8_t* block, uint16_t blockNumber, uint16_t length, tS_UpgradeErrorInfo* error);
