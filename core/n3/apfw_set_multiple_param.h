#pragma once

#include <optional>

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n3/n3.h"
#include "plcmgmt/param_commands.h"

inline constexpr TCommandMessage kApfwSetMultipleParamMessage{"APFW_SET_MULTIPLE_PARAM", 0xA0B8,
                                                              kEtherTypeVendorMme};

// The number of nodes (2), then per node param_id (2), low byte of width
// (1), count (2) and its values: 1, 2, 4 or 4 bytes each for widths 1 to 4,
// none for other widths. At most num_params nodes are taken, fewer when the
// list ends first; the number sent is the number taken, so the adapter never
// looks for a node that is not there. Nothing when the payload would exceed
// kMaxSetParamPayloadOctets. A node with values but a null values pointer is
// a contract violation.
std::optional<TOctetStream> EncodeSetMultipleParam(const tS_APFW_SET_MULTIPLE_PARAM_REQ& req);

// Sends a multiple-parameter write with payload and decodes the answer (as
// for a single write).
void Exec_APFW_SET_MULTIPARAM(const TOctetStream& payload, tS_APFW_SET_PARAM_Result* result);
