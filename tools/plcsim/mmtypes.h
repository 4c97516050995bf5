/*
 * Names the management message type codes, a vendor range from 0xA000 plus two standard HomePlug
 * AV ones. Helpers read a code's kind from its two low bits.
 */
#pragma once

#include <cstdint>

namespace plcsim {

// Management message types the simulated adapters know. The two low bits give
// the kind: 00 request, 01 confirmation (request + 1), 10 indication.
namespace mmtype {

inline constexpr uint16_t kKindMask = 0x0003;
inline constexpr uint16_t kRequestKind = 0x0000;

// Vendor request codes are multiples of 4, so each keeps low bits 00 and leaves room for its
// confirmation at +1 and indication at +2, as with APCHANNEL_MONITOR_REQ 0xA040 and
// APCHANNEL_MONITOR_IND 0xA042.
inline constexpr uint16_t APL2C_AUTH_REQ = 0xA000;
inline constexpr uint16_t APCM_AUTHORIZE_REQ = 0xA010;
inline constexpr uint16_t APCM_GET_NEWSTA_REQ = 0xA014;
inline constexpr uint16_t APCM_SET_KEY_REQ = 0xA018;
inline constexpr uint16_t APCM_STA_RESTART_REQ = 0xA020;
inline constexpr uint16_t APCM_STA_CAP_REQ = 0xA024;
inline constexpr uint16_t APCM_NW_INFO_REQ = 0xA028;
inline constexpr uint16_t APCM_NW_STATS_REQ = 0xA02C;
inline constexpr uint16_t APCM_BRG_INFO_REQ = 0xA03C;
inline constexpr uint16_t APCHANNEL_MONITOR_REQ = 0xA040;
inline constexpr uint16_t APCHANNEL_MONITOR_IND = 0xA042;
inline constexpr uint16_t APFW_STA_GET_STATUS_REQ = 0xA048;
inline constexpr uint16_t APSTA_INFO_REQ = 0xA04C;
inline constexpr uint16_t APFW_UPGRADE_REQ = 0xA050;
inline constexpr uint16_t APFW_FACTORY_RESET_REQ = 0xA054;
inline constexpr uint16_t APFW_SET_PARAM_REQ = 0xA058;
inline constexpr uint16_t APFW_GET_PARAM_REQ = 0xA05C;
inline constexpr uint16_t APFW_GET_DEBUG_REQ = 0xA060;
// Low bits 01 mark this as a confirmation, so IsRequest is false for it.
inline constexpr uint16_t APL2C_ERROR_CNF = 0xA069;
inline constexpr uint16_t DISCOVERY_REQ = 0xA070;
inline constexpr uint16_t DISCOVERY_CNF = 0xA071;
inline constexpr uint16_t APFW_HDR_CFG_PARAM_GET_REQ = 0xA078;
inline constexpr uint16_t APFW_HDR_CFG_PARAM_SET_REQ = 0xA07C;
inline constexpr uint16_t APCM_UKE_CMD_REQ = 0xA08C;
inline constexpr uint16_t APFW_TR069_GET_TONE_INFO_REQ = 0xA090;
inline constexpr uint16_t APFW_TR069_GET_STATS_REQ = 0xA094;
inline constexpr uint16_t APFW_TR069_ENABLE_PLC_REQ = 0xA098;
inline constexpr uint16_t COREDUMP_REQ = 0xA09C;
inline constexpr uint16_t APFW_COREDUMP_IND = 0xA09E;
inline constexpr uint16_t APFW_SET_EVENT_REQ = 0xA0A8;
inline constexpr uint16_t APFW_SET_PSS_CMD_REQ = 0xA0AC;
inline constexpr uint16_t APCM_STA_COREDUMP_REQ = 0xA0B4;
inline constexpr uint16_t APFW_SET_MULTIPLE_PARAM_REQ = 0xA0B8;
// Standard HomePlug AV messages, carried under EtherType 0x88E1.
inline constexpr uint16_t CC_DISCOVER_LIST_REQ = 0x0014;
inline constexpr uint16_t CM_NW_STATS_REQ = 0x6048;

// For example, 0xA050 & 3 is 0, a request, and 0xA09E & 3 is 2, an indication.
constexpr bool IsRequest(uint16_t value) { return (value & kKindMask) == kRequestKind; }
// A request's low bits are 00, so adding 1 only sets bit 0 and never carries: 0xA050 becomes
// 0xA051.
constexpr uint16_t ConfirmationOf(uint16_t request) { return static_cast<uint16_t>(request + 1); }

}  // namespace mmtype

}  // namespace plcsim
