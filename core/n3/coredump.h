#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

// The request is sent once with a short time-out and its answer, if any, is
// not examined: the dump itself arrives as indications of
// kMmtypeCoredumpInd (0xA09E), whether or not a confirmation came first.
inline constexpr TCommandMessage kCoredumpMessage{"COREDUMP", 0xA09C, kEtherTypeVendorMme};

// One byte, 0x00.
TOctetStream EncodeCoredump();
