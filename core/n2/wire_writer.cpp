/*
 * Appends encoded fields to a TOctetStream. Before writing any byte, MakeRoom checks the field
 * against the limit, so a field is written whole or not at all. After the first refusal the writer
 * stays failed and appends nothing more.
 */
#include "n2/wire_writer.h"

#include "n2/octet_stream.h"

TWireWriter::TWireWriter(TOctetStream& out, size_t limitOctets)
    : m_Out(out), m_Limit(limitOctets < kStreamLimitOctets ? limitOctets : kStreamLimitOctets) {}

bool TWireWriter::MakeRoom(size_t n) {
    // The stream may already hold more than the limit when the writer is built; testing that first
    // keeps the subtraction from wrapping. With a limit of 10 and a size of 8, n = 3 is refused
    // because 3 > 2.
    if (m_Failed || m_Out.size() > m_Limit || n > m_Limit - m_Out.size()) {
        m_Failed = true;
        return false;
    }
    return true;
}

void TWireWriter::PutLittleEndian(uint64_t value, size_t n) {
    if (!MakeRoom(n))
        return;
    for (size_t i = 0; i < n; ++i)
        m_Out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void TWireWriter::PutU8(uint8_t value) {
    PutLittleEndian(value, 1);
}

void TWireWriter::PutU16Le(uint16_t value) {
    PutLittleEndian(value, 2);
}

void TWireWriter::PutU16Be(uint16_t value) {
    // Swapping the two bytes and writing them low first puts the high byte first: 0x1234 becomes
    // 0x3412, which is written as 0x12 0x34.
    PutLittleEndian(static_cast<uint16_t>(value << 8 | value >> 8), 2);
}

void TWireWriter::PutU32Le(uint32_t value) {
    PutLittleEndian(value, 4);
}

void TWireWriter::PutMac(const unsigned char* mac) {
    PutBytes(mac, 6);
}

void TWireWriter::PutBytes(const unsigned char* bytes, size_t n) {
    if (!MakeRoom(n))
        return;
    for (size_t i = 0; i < n; ++i)
        m_Out.push_back(bytes[i]);
}

void TWireWriter::PutFill(uint8_t value, size_t n) {
    if (!MakeRoom(n))
        return;
    for (size_t i = 0; i < n; ++i)
        m_Out.push_back(value);
}
