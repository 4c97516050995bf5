/*
 * Wraps a byte vector for building and splitting frames. Readers decode 16-, 24-, 32- and 64-bit
 * values at a position in either byte order. Writers append or prepend values with the low byte
 * first, and pop_front and pop_back split off a leading or trailing part as a new stream. Every
 * push and fillfromBuffer first passes CheckRoomFor, keeping those paths within MAX_SIZE.
 * Out-of-range reads, writes and pops fail PLCMGMT_ASSERT and end the process.
 */
#include "n2/octet_stream.h"

#include "n2/log.h"

TOctetStream::TOctetStream(unsigned short n) : m_Bytes(n, 0) {}

TOctetStream::TOctetStream(const unsigned char* p, unsigned short n) {
    fillfromBuffer(p, n);
}

unsigned short TOctetStream::size() const {
    return static_cast<unsigned short>(m_Bytes.size());
}

unsigned char TOctetStream::operator[](unsigned short pos) const {
    PLCMGMT_ASSERT(pos < m_Bytes.size());
    return m_Bytes[pos];
}

// No bounds check is made here. The pointer stays valid only until the stream next grows or
// shrinks, since the vector may reallocate.
unsigned char* TOctetStream::ptr(unsigned short pos) {
    return m_Bytes.data() + pos;
}

const unsigned char* TOctetStream::ptr(unsigned short pos) const {
    return m_Bytes.data() + pos;
}

void TOctetStream::set(unsigned char value, unsigned short pos) {
    PLCMGMT_ASSERT(pos < m_Bytes.size());
    m_Bytes[pos] = value;
}

// A nonzero little makes the first byte the low one. The bytes 34 12 read as 0x1234 when little
// and as 0x3412 otherwise.
unsigned short TOctetStream::toTU16(unsigned short pos, unsigned char little) const {
    PLCMGMT_ASSERT(!m_Bytes.empty());
    PLCMGMT_ASSERT(pos + 2 <= static_cast<int>(m_Bytes.size()));
    const unsigned char first = m_Bytes[pos];
    const unsigned char second = m_Bytes[pos + 1];
    return little ? static_cast<unsigned short>(first | second << 8)
                  : static_cast<unsigned short>(first << 8 | second);
}

uint64_t TOctetStream::GetNBytes(unsigned short pos, unsigned char n, unsigned char little) const {
    PLCMGMT_ASSERT(!m_Bytes.empty());
    PLCMGMT_ASSERT(m_Bytes.size() >= n);
    PLCMGMT_ASSERT(pos + n <= static_cast<int>(m_Bytes.size()));
    PLCMGMT_ASSERT(n >= 1 && n <= 8);
    uint64_t value = 0;
    for (unsigned char i = 0; i < n; ++i) {
        // With bytes 01 02 03 at pos 0 and n = 3, little reads indices 2, 1, 0 and yields
        // 0x030201. Big-endian reads indices 0, 1, 2 and yields 0x010203.
        const unsigned short at = little ? pos + n - 1 - i : pos + i;
        value = value << 8 | m_Bytes[at];
    }
    return value;
}

unsigned int TOctetStream::toTU24(unsigned short pos, unsigned char little) const {
    return static_cast<unsigned int>(GetNBytes(pos, 3, little));
}

unsigned int TOctetStream::toTU32(unsigned short pos, unsigned char little) const {
    return static_cast<unsigned int>(GetNBytes(pos, 4, little));
}

uint64_t TOctetStream::toT64(unsigned short pos, unsigned char little) const {
    return GetNBytes(pos, 8, little);
}

void TOctetStream::CheckRoomFor(size_t extraOctets) const {
    PLCMGMT_ASSERT(m_Bytes.size() + extraOctets <= MAX_SIZE);
}

void TOctetStream::push_back(unsigned char value) {
    CheckRoomFor(1);
    m_Bytes.push_back(value);
}

// The low byte goes first: 0x1234 appends 34 then 12.
void TOctetStream::push_back(unsigned short value) {
    CheckRoomFor(2);
    m_Bytes.push_back(static_cast<unsigned char>(value));
    m_Bytes.push_back(static_cast<unsigned char>(value >> 8));
}

void TOctetStream::push_back(unsigned int value) {
    CheckRoomFor(4);
    for (int shift = 0; shift < 32; shift += 8)
        m_Bytes.push_back(static_cast<unsigned char>(value >> shift));
}

void TOctetStream::push_back(const TOctetStream& other) {
    CheckRoomFor(other.m_Bytes.size());
    m_Bytes.insert(m_Bytes.end(), other.m_Bytes.begin(), other.m_Bytes.end());
}

void TOctetStream::push_front(unsigned char value) {
    CheckRoomFor(1);
    m_Bytes.insert(m_Bytes.begin(), value);
}

// The value keeps the low-first order inside the prefix: 0x1234 puts 34 12 ahead of the existing
// bytes.
void TOctetStream::push_front(unsigned short value) {
    CheckRoomFor(2);
    const unsigned char lowFirst[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    m_Bytes.insert(m_Bytes.begin(), lowFirst, lowFirst + 2);
}

void TOctetStream::push_front(const TOctetStream& other) {
    CheckRoomFor(other.m_Bytes.size());
    m_Bytes.insert(m_Bytes.begin(), other.m_Bytes.begin(), other.m_Bytes.end());
}

// An n of 0 returns an empty stream and leaves this one unchanged. An n equal to size() moves
// every byte out and leaves this stream empty.
TOctetStream TOctetStream::pop_front(unsigned short n) {
    PLCMGMT_ASSERT(n <= m_Bytes.size());
    TOctetStream front(m_Bytes.data(), n);
    m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + n);
    return front;
}

TOctetStream TOctetStream::pop_back(unsigned short n) {
    PLCMGMT_ASSERT(n <= m_Bytes.size());
    TOctetStream back(m_Bytes.data() + m_Bytes.size() - n, n);
    m_Bytes.erase(m_Bytes.end() - n, m_Bytes.end());
    return back;
}

// Swapping with an empty vector releases the capacity as well, which clear() would keep.
void TOctetStream::reset() {
    std::vector<unsigned char>().swap(m_Bytes);
}

// The bytes are inserted at the front, so on a non-empty stream they land before its current
// contents. An n of 0 returns before p is touched.
void TOctetStream::fillfromBuffer(const unsigned char* p, unsigned short n) {
    if (n == 0)
        return;
    CheckRoomFor(n);
    m_Bytes.insert(m_Bytes.begin(), p, p + n);
}

void TOctetStream::debug(const char* label) const {
    PLCMGMT_TRACE("%s", label);
    PLCMGMT_TRACE("capacity: %zd  size: %zd", m_Bytes.capacity(), m_Bytes.size());
}
