#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "n2/export.h"

class TOctetStream;

// Bounds-checked cursor over bytes that came from the wire or from a file.
// A read past the end puts the reader into a sticky failed state and returns
// zero (or leaves the destination zeroed); nothing throws or asserts. Decode a
// record straight through and test Ok() once at the end.
class PLCMGMT_API TWireReader {
public:
    TWireReader(const unsigned char* data, size_t lengthOctets);
    explicit TWireReader(const TOctetStream& stream);

    uint8_t ReadU8();
    uint16_t ReadU16Le();
    uint16_t ReadU16Be();
    uint32_t ReadU24Le();
    uint32_t ReadU32Le();
    uint32_t ReadU32Be();
    uint64_t ReadU64Le();
    // Copies n bytes into out; on a short read out is zero-filled.
    void ReadBytes(unsigned char* out, size_t n);
    std::array<uint8_t, 6> ReadMac();
    void Skip(size_t n);

    size_t Remaining() const { return m_Failed ? 0 : m_Length - m_Position; }
    size_t Position() const { return m_Position; }
    bool Ok() const { return !m_Failed; }
    // Start of the unread bytes (valid for Remaining() bytes).
    const unsigned char* Current() const { return m_Data + m_Position; }

private:
    bool Take(size_t n);
    uint64_t ReadLittleEndian(size_t n);
    uint64_t ReadBigEndian(size_t n);

    const unsigned char* m_Data;
    size_t m_Length;
    size_t m_Position = 0;
    bool m_Failed = false;
};
