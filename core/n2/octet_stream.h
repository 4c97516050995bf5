#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "n2/export.h"

// The bytes of a management message. Sizes and positions are 16-bit: a
// stream never holds more than 65,535 bytes. Index and length checks are
// contract assertions for the library's own code; bytes from the wire are
// read with TWireReader instead.
class PLCMGMT_API TOctetStream {
public:
    static const unsigned int MAX_SIZE = 0xFFFF;

    TOctetStream() = default;
    explicit TOctetStream(unsigned short n);
    TOctetStream(const unsigned char* p, unsigned short n);
    TOctetStream(const TOctetStream& other) = default;
    TOctetStream& operator=(const TOctetStream& other) = default;
    ~TOctetStream() = default;

    unsigned short size() const;
    unsigned char operator[](unsigned short pos) const;
    // Unchecked: hands the bytes to CRC, cipher and send routines.
    unsigned char* ptr(unsigned short pos);
    const unsigned char* ptr(unsigned short pos) const;
    void set(unsigned char value, unsigned short pos);

    // little != 0 reads little-endian (the byte at pos is least significant).
    unsigned short toTU16(unsigned short pos, unsigned char little) const;
    unsigned int toTU24(unsigned short pos, unsigned char little) const;
    unsigned int toTU32(unsigned short pos, unsigned char little) const;
    uint64_t toT64(unsigned short pos, unsigned char little) const;
    // The value of n bytes (1 to 8) at pos.
    uint64_t GetNBytes(unsigned short pos, unsigned char n, unsigned char little) const;

    // Multi-byte values are appended and prepended low byte first.
    void push_back(unsigned char value);
    void push_back(unsigned short value);
    void push_back(unsigned int value);
    void push_back(const TOctetStream& other);
    void push_front(unsigned char value);
    void push_front(unsigned short value);
    void push_front(const TOctetStream& other);

    // Remove n bytes from one end and return them.
    TOctetStream pop_front(unsigned short n);
    TOctetStream pop_back(unsigned short n);

    void reset();
    // Inserts n bytes from p at the start of the stream, in their order.
    void fillfromBuffer(const unsigned char* p, unsigned short n);
    void debug(const char* label) const;

private:
    void CheckRoomFor(size_t extraOctets) const;

    std::vector<unsigned char> m_Bytes;
};
