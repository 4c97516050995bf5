#pragma once

#include <cstdint>

#include "plcmgmt/upgrade.h"

// One file's way to the adapter: the start request, the numbered blocks,
// and the mapping of each answer to the caller's error info. Each request is
// one Exec_APFW_UPGRADE (n3/apfw_upgrade.h).

inline constexpr int kHighestUpgradeType = PLCMGMT_UPGRADE_NULLBINIMAGE;

// The name the start request sends for kind (0 to 13).
const char* UpgradeTypeName(int kind);

// Sets code and text (cut to fit).
void SetUpgradeError(tS_UpgradeErrorInfo* error, int32_t code, const char* text);

// Runs one request; true when the adapter accepted it, otherwise false with
// the error info set. blockNumber is traced only.
bool Handle_response(const tS_APFW_UPGRADE_REQ& req, tS_UpgradeErrorInfo* error, uint16_t blockNumber);
// The start request naming the kind of the file that follows.
bool FwUpgradeStart(const char* kindName, tS_UpgradeErrorInfo* error);
// One block of length bytes (at most 512).
bool FwSendBlockOfData(const uint8_t* block, uint16_t blockNumber, uint16_t length, tS_UpgradeErrorInfo* error);
