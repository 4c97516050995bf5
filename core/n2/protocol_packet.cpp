#include "n2/protocol_packet.h"

#include <cstring>

#include "n2/log.h"

unsigned char MMV_used = 2;

namespace {

struct TRequestTiming {
    unsigned short mmtype;
    unsigned short timeoutMs;
    unsigned short attempts;
};

// Requests that make the adapter write flash or run a long job wait longer;
// firmware blocks are many and short-lived, so they retry often and quickly.
constexpr TRequestTiming kRequestTimings[] = {
    {0xA010, 8000, 2},   // APCM_AUTHORIZE
    {0xA018, 8000, 2},   // APCM_SET_KEY
    {0xA050, 300, 100},  // APFW_UPGRADE
    {0xA058, 10000, 2},  // APFW_SET_PARAM
    {0xA05C, 10000, 2},  // APFW_GET_PARAM
    {0xA078, 10000, 2},  // APFW_HDR_CFG_PARAM_GET
    {0xA07C, 10000, 2},  // APFW_HDR_CFG_PARAM_SET
    {0xA088, 100, 2},
    {0xA09C, 10, 1},     // COREDUMP
    {0xA0B8, 10000, 2},  // APFW_SET_MULTIPLE_PARAM
};
constexpr TRequestTiming kDefaultTiming = {0, 200, 5};

const TRequestTiming& TimingFor(unsigned short mmtype) {
    for (const TRequestTiming& row : kRequestTimings)
        if (row.mmtype == mmtype)
            return row;
    return kDefaultTiming;
}

}  // namespace

TProtocolPacket::TProtocolPacket() = default;

TProtocolPacket::TProtocolPacket(unsigned short mmtype, unsigned short mtype)
    : m_MMTYPEValid(1), m_MMTYPE(mmtype), m_MTYPE(mtype) {}

TProtocolPacket::TProtocolPacket(unsigned short mmtype, unsigned short mtype, const TOctetStream& body)
    : TOctetStream(body), m_MMTYPEValid(1), m_MMTYPE(mmtype), m_MTYPE(mtype) {}

TProtocolPacket::TProtocolPacket(const unsigned char* p, unsigned short len) {
    // Fewer than two bytes hold no Ethernet type: an empty vendor packet.
    if (p == nullptr || len < 2)
        return;
    if (p[0] == 0x88 && p[1] == 0xE1)
        m_MTYPE = kEtherTypeHomePlugAv;
    fillfromBuffer(p + 2, static_cast<unsigned short>(len - 2));
}

unsigned short TProtocolPacket::MMTYPE() const {
    PLCMGMT_ASSERT(m_MMTYPEValid);
    return m_MMTYPE;
}

void TProtocolPacket::MMTYPE(unsigned short mmtype) {
    m_MMTYPE = mmtype;
    m_MMTYPEValid = 1;
}

TTxPacket::TTxPacket(unsigned short mmtype, unsigned short mtype) : TProtocolPacket(mmtype, mtype) {
    SetTOandRetries(mmtype);
}

TTxPacket::TTxPacket(unsigned short mmtype, unsigned short mtype, const TOctetStream& body)
    : TProtocolPacket(mmtype, mtype, body) {
    SetTOandRetries(mmtype);
}

void TTxPacket::SetTOandRetries(unsigned short mmtype) {
    const TRequestTiming& timing = TimingFor(mmtype);
    m_TimeoutMs = timing.timeoutMs;
    m_Retries = timing.attempts;
}

TRxPacket::TRxPacket() = default;

TRxPacket::TRxPacket(const unsigned char* p, unsigned short len, const unsigned char* srcMac)
    : TProtocolPacket(p, len) {
    SetSrcMAC(srcMac);
}

TRxPacket& TRxPacket::operator=(const TRxPacket& other) {
    TProtocolPacket::operator=(other);
    m_Encrypted = other.m_Encrypted;
    return *this;
}

void TRxPacket::SetSrcMAC(const unsigned char* mac) {
    if (mac != nullptr)
        std::memcpy(m_SrcMAC, mac, MAC_SIZE);
}
