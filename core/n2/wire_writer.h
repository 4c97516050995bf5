#pragma once

#include <cstddef>
#include <cstdint>

#include "n2/export.h"

class TOctetStream;

// Appends the fields of a payload to a TOctetStream, the mirror of
// TWireReader: multi-byte fields little-endian unless the name says
// otherwise. A field that would take the stream past its limit is not
// written and puts the writer into a sticky failed state, so an encoder writes
// its record straight through and tests Ok() once: a request that does not
// fit is refused, never sent cut.
class PLCMGMT_API TWireWriter {
public:
    // Writes behind what out holds already; limitOctets caps the whole stream.
    explicit TWireWriter(TOctetStream& out, size_t limitOctets = kStreamLimitOctets);

    void PutU8(uint8_t value);
    void PutU16Le(uint16_t value);
    void PutU16Be(uint16_t value);
    void PutU32Le(uint32_t value);
    // The 6 bytes of an Ethernet address, in their order.
    void PutMac(const unsigned char* mac);
    void PutBytes(const unsigned char* bytes, size_t n);
    // n bytes of value (padding and reserved fields).
    void PutFill(uint8_t value, size_t n);

    bool Ok() const { return !m_Failed; }

    // The most a TOctetStream holds.
    static constexpr size_t kStreamLimitOctets = 0xFFFF;

private:
    bool MakeRoom(size_t n);
    void PutLittleEndian(uint64_t value, size_t n);

    TOctetStream& m_Out;
    size_t m_Limit;
    bool m_Failed = false;
};
