/* Diagnostics and monitoring: channel monitoring of the power-line link,
 * core dumps, the generic debug query and its packet-buffer statistics,
 * header configuration parameters, event injection and the statistics of a
 * TR-069 management agent.
 *
 * Every Exec_ function runs one transaction with the adapter chosen by the
 * last open call and fills the caller's result record: status (see types.h),
 * the error record when status is 2, and the decoded answer, valid only when
 * status is 1. An answer shorter than its layout is status 3; nothing of it
 * is kept. Blocks and lists inside a result are allocated by the library and
 * belong to the caller until the matching Free_ function returns them; a
 * Free_ function leaves the record so that a second call does nothing, and
 * does nothing for a null pointer. A null result pointer ends the process
 * (assertion log).
 *
 * Field values (modes, options, debug ids, events, counters) are passed
 * through as the adapter defines them. */
#ifndef PLCMGMT_DIAGNOSTICS_H
#define PLCMGMT_DIAGNOSTICS_H

#include <stdint.h>

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An Ethernet address passed by value. */
typedef struct tS_MAC_ADDRESS {
    uint8_t octets[6];
} tS_MAC_ADDRESS;

/* ---- Channel monitoring. ---- */

typedef struct tS_APCHANNEL_MONITOR_REQ {
    uint32_t mode; /* low byte sent */
    uint8_t monitor_byte;
    uint8_t mac[6];   /* the station to monitor */
    uint32_t option1; /* low byte sent */
    uint16_t option2; /* low byte sent */
    uint16_t option3;
} tS_APCHANNEL_MONITOR_REQ;

typedef struct tS_APCHANNEL_MONITOR_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint8_t answer_byte0;
    uint8_t answer_byte1;
    uint8_t mac[6]; /* answer bytes 2 to 7 */
    uint32_t answer_byte8;
    uint32_t answer_byte9;
} tS_APCHANNEL_MONITOR_Result;

/* Starts monitoring; the measurements arrive as channel-monitor indications
 * (Suscribe_APCHANNEL_MONITOR_IND). */
PLCMGMT_EXPORT void Exec_APCHANNEL_MONITOR(tS_APCHANNEL_MONITOR_REQ req, tS_APCHANNEL_MONITOR_Result* result);
/* The sniffer form of the same request. */
PLCMGMT_EXPORT void Exec_APCHANNEL_MONITOR_SNIFFER(uint8_t monitor_byte, uint32_t sniffer_word, tS_MAC_ADDRESS mac,
                                                   uint8_t sniffer_byte, tS_APCHANNEL_MONITOR_Result* result);

/* Indication callbacks run on the library's receive thread with the
 * indication's payload, valid only during the call; they must not start a
 * command. The rich form also receives the 6-byte address of the adapter
 * that sent the indication. Channel-monitor and core-dump indications are
 * taken only from the adapters that an open function selected since the
 * driver object was built. Unsubscribing removes every registration of the
 * callback, which is not called again; a call of it that is running on
 * another thread is waited for, up to one second: a callback still blocked
 * after that may go on running after Unsubscribe returned. */
PLCMGMT_EXPORT void Suscribe_APCHANNEL_MONITOR_IND(void (*callback)(unsigned char* data, unsigned short len));
PLCMGMT_EXPORT void Unsubscribe_APCHANNEL_MONITOR_IND(void (*callback)(unsigned char* data, unsigned short len));
PLCMGMT_EXPORT void Suscribe_Rich_APCHANNEL_MONITOR_IND(void (*callback)(unsigned char* data, unsigned short len,
                                                                         unsigned char* src_mac));
PLCMGMT_EXPORT void Unsubscribe_Rich_APCHANNEL_MONITOR_IND(void (*callback)(unsigned char* data, unsigned short len,
                                                                           unsigned char* src_mac));

/* ---- Core dumps. ---- */

typedef struct tS_APCM_STA_COREDUMP_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint32_t result_code; /* 0 or 1 */
} tS_APCM_STA_COREDUMP_Result;

PLCMGMT_EXPORT void Exec_APCM_STA_COREDUMP(tS_APCM_STA_COREDUMP_Result* result);

/* Asks for the dump, which arrives as core-dump indications
 * (Suscribe_COREDUMP_IND). No answer is awaited: *status is always 1. */
PLCMGMT_EXPORT void Exec_COREDUMP(int32_t* status);

PLCMGMT_EXPORT void Suscribe_COREDUMP_IND(void (*callback)(unsigned char* data, unsigned short len));
PLCMGMT_EXPORT void Unsubscribe_COREDUMP_IND(void (*callback)(unsigned char* data, unsigned short len));

/* ---- Debug queries. ---- */

typedef struct tS_APFW_GET_DEBUG_REQ {
    uint8_t debug_id;
    uint8_t arg_length; /* 0: the request carries the id only */
    uint8_t args[258];
} tS_APFW_GET_DEBUG_REQ;

typedef struct tS_APFW_GET_DEBUG_CNF {
    uint16_t data_length;
    uint8_t* data; /* data_length bytes; null when data_length is 0 */
} tS_APFW_GET_DEBUG_CNF;

typedef struct tS_APFW_GET_DEBUG_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_APFW_GET_DEBUG_CNF cnf;
} tS_APFW_GET_DEBUG_Result;

PLCMGMT_EXPORT void Exec_APFW_GET_DEBUG(tS_APFW_GET_DEBUG_REQ req, tS_APFW_GET_DEBUG_Result* result);
PLCMGMT_EXPORT void Free_APFW_GET_DEBUG_CNF(tS_APFW_GET_DEBUG_CNF* cnf);

/* Packet-buffer statistics: the debug query for the adapter's buffer cells
 * and active links. */
typedef struct tS_PBBUFFER_RX_LINK {
    struct tS_PBBUFFER_RX_LINK* next;
    uint8_t tei;
    uint8_t priority;
    uint8_t mgmt_link;
    uint8_t broadcast;
    uint16_t wanted_window_size;
} tS_PBBUFFER_RX_LINK;

typedef struct tS_PBBUFFER_TX_LINK {
    struct tS_PBBUFFER_TX_LINK* next;
    uint8_t tei;
    uint8_t priority;
    uint8_t mgmt_link;
    uint8_t broadcast;
    uint16_t afford_n_segments;
    uint32_t score_100kbps;
} tS_PBBUFFER_TX_LINK;

typedef struct tS_GET_WINDOW_PBBUFFER_CNF {
    uint16_t total_cells;
    uint8_t ratio_eth_tx;
    uint8_t ratio_pb_rx;
    uint8_t ratio_eth_rx;
    uint8_t ratio_pb_tx;
    uint16_t max_pb_rx_cells_to_be_used;
    uint16_t pb_rx_cells;
    uint16_t eth_fw_cells;
    uint16_t pb_tx_cells;
    uint16_t eth_tx_cells;
    uint16_t eth_rx_cells;
    uint16_t current_eth_rx;
    uint16_t current_eth_tx;
    uint16_t current_eth_fw;
    uint16_t current_pb_rx;
    uint16_t current_pb_tx;
    uint8_t num_rx_links;
    tS_PBBUFFER_RX_LINK* rx_links; /* num_rx_links links in the adapter's order */
    uint8_t tcp_detected;
    uint8_t tcp_bidirdetected;
    uint8_t num_tx_links;
    tS_PBBUFFER_TX_LINK* tx_links; /* num_tx_links links in the adapter's order */
} tS_GET_WINDOW_PBBUFFER_CNF;

typedef struct tS_GET_WINDOW_PBBUFFER_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_GET_WINDOW_PBBUFFER_CNF cnf;
} tS_GET_WINDOW_PBBUFFER_Result;

/* Also prints every value on standard output as it is decoded. */
PLCMGMT_EXPORT void Exec_GET_WINDOW_PBBUFFER(tS_GET_WINDOW_PBBUFFER_Result* result);
PLCMGMT_EXPORT void Free_GET_WINDOW_PBBUFFER_CNF(tS_GET_WINDOW_PBBUFFER_CNF* cnf);

/* ---- Header configuration parameters. ---- */

typedef struct tS_APFW_HDR_CFG_PARAM_GET_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint32_t value;
} tS_APFW_HDR_CFG_PARAM_GET_Result;

PLCMGMT_EXPORT void Exec_APFW_HDR_CFG_PARAM_GET(uint32_t hdr_param, uint32_t hdr_arg,
                                                tS_APFW_HDR_CFG_PARAM_GET_Result* result);

typedef struct tS_APFW_HDR_CFG_PARAM_SET_REQ {
    uint32_t hdr_param;
    uint32_t count;     /* sent as given; with use_bytes the number of bytes, at most 255 */
    uint32_t value;     /* sent when use_bytes is 0 */
    uint8_t use_bytes;  /* not 0: send count bytes of bytes instead of value */
    uint8_t bytes[255];
} tS_APFW_HDR_CFG_PARAM_SET_REQ;

typedef struct tS_APFW_HDR_CFG_PARAM_SET_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
} tS_APFW_HDR_CFG_PARAM_SET_Result;

/* With use_bytes and a count above 255 nothing is sent: status 0. */
PLCMGMT_EXPORT void Exec_APFW_HDR_CFG_PARAM_SET(tS_APFW_HDR_CFG_PARAM_SET_REQ req,
                                                tS_APFW_HDR_CFG_PARAM_SET_Result* result);

/* ---- Events. ---- */

typedef struct tS_APFW_SET_EVENT_REQ {
    uint32_t event; /* low byte sent */
    uint8_t count;  /* bytes of bytes sent */
    uint8_t bytes[259];
} tS_APFW_SET_EVENT_REQ;

typedef struct tS_APFW_SET_EVENT_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint32_t result_code; /* 0 or 1 */
} tS_APFW_SET_EVENT_Result;

PLCMGMT_EXPORT void Exec_APFW_SET_EVENT(tS_APFW_SET_EVENT_REQ req, tS_APFW_SET_EVENT_Result* result);

/* ---- TR-069 management agent. ---- */

typedef struct tS_APFW_TR069_ENABLE_PLC_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint32_t result_code; /* 0 or 1 */
} tS_APFW_TR069_ENABLE_PLC_Result;

/* enable is sent as given. */
PLCMGMT_EXPORT void Exec_APFW_TR069_ENABLE_PLC(uint8_t enable, tS_APFW_TR069_ENABLE_PLC_Result* result);

/* The counters of the power-line interface, in the order and widths of the
 * interface statistics of the TR-069 data model. */
typedef struct tS_APFW_TR069_GET_STATS_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint64_t bytes_sent;
    uint64_t bytes_received;
    uint64_t packets_sent;
    uint64_t packets_received;
    uint32_t errors_sent;
    uint32_t errors_received;
    uint64_t unicast_packets_sent;
    uint64_t unicast_packets_received;
    uint32_t discard_packets_sent;
    uint32_t discard_packets_received;
    uint64_t multicast_packets_sent;
    uint64_t multicast_packets_received;
    uint64_t broadcast_packets_sent;
    uint64_t broadcast_packets_received;
    uint32_t unknown_proto_packets_received;
    uint64_t mpdu_tx_ack;
    uint64_t mpdu_tx_col;
    uint64_t mpdu_tx_failed;
    uint64_t mpdu_rx_ack;
    uint64_t mpdu_rx_failed;
} tS_APFW_TR069_GET_STATS_Result;

PLCMGMT_EXPORT void Exec_APFW_TR069_GET_STATS(tS_APFW_TR069_GET_STATS_Result* result);

/* One byte per carrier of the link to a station. */
typedef struct tS_APFW_TR069_GET_TONE_INFO_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint16_t tone_count;
    uint8_t tone_data[1155];
} tS_APFW_TR069_GET_TONE_INFO_Result;

PLCMGMT_EXPORT void Exec_APFW_TR069_GET_TONE_INFO(tS_MAC_ADDRESS station, tS_APFW_TR069_GET_TONE_INFO_Result* result);

#ifdef __cplusplus
}
#endif

#endif
