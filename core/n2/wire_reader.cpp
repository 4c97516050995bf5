/*
 * A read cursor over a byte range it does not own. Each read first asks Take whether n bytes
 * remain, and only then copies and advances m_Position. A refused read sets m_Failed, which is
 * never cleared, so every later read returns zero without moving. Null data is given length 0, so
 * any nonempty read from it fails.
 */
#include "n2/wire_reader.h"

#include <cstring>

#include "n2/octet_stream.h"

TWireReader::TWireReader(const unsigned char* data, size_t lengthOctets)
    : m_Data(data), m_Length(data == nullptr ? 0 : lengthOctets) {}

TWireReader::TWireReader(const TOctetStream& stream) : TWireReader(stream.ptr(0), stream.size()) {}

bool TWireReader::Take(size_t n) {
    // Comparing n against the remainder, rather than adding it to m_Position, cannot overflow for
    // a huge n. The subtraction stays non-negative because m_Position only grows by amounts Take
    // approved. Take(0) succeeds unless the reader has already failed.
    if (m_Failed || n > m_Length - m_Position) {
        m_Failed = true;
        return false;
    }
    return true;
}

uint64_t TWireReader::ReadLittleEndian(size_t n) {
    if (!Take(n))
        return 0;
    uint64_t value = 0;
    // Bytes go in from the last to the first; for example, 0x34 0x12 gives 0x12, then 0x1234.
    for (size_t i = n; i > 0; --i)
        value = value << 8 | m_Data[m_Position + i - 1];
    m_Position += n;
    return value;
}

uint64_t TWireReader::ReadBigEndian(size_t n) {
    if (!Take(n))
        return 0;
    uint64_t value = 0;
    // Bytes go in from the first; for example, 0x12 0x34 gives 0x1234.
    for (size_t i = 0; i < n; ++i)
        value = value << 8 | m_Data[m_Position + i];
    m_Position += n;
    return value;
}

uint8_t TWireReader::ReadU8() {
    return static_cast<uint8_t>(ReadLittleEndian(1));
}

uint16_t TWireReader::ReadU16Le() {
    return static_cast<uint16_t>(ReadLittleEndian(2));
}

uint16_t TWireReader::ReadU16Be() {
    return static_cast<uint16_t>(ReadBigEndian(2));
}

uint32_t TWireReader::ReadU24Le() {
    return static_cast<uint32_t>(ReadLittleEndian(3));
}

uint32_t TWireReader::ReadU32Le() {
    return static_cast<uint32_t>(ReadLittleEndian(4));
}

uint32_t TWireReader::ReadU32Be() {
    return static_cast<uint32_t>(ReadBigEndian(4));
}

uint64_t TWireReader::ReadU64Le() {
    return ReadLittleEndian(8);
}

void TWireReader::ReadBytes(unsigned char* out, size_t n) {
    // A refused copy still zero-fills out, so the caller never sees stale bytes.
    if (!Take(n)) {
        if (n > 0)
            std::memset(out, 0, n);
        return;
    }
    if (n > 0)
        std::memcpy(out, m_Data + m_Position, n);
    m_Position += n;
}

std::array<uint8_t, 6> TWireReader::ReadMac() {
    std::array<uint8_t, 6> mac{};
    ReadBytes(mac.data(), mac.size());
    return mac;
}

void TWireReader::Skip(size_t n) {
    if (Take(n))
        m_Position += n;
}
