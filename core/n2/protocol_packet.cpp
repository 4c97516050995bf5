/*
 * Builds packets from header values or from the bytes of a received frame, and gives each request
 * its time-out and attempt count from its row of the message table.
 */
#include "n2/protocol_packet.h"

#include <cstring>

#include "n2/log.h"

// Written into every request by PlcmgmtObject::ExecTransaction, whatever MMV the request carried.
unsigned char MMV_used = 2;

TProtocolPacket::TProtocolPacket() = default;

TProtocolPacket::TProtocolPacket(unsigned short mmtype, unsigned short mtype)
    : m_MMTYPEValid(1), m_MMTYPE(mmtype), m_MTYPE(mtype) {}

TProtocolPacket::TProtocolPacket(unsigned short mmtype, unsigned short mtype, const TOctetStream& body)
    : TOctetStream(body), m_MMTYPEValid(1), m_MMTYPE(mmtype), m_MTYPE(mtype) {}

TProtocolPacket::TProtocolPacket(const unsigned char* p, unsigned short len) {
    // Fewer than two bytes hold no Ethernet type: an empty vendor packet.
    if (p == nullptr || len < 2)
        return;
    // Only the bytes 0x88 0xE1 switch to the HomePlug AV type; any other Ethernet type leaves the
    // vendor default 0x8912 in m_MTYPE.
    if (p[0] == 0x88 && p[1] == 0xE1)
        m_MTYPE = kEtherTypeHomePlugAv;
    // len - 2 cannot wrap, because shorter input returned above.
    fillfromBuffer(p + 2, static_cast<unsigned short>(len - 2));
}

unsigned short TProtocolPacket::MMTYPE() const {
    // A packet built from received bytes has no MMTYPE until one is set, so reading it first
    // breaks the contract.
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
    const TRequestTiming timing = RequestTimingFor(mmtype);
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
    // A null mac leaves the address as it was, zeroed for a new packet.
    if (mac != nullptr)
        std::memcpy(m_SrcMAC, mac, MAC_SIZE);
}
