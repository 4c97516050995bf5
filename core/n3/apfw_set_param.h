#pragma once

#include <cstddef>
#include <optional>

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n2/wire_writer.h"
#include "n3/n3.h"
#include "plcmgmt/param_commands.h"

inline constexpr TCommandMessage kApfwSetParamMessage{"APFW_SET_PARAM", 0xA058, kEtherTypeVendorMme};

// The largest payload a write may have: the layers below add the message
// identifier, length, CRC, padding and initialisation vector to it, and a
// message never exceeds 65,535 bytes.
inline constexpr size_t kMaxSetParamPayloadOctets = TOctetStream::MAX_SIZE - 128;

// param_id (2), low byte of width (1), count (2): the head of a single
// write and of each node of a multiple write.
inline constexpr size_t kSetParamHeaderOctets = 5;
void PutSetParamHeader(TWireWriter& out, const tS_APFW_SET_COMMON_PARAM_REQ& common);
TOctetStream InitPayload(const tS_APFW_SET_COMMON_PARAM_REQ& common);

// A value of a write, as many bytes as its C type has.
inline void PutSetParamValue(TWireWriter& out, uint8_t value) {
    out.PutU8(value);
}
inline void PutSetParamValue(TWireWriter& out, uint16_t value) {
    out.PutU16Le(value);
}
inline void PutSetParamValue(TWireWriter& out, uint32_t value) {
    out.PutU32Le(value);
}

// The header, then every value as 1, 2, 4 or 4 bytes (the C type's size, so
// 24-bit values travel as 4 bytes like 32-bit ones). Nothing when the
// payload would exceed kMaxSetParamPayloadOctets. A count of 0 or null
// values is a contract violation.
std::optional<TOctetStream> EncodeSetParam(const tS_APFW_SET_U8_PARAM_REQ& req);
std::optional<TOctetStream> EncodeSetParam(const tS_APFW_SET_U16_PARAM_REQ& req);
std::optional<TOctetStream> EncodeSetParam(const tS_APFW_SET_U24_PARAM_REQ& req);
std::optional<TOctetStream> EncodeSetParam(const tS_APFW_SET_U32_PARAM_REQ& req);

// The answer to single and multiple writes: one byte, 0 (stored) or 1.
int DecodeSetParamConfirmation(TWireReader& in, tS_APFW_SET_PARAM_Result& result);

// Sends a single-parameter write with payload and decodes the answer.
void Exec_APFW_SET_PARAM(const TOctetStream& payload, tS_APFW_SET_PARAM_Result* result);
