/*
 * Serialises outgoing fields by appending to a vector the caller owns and must keep alive while
 * the writer is used; nothing is overwritten, so fields land in the order of the calls.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_reader.h"

namespace plcsim {

// Appends fields to a byte vector; byte order is in each method's name.
class TByteWriter {
public:
    explicit TByteWriter(TBytes& out) : m_Out(out) {}

    void PutU8(uint8_t value) { m_Out.push_back(value); }
    // 0x1234 is written as 34 12; PutU16Be writes 12 34.
    void PutU16Le(uint16_t value) {
        PutU8(static_cast<uint8_t>(value));
        PutU8(static_cast<uint8_t>(value >> 8));
    }
    void PutU16Be(uint16_t value) {
        PutU8(static_cast<uint8_t>(value >> 8));
        PutU8(static_cast<uint8_t>(value));
    }
    void PutU32Le(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            PutU8(static_cast<uint8_t>(value >> shift));
    }
    // The low `octets` bytes of value, least significant first.
    void PutUintLe(uint64_t value, size_t octets) {
        // Octets above the value's highest byte come out as zeros, and higher bytes are dropped:
        // PutUintLe(0x0A0B0C, 2) writes 0C 0B.
        for (size_t i = 0; i < octets; ++i)
            PutU8(static_cast<uint8_t>(value >> (8 * i)));
    }
    void PutU64Le(uint64_t value) { PutUintLe(value, 8); }
    void PutMac(const TMac& mac) { m_Out.insert(m_Out.end(), mac.begin(), mac.end()); }
    void PutBytes(const TBytes& bytes) { m_Out.insert(m_Out.end(), bytes.begin(), bytes.end()); }
    void PutBytes(const uint8_t* data, size_t n) { m_Out.insert(m_Out.end(), data, data + n); }
    void PutFill(uint8_t value, size_t n) { m_Out.insert(m_Out.end(), n, value); }

private:
    TBytes& m_Out;
};

}  // namespace plcsim
