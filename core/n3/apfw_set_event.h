#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

inline constexpr TCommandMessage kApfwSetEventMessage{"APFW_SET_EVENT", 0xA0A8, kEtherTypeVendorMme};

// Low byte of event, count, count bytes of bytes.
TOctetStream EncodeSetEvent(const tS_APFW_SET_EVENT_REQ& req);

// One byte, 0 or 1.
int DecodeSetEventConfirmation(TWireReader& in, tS_APFW_SET_EVENT_Result& result);
