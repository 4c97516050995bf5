#pragma once

#include <cstdio>

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

// The debug query with id 7: the adapter's packet-buffer statistics.
inline constexpr TCommandMessage kGetWindowPbbufferMessage{"GET_WINDOW_PBBUFFER", 0xA060, kEtherTypeVendorMme};

// 0x07, 0x00.
TOctetStream EncodeGetWindowPbbuffer();

// Cells and ratios (29 bytes up to the RX link count), the RX links of 6
// bytes, the TCP flags and the TX link count, the TX links of 10 bytes.
// Status 3, with nothing allocated, when the answer ends before its last
// link. Unless out is null, each value is written to it as soon as it is
// read, one a line, and a whole answer is closed by an empty line.
int DecodeGetWindowPbbufferConfirmation(TWireReader& in, tS_GET_WINDOW_PBBUFFER_Result& result, std::FILE* out);
