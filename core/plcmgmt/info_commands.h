/* Network and station information: what an adapter knows about itself, the
 * stations it reaches and the networks it sees.
 *
 * Every Exec_ function runs one transaction with the adapter chosen by the
 * last open call and fills the caller's result record: status (see types.h),
 * the error record when status is 2, and the decoded confirmation, which is
 * valid only when status is 1. Lists and texts in a confirmation are
 * allocated by the library and belong to the caller until the matching
 * Free_ function returns them; a Free_ function leaves the record so that a
 * second call does nothing, and does nothing for a null pointer. A null
 * result pointer ends the process (assertion log). */
#ifndef PLCMGMT_INFO_COMMANDS_H
#define PLCMGMT_INFO_COMMANDS_H

#include <stdint.h>

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Physical-layer rates to the other stations (vendor message). ---- */

typedef struct tS_APCM_NW_STATS_REQ {
    uint8_t selector; /* sent as given; 0 asks for every station */
    uint8_t nid[7];   /* network identifier, sent as given */
} tS_APCM_NW_STATS_REQ;

/* One station; each direction's 16-bit word split into its fields. Rates are
 * in Mbit/s: tx from the adapter to the station, rx the other way. */
typedef struct st_PHYRates {
    struct st_PHYRates* next;
    uint8_t mac[6];
    uint32_t tx_bits14_15;
    uint32_t tx_bits12_13;
    uint8_t tx_bit11;
    uint16_t tx_rate; /* bits 0-10 */
    uint32_t rx_bits14_15;
    uint32_t rx_bits12_13;
    uint8_t rx_bit11;
    uint16_t rx_rate; /* bits 0-10 */
} st_PHYRates;

typedef struct tS_APCM_NW_STATS_CNF {
    uint8_t num_stations;
    st_PHYRates* stations; /* in the order received; null when there are none */
} tS_APCM_NW_STATS_CNF;

typedef struct tS_APCM_NW_STATS_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_APCM_NW_STATS_CNF cnf;
} tS_APCM_NW_STATS_Result;

/* ---- Identity and firmware version of the adapter. ---- */

typedef struct tS_APSTA_INFO_ENTRY {
    struct tS_APSTA_INFO_ENTRY* next;
    uint8_t entry_id;
    uint32_t entry_value;
} tS_APSTA_INFO_ENTRY;

typedef struct tS_APSTA_INFO_CNF {
    uint32_t chip_id;
    uint32_t info_word1;
    uint32_t info_word2;
    uint32_t info_word3;
    uint32_t info_word4;
    uint32_t info_word5;
    uint8_t num_entries;
    tS_APSTA_INFO_ENTRY* entries; /* null when there are none */
    uint32_t info_word6;
    uint8_t text_length;
    /* text_length bytes as received (a NUL follows them); null when
     * text_length is 0. */
    char* text;
    uint32_t fw_version; /* major.minor.build in bits 16-23, 8-15, 0-7 */
    uint32_t info_word7;
    uint32_t info_word8;
    uint8_t info_byte1;
    uint8_t info_byte2;
} tS_APSTA_INFO_CNF;

typedef struct tS_APSTA_INFO_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_APSTA_INFO_CNF cnf;
} tS_APSTA_INFO_Result;

/* ---- Networks the adapter belongs to or coordinates with. ---- */

typedef struct tS_APCM_NW_INFO_NETWORK {
    struct tS_APCM_NW_INFO_NETWORK* next;
    uint8_t nid[7];
    uint8_t snid;
    uint8_t tei;
    uint32_t station_role;
    uint8_t cco_mac[6];
    uint32_t access;
    uint8_t num_coord_networks;
    uint32_t nw_byte18;
    uint8_t nw_mac[6];
} tS_APCM_NW_INFO_NETWORK;

typedef struct tS_APCM_NW_INFO_CNF {
    uint8_t num_networks;
    tS_APCM_NW_INFO_NETWORK* networks; /* null when there are none */
} tS_APCM_NW_INFO_CNF;

typedef struct tS_APCM_NW_INFO_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_APCM_NW_INFO_CNF cnf;
} tS_APCM_NW_INFO_Result;

/* ---- Capabilities. ---- */

/* The HomePlug AV band's block. */
typedef struct tS_APCM_STA_CAP_HPAV_BLOCK {
    uint8_t AutoConnect;
    uint8_t Smoothing;
    uint32_t CCoCapability;
    uint8_t ProxyCapable;
    uint8_t BackupCCo;
    uint8_t SoftHandOver;
    uint8_t TwoSymFC;
    uint16_t MaxFL_AV;
    uint8_t RegulatoryCap;
    uint8_t BidirectionalBursting;
    uint16_t ImplVer;
    uint8_t Homeplug_1_1_Cap;
    uint8_t Homeplug_1_0_Interop;
} tS_APCM_STA_CAP_HPAV_BLOCK;

/* The second band's block: the same fields without the two Homeplug ones. */
typedef struct tS_APCM_STA_CAP_SECOND_BAND_BLOCK {
    uint8_t AutoConnect;
    uint8_t Smoothing;
    uint32_t CCoCapability;
    uint8_t ProxyCapable;
    uint8_t BackupCCo;
    uint8_t SoftHandOver;
    uint8_t TwoSymFC;
    uint16_t MaxFL_AV;
    uint8_t RegulatoryCap;
    uint8_t BidirectionalBursting;
    uint16_t ImplVer;
} tS_APCM_STA_CAP_SECOND_BAND_BLOCK;

/* BandCapability 0: HomePlug AV only; 1: second band only; 2: both. A
 * block (and the version byte) of a band the adapter does not have is 0. */
typedef struct tS_APCM_STA_CAP_CNF {
    uint32_t BandCapability;
    uint8_t HPAVVersion;
    uint8_t MXVersion;
    uint8_t MACAddr[6];
    uint32_t OUI; /* 24 bits */
    tS_APCM_STA_CAP_HPAV_BLOCK hpav;
    tS_APCM_STA_CAP_SECOND_BAND_BLOCK second_band;
} tS_APCM_STA_CAP_CNF;

typedef struct tS_APCM_STA_CAP_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_APCM_STA_CAP_CNF cnf;
} tS_APCM_STA_CAP_Result;

/* ---- Stations the adapter bridges. ---- */

typedef struct tS_APCM_BRG_INFO_STATION {
    struct tS_APCM_BRG_INFO_STATION* next;
    uint8_t mac[6];
} tS_APCM_BRG_INFO_STATION;

typedef struct tS_APCM_BRG_INFO_CNF {
    uint8_t bridging; /* 1 when the adapter bridges; otherwise nothing else is set */
    uint8_t bridge_tei;
    uint8_t num_stations;
    tS_APCM_BRG_INFO_STATION* stations; /* null when there are none */
} tS_APCM_BRG_INFO_CNF;

typedef struct tS_APCM_BRG_INFO_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_APCM_BRG_INFO_CNF cnf;
} tS_APCM_BRG_INFO_Result;

/* ---- Stations that newly joined. ---- */

#define PLCMGMT_NEWSTA_TEXT_SIZE 64

typedef struct tS_APCM_GET_NEWSTA_STATION {
    struct tS_APCM_GET_NEWSTA_STATION* next;
    uint8_t mac[6];
    uint8_t sta_byte6;
    uint32_t sta_byte7;
    uint8_t text1_length;
    char text1[PLCMGMT_NEWSTA_TEXT_SIZE]; /* text1_length bytes as received, the rest 0 */
    uint8_t text2_length;
    char text2[PLCMGMT_NEWSTA_TEXT_SIZE];
    uint32_t sta_last_byte;
} tS_APCM_GET_NEWSTA_STATION;

typedef struct tS_APCM_GET_NEWSTA_CNF {
    uint8_t num_stations;
    tS_APCM_GET_NEWSTA_STATION* stations; /* null when there are none */
} tS_APCM_GET_NEWSTA_CNF;

typedef struct tS_APCM_GET_NEWSTA_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_APCM_GET_NEWSTA_CNF cnf;
} tS_APCM_GET_NEWSTA_Result;

/* ---- Stations and networks heard (standard HomePlug AV message). ---- */

typedef struct tS_CC_DISCOVER_LIST_STATION {
    uint8_t mac[6];
    uint8_t tei;
    uint8_t same_network;
    uint8_t snid;
    uint8_t cco_caps;
    uint8_t signal_level;
    uint8_t avg_ble;
} tS_CC_DISCOVER_LIST_STATION;

typedef struct tS_CC_DISCOVER_LIST_NETWORK {
    uint8_t nid[7];
    uint8_t snid;
    uint8_t hybrid_mode;
    uint8_t beacon_slots;
    uint8_t cco_status;
    uint16_t beacon_offset;
} tS_CC_DISCOVER_LIST_NETWORK;

typedef struct tS_CC_DISCOVER_LIST_CNF {
    uint8_t num_stations;
    tS_CC_DISCOVER_LIST_STATION* stations; /* array of num_stations, or null */
    uint8_t num_networks;
    tS_CC_DISCOVER_LIST_NETWORK* networks; /* array of num_networks, or null */
} tS_CC_DISCOVER_LIST_CNF;

typedef struct tS_CC_DISCOVER_LIST_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_CC_DISCOVER_LIST_CNF cnf;
} tS_CC_DISCOVER_LIST_Result;

/* ---- Average rates to the other stations (standard HomePlug AV message). ---- */

typedef struct tS_CM_NW_STATS_STATION {
    uint8_t mac[6];
    uint8_t avg_phy_rate_tx;
    uint8_t avg_phy_rate_rx;
} tS_CM_NW_STATS_STATION;

typedef struct tS_CM_NW_STATS_CNF {
    uint8_t num_stations;
    tS_CM_NW_STATS_STATION* stations; /* array of num_stations, or null */
} tS_CM_NW_STATS_CNF;

typedef struct tS_CM_NW_STATS_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_CM_NW_STATS_CNF cnf;
} tS_CM_NW_STATS_Result;

/* ---- Functions. ---- */

PLCMGMT_EXPORT void Exec_APCM_NW_STATS(tS_APCM_NW_STATS_REQ req, tS_APCM_NW_STATS_Result* result);
/* Frees the station list when num_stations is not 0, then sets it to 0. */
PLCMGMT_EXPORT void Free_APCM_NW_STATS_CNF(tS_APCM_NW_STATS_CNF* cnf);

PLCMGMT_EXPORT void Exec_APSTA_INFO(tS_APSTA_INFO_Result* result);
/* Frees the entries (num_entries then 0) and the text (text then null). */
PLCMGMT_EXPORT void Free_APSTA_INFO_CNF(tS_APSTA_INFO_CNF* cnf);

/* The two request bytes are sent in argument order. */
PLCMGMT_EXPORT void Exec_APCM_NW_INFO(uint8_t request_byte1, uint8_t request_byte2, tS_APCM_NW_INFO_Result* result);
PLCMGMT_EXPORT void Free_APCM_NW_INFO_CNF(tS_APCM_NW_INFO_CNF* cnf);

/* Allocates nothing: there is no Free function. */
PLCMGMT_EXPORT void Exec_APCM_STA_CAP(tS_APCM_STA_CAP_Result* result);

PLCMGMT_EXPORT void Exec_APCM_BRG_INFO(tS_APCM_BRG_INFO_Result* result);
PLCMGMT_EXPORT void Free_APCM_BRG_INFO_CNF(tS_APCM_BRG_INFO_CNF* cnf);

PLCMGMT_EXPORT void Exec_APCM_GET_NEWSTA(tS_APCM_GET_NEWSTA_Result* result);
PLCMGMT_EXPORT void Free_APCM_GET_NEWSTA_CNF(tS_APCM_GET_NEWSTA_CNF* cnf);

/* The table pointers are cleared before the request goes out, so the Free
 * function is safe after any status. */
PLCMGMT_EXPORT void Exec_CC_DISCOVER_LIST(tS_CC_DISCOVER_LIST_Result* result);
PLCMGMT_EXPORT void Free_CC_DISCOVER_LIST_CNF(tS_CC_DISCOVER_LIST_CNF* cnf);

/* As Exec_CC_DISCOVER_LIST: Free is safe after any status. */
PLCMGMT_EXPORT void Exec_CM_NW_STATS(tS_CM_NW_STATS_Result* result);
PLCMGMT_EXPORT void Free_CM_NW_STATS_CNF(tS_CM_NW_STATS_CNF* cnf);

/* Stores the low width bytes (1 to 4) of value at buffer[*position], least
 * significant first, and advances *position by width. Any other width ends
 * the process (error log). Nothing happens when buffer or position is null. */
PLCMGMT_EXPORT void UnpackValue(uint8_t width, uint8_t* buffer, uint16_t* position, uint32_t value);

#ifdef __cplusplus
}
#endif

#endif
