#pragma once

#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

// The request carries one byte, sent as the caller gave it.
inline constexpr TCommandMessage kApfwTr069EnablePlcMessage{"APFW_TR069_ENABLE_PLC", 0xA098, kEtherTypeVendorMme};

// One byte, 0 or 1.
int DecodeTr069EnablePlcConfirmation(TWireReader& in, tS_APFW_TR069_ENABLE_PLC_Result& result);
