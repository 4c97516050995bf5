#include "n2/message_types.h"

#include <algorithm>
#include <iterator>

namespace {

using enum TIndicationBody;

// Requests that make the adapter write flash or run a long job wait longer;
// firmware blocks are many and short-lived, so they retry often and quickly.
// Kept in ascending order of type: lookups search it by halves.
constexpr TMessageType kMessageTypes[] = {
    // Standard HomePlug AV messages, sent under their own Ethernet type.
    {0x0014, "CC_DISCOVER_LIST", kDefaultRequestTiming},
    {0x6048, "CM_NW_STATS", kDefaultRequestTiming},
    // Vendor messages.
    {0xA000, "APL2C_AUTH", kDefaultRequestTiming},
    {0xA010, "APCM_AUTHORIZE", {8000, 2}},
    {.mmtype = kMmtypeAuthorizeInd, .name = "APCM_AUTHORIZE_IND", .indication = AFTER_IDENTIFIER},
    {0xA014, "APCM_GET_NEWSTA", kDefaultRequestTiming},
    {0xA018, "APCM_SET_KEY", {8000, 2}},
    {0xA020, "APCM_STA_RESTART", kDefaultRequestTiming},
    {0xA024, "APCM_STA_CAP", kDefaultRequestTiming},
    {0xA028, "APCM_NW_INFO", kDefaultRequestTiming},
    {0xA02C, "APCM_NW_STATS", kDefaultRequestTiming},
    {0xA03C, "APCM_BRG_INFO", kDefaultRequestTiming},
    {0xA040, "APCHANNEL_MONITOR", kDefaultRequestTiming},
    // Sent by every station that monitors the channel, to the host that
    // asked, also after the host has turned to another adapter; large ones
    // come in fragments, and none is encrypted.
    {.mmtype = kMmtypeChannelMonitorInd,
     .name = "APCHANNEL_MONITOR_IND",
     .indication = AFTER_LEAD_OCTETS,
     .isTakenWhileInactive = true,
     .isTakenFromAnyStation = true,
     .isReassembled = true,
     .isAlwaysClear = true},
    {0xA048, "APFW_STA_GET_STATUS", kDefaultRequestTiming},
    {0xA04C, "APSTA_INFO", kDefaultRequestTiming},
    {0xA050, "APFW_UPGRADE", {300, 100}},
    {0xA054, "APFW_FACTORY_RESET", kDefaultRequestTiming},
    {0xA058, "APFW_SET_PARAM", {10000, 2}},
    {0xA05C, "APFW_GET_PARAM", {10000, 2}},
    // Also the request of GET_WINDOW_PBBUFFER.
    {0xA060, "APFW_GET_DEBUG", kDefaultRequestTiming},
    {.mmtype = kMmtypeErrorCnf, .name = "APL2C_ERROR_CNF"},
    {.mmtype = kMmtypeDiscoveryCnf, .name = "DISCOVERY_CNF", .isCollectedByDiscovery = true},
    {0xA078, "APFW_HDR_CFG_PARAM_GET", {10000, 2}},
    {0xA07C, "APFW_HDR_CFG_PARAM_SET", {10000, 2}},
    // No command of ours sends it; adapters answer it quickly.
    {0xA088, "", {100, 2}},
    {0xA08C, "APCM_UKE_CMD", kDefaultRequestTiming},
    {0xA090, "APFW_TR069_GET_TONE_INFO", kDefaultRequestTiming},
    {0xA094, "APFW_TR069_GET_STATS", kDefaultRequestTiming},
    {0xA098, "APFW_TR069_ENABLE_PLC", kDefaultRequestTiming},
    // A crashing adapter may never confirm: one short attempt, the dump
    // follows as indications.
    {0xA09C, "COREDUMP", {10, 1}},
    // A crashing adapter's dump, from whichever station, to whatever address
    // it still knows.
    {.mmtype = kMmtypeCoredumpInd,
     .name = "APFW_COREDUMP_IND",
     .indication = WHOLE,
     .isTakenFromAnyStation = true,
     .isTakenForAnyAddress = true},
    {0xA0A8, "APFW_SET_EVENT", kDefaultRequestTiming},
    {0xA0AC, "APFW_SET_PSS_CMD", kDefaultRequestTiming},
    {0xA0B4, "APCM_STA_COREDUMP", kDefaultRequestTiming},
    {0xA0B8, "APFW_SET_MULTIPLE_PARAM", {10000, 2}},
};

// What a type without a row gets: the common rules.
constexpr TMessageType kUnlistedType = {0, ""};

}  // namespace

std::span<const TMessageType> MessageTypes() {
    return kMessageTypes;
}

const TMessageType* FindMessageType(uint16_t mmtype) {
    const auto row = std::lower_bound(std::begin(kMessageTypes), std::end(kMessageTypes), mmtype,
                                      [](const TMessageType& type, uint16_t wanted) { return type.mmtype < wanted; });
    return row != std::end(kMessageTypes) && row->mmtype == mmtype ? row : nullptr;
}

const TMessageType& MessageTypeOf(uint16_t mmtype) {
    const TMessageType* row = FindMessageType(mmtype);
    return row != nullptr ? *row : kUnlistedType;
}

TRequestTiming RequestTimingFor(uint16_t mmtype) {
    const TMessageType& row = MessageTypeOf(mmtype);
    return row.timing.attempts != 0 ? row.timing : kDefaultRequestTiming;
}

bool IsIndication(uint16_t mmtype) {
    return MessageTypeOf(mmtype).indication != NONE;
}
