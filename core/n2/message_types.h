#pragma once

#include <cstdint>
#include <span>

// What the stack knows about each management message type (MMTYPE), in one
// table: every layer reads its own column here instead of keeping a list of
// its own. The two low bits of a type give its kind: 00 request, 01
// confirmation, 10 indication; a request is confirmed at its type + 1.

// MMTYPEs with a fixed meaning in the transport.
inline constexpr uint16_t kMmtypeAuthorizeInd = 0xA012;
inline constexpr uint16_t kMmtypeChannelMonitorInd = 0xA042;
inline constexpr uint16_t kMmtypeErrorCnf = 0xA069;
inline constexpr uint16_t kMmtypeDiscoveryReq = 0xA070;
inline constexpr uint16_t kMmtypeDiscoveryCnf = 0xA071;
inline constexpr uint16_t kMmtypeCoredumpInd = 0xA09E;

// Vendor message types start here; below are the standard HomePlug AV ones.
inline constexpr uint16_t kFirstVendorMmtype = 0xA000;

constexpr bool IsVendorMmtype(uint16_t mmtype) {
    return mmtype >= kFirstVendorMmtype;
}

// How long the L2 layer waits for a request's confirmation after each
// transmission, and how many transmissions it makes in all.
struct TRequestTiming {
    uint16_t timeoutMs;
    uint16_t attempts;
};

// The timing of every request without one of its own.
inline constexpr TRequestTiming kDefaultRequestTiming = {200, 5};

// Where the L2 layer finds the body an indication's subscribers get.
enum class TIndicationBody : uint8_t {
    NONE,               // not an indication
    AFTER_IDENTIFIER,   // behind a message identifier, protected like a confirmation under MMV 1
    AFTER_LEAD_OCTETS,  // behind the identifier and one more octet; never protected
    WHOLE,              // the body as it arrives: no identifier
};

// One row of the table. Columns left out of a row are zero: a type that is
// not sent, not an indication, and follows the common receive rule (only
// from the selected station, to this host, on the active session).
struct TMessageType {
    uint16_t mmtype = 0;
    const char* name = "";
    TRequestTiming timing = {0, 0};  // requests only; {0, 0} for types that are never sent
    TIndicationBody indication = TIndicationBody::NONE;
    // Exceptions to the common receive rule (the capture session's checks,
    // and the receive queue's check of indications against known stations).
    bool isTakenWhileInactive = false;    // also on a capture session that is not the active one
    bool isTakenFromAnyStation = false;   // from any station, not only the selected one
    bool isTakenForAnyAddress = false;    // whatever its destination address
    bool isReassembled = false;           // may arrive in fragments that the stack puts together
    bool isAlwaysClear = false;           // never encrypted, whatever its MMV
    bool isCollectedByDiscovery = false;  // left to discovery, which collects it itself
};

// Every row, in ascending order of type, each type once.
std::span<const TMessageType> MessageTypes();
// The row of mmtype; null for a type the table does not list.
const TMessageType* FindMessageType(uint16_t mmtype);

// The row of mmtype, or for a type the table does not list a row with every
// column zero (its mmtype too): each layer reads its column here.
const TMessageType& MessageTypeOf(uint16_t mmtype);
// The timing a request is sent with: its row's, or the default for a type
// without one (not listed, or not a request).
TRequestTiming RequestTimingFor(uint16_t mmtype);
bool IsIndication(uint16_t mmtype);
