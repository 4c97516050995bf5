#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plcsim {

using TMac = std::array<uint8_t, 6>;
using TBytes = std::vector<uint8_t>;

// Cursor over received bytes. Every frame the simulator reads comes from the
// host under test and is untrusted: a read past the end sets a sticky failed
// state and yields zeros, so a decoder reads its record straight through and
// tests Ok() once.
class TByteReader {
public:
    TByteReader(const uint8_t* data, size_t lengthOctets) : m_Data(data), m_Length(lengthOctets) {}
    explicit TByteReader(const TBytes& bytes) : TByteReader(bytes.data(), bytes.size()) {}

    uint8_t ReadU8();
    uint16_t ReadU16Le();
    uint16_t ReadU16Be();
    uint32_t ReadU32Le();
    uint32_t ReadU32Be();
    TMac ReadMac();
    // n bytes, or an empty vector (and the failed state) when fewer remain.
    TBytes ReadBytes(size_t n);
    // Everything that is left; the reader is at its end afterwards.
    TBytes ReadRest();
    void Skip(size_t n);

    size_t Remaining() const { return m_Failed ? 0 : m_Length - m_Position; }
    size_t Position() const { return m_Position; }
    bool Ok() const { return !m_Failed; }

private:
    bool Take(size_t n);

    const uint8_t* m_Data;
    size_t m_Length;
    size_t m_Position = 0;
    bool m_Failed = false;
};

}  // namespace plcsim
