/*
 * Implements the bounds-checked cursor: every read first asks Take whether n bytes remain, and at
 * the first shortfall the reader fails for good, returning zeros or empty vectors and never moving
 * again. Multi-byte values are assembled byte by byte in the order each method's name gives.
 */
#include "byte_reader.h"

#include <cstring>

namespace plcsim {

bool TByteReader::Take(size_t n) {
    // Comparing n with the bytes left, rather than adding n to the position, cannot overflow; once
    // failed, even Take(0) fails.
    if (m_Failed || n > m_Length - m_Position) {
        m_Failed = true;
        return false;
    }
    return true;
}

uint8_t TByteReader::ReadU8() {
    if (!Take(1))
        return 0;
    return m_Data[m_Position++];
}

uint16_t TByteReader::ReadU16Le() {
    if (!Take(2))
        return 0;
    const uint16_t value = static_cast<uint16_t>(m_Data[m_Position] | (m_Data[m_Position + 1] << 8));
    m_Position += 2;
    return value;
}

uint16_t TByteReader::ReadU16Be() {
    if (!Take(2))
        return 0;
    const uint16_t value = static_cast<uint16_t>((m_Data[m_Position] << 8) | m_Data[m_Position + 1]);
    m_Position += 2;
    return value;
}

uint32_t TByteReader::ReadU32Le() {
    if (!Take(4))
        return 0;
    uint32_t value = 0;
    // Walks from the highest byte down, so bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | m_Data[m_Position + static_cast<size_t>(i)];
    m_Position += 4;
    return value;
}

uint32_t TByteReader::ReadU32Be() {
    if (!Take(4))
        return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | m_Data[m_Position + i];
    m_Position += 4;
    return value;
}

TMac TByteReader::ReadMac() {
    TMac mac{};
    if (!Take(mac.size()))
        return mac;
    std::memcpy(mac.data(), m_Data + m_Position, mac.size());
    m_Position += mac.size();
    return mac;
}

TBytes TByteReader::ReadBytes(size_t n) {
    if (!Take(n))
        return {};
    TBytes bytes(m_Data + m_Position, m_Data + m_Position + n);
    m_Position += n;
    return bytes;
}

TBytes TByteReader::ReadRest() {
    return ReadBytes(Remaining());
}

void TByteReader::Skip(size_t n) {
    if (Take(n))
        m_Position += n;
}

}  // namespace plcsim
