#pragma once

#include <cstdint>

#include "interface_edge.h"
#include "n2/log.h"
#include "n2/wire_reader.h"
#include "plcmgmt/types.h"

// What the key, parameter and control commands share: the adapter's short
// answers. Their edge of the C interface, RunCommandBehindCInterface, is in
// interface_edge.h.

// The one-byte answer code of the set-key, authorize, set-parameter and
// restart confirmations: the payload must be acceptable as a one-byte answer
// (IsAcceptableOneByteAnswer) and the code must not exceed highestCode.
// Returns status 1 with code set, or 3 with code left alone.
int DecodeAnswerCode(TWireReader& in, uint8_t highestCode, uint32_t& code);

// The first byte of an answer of any length but 0, whatever its value.
// Returns status 1 with code set, or 3.
int DecodeFirstAnswerByte(TWireReader& in, uint8_t& code);
