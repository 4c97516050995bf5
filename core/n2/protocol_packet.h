#pragma once

#include <cstdint>

#include "n2/export.h"
#include "n2/message_types.h"
#include "n2/octet_stream.h"

// Ethernet types a management message travels under.
inline constexpr unsigned short kEtherTypeVendorMme = 0x8912;
inline constexpr unsigned short kEtherTypeHomePlugAv = 0x88E1;

#include "plcmgmt/types.h"  // MMV_used

// A message body plus the header values that travel beside it.
class PLCMGMT_API TProtocolPacket : public TOctetStream {
public:
    TProtocolPacket();
    TProtocolPacket(unsigned short mmtype, unsigned short mtype);
    TProtocolPacket(unsigned short mmtype, unsigned short mtype, const TOctetStream& body);
    // p points at the Ethernet type of a received frame; len counts from
    // there. The body is what follows the Ethernet type.
    TProtocolPacket(const unsigned char* p, unsigned short len);

    unsigned short MMTYPE() const;
    void MMTYPE(unsigned short mmtype);
    bool HasMMTYPE() const { return m_MMTYPEValid != 0; }
    unsigned char MMV() const { return m_MMV; }
    void MMV(unsigned char mmv) { m_MMV = mmv; }
    unsigned short MTYPE() const { return m_MTYPE; }
    void MTYPE(unsigned short mtype) { m_MTYPE = mtype; }

private:
    unsigned char m_MMTYPEValid = 0;
    unsigned short m_MMTYPE = 0;
    unsigned char m_MMV = 1;
    unsigned short m_MTYPE = kEtherTypeVendorMme;
};

// A request on its way out, with the time-out of each attempt and the number
// of transmissions the L2 layer makes for it, both from the request's row of
// the message table.
class PLCMGMT_API TTxPacket : public TProtocolPacket {
public:
    TTxPacket(unsigned short mmtype, unsigned short mtype);
    TTxPacket(unsigned short mmtype, unsigned short mtype, const TOctetStream& body);

    void SetTOandRetries(unsigned short mmtype);
    unsigned short GetTIMEOUT() const { return m_TimeoutMs; }
    unsigned short GetRetries() const { return m_Retries; }

    void Add_Header(unsigned char value) { push_front(value); }
    void Add_Header(unsigned short value) { push_front(value); }
    void Add_Header(const TOctetStream& header) { push_front(header); }
    void Add_Body(unsigned char value) { push_back(value); }
    void Add_Body(unsigned short value) { push_back(value); }
    void Add_Body(unsigned int value) { push_back(value); }
    void Add_Body(const TOctetStream& body) { push_back(body); }
    void Add_Trailer(unsigned int value) { push_back(value); }
    void Add_Trailer(const TOctetStream& trailer) { push_back(trailer); }

private:
    unsigned short m_TimeoutMs = 0;
    unsigned short m_Retries = 0;
};

// A packet that arrived, with the Ethernet source address of its frame.
class PLCMGMT_API TRxPacket : public TProtocolPacket {
public:
    static const unsigned char MAC_SIZE = 6;

    TRxPacket();
    TRxPacket(const unsigned char* p, unsigned short len, const unsigned char* srcMac);
    TRxPacket(const TRxPacket& other) = default;
    // Copies body, header values and encrypted flag; the source address of
    // this packet is kept.
    TRxPacket& operator=(const TRxPacket& other);

    unsigned char Encrypted() const { return m_Encrypted; }
    void Encrypted(unsigned char encrypted) { m_Encrypted = encrypted; }
    const unsigned char* GetSrcMAC() const { return m_SrcMAC; }
    unsigned char* GetSrcMAC() { return m_SrcMAC; }
    void SetSrcMAC(const unsigned char* mac);
    void Extract_Header(unsigned short n) { pop_front(n); }
    void Extract_Trailer(unsigned short n) { pop_back(n); }
    void Add_Fragment(const TOctetStream& fragment) { push_back(fragment); }

private:
    unsigned char m_Encrypted = 1;
    unsigned char m_SrcMAC[MAC_SIZE] = {};
};
