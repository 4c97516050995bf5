/* Discovery: which power-line adapters answer on the Ethernet segment of one
 * host adapter. Needs no open session; each call captures on its own. */
#ifndef PLCMGMT_DISCOVERY_H
#define PLCMGMT_DISCOVERY_H

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One adapter that answered, allocated by the library. */
typedef struct ts_corvo_node {
    struct ts_corvo_node* next;
    uint32_t node_type; /* the kind of adapter, as it reported itself */
    char* info;         /* its description text; NULL when it sent none */
    uint8_t mac[6];     /* its Ethernet address */
    uint8_t mmv;        /* the message version it speaks (see plcmgmt_set_mmv) */
} ts_corvo_node;

/* Length of the discovery request frame. */
#define PLCMGMT_DISCOVERY_FRAME_LENGTH 60

/* Broadcasts the discovery request every 100 ms for time_ms milliseconds
 * (at least once, also for 0) from the host adapter whose address is
 * host_mac (letters in either case) and collects one node per answering
 * adapter, in the order they first answered. Only replies sent to the host
 * adapter's own address and captured after the first request left count;
 * at most 256 adapters are listed. Blocks the caller for that time
 * and at most one more pass. NULL when nothing answered, host_mac is not a MAC address text
 * or names no host adapter (nothing is sent then), or the capture cannot be
 * set up. Release the list with plcmgmt_freediscoveryinfo. */
PLCMGMT_EXPORT ts_corvo_node* plcmgmt_discovery(const char* host_mac, uint32_t time_ms);

/* As plcmgmt_discovery, from the host adapter with this capture device name
 * (a request every 50 ms). Builds the driver object if there is none, to
 * learn the adapter's address. */
PLCMGMT_EXPORT ts_corvo_node* plcmgmt_discovery_eth(const char* device_name, uint32_t time_ms);

/* Frees every node of a list and its text; NULL is allowed. Returns NULL, so
 * that callers can write list = plcmgmt_freediscoveryinfo(list). */
PLCMGMT_EXPORT ts_corvo_node* plcmgmt_freediscoveryinfo(ts_corvo_node* list);

/* Writes the discovery request (source address zero) into the first
 * PLCMGMT_DISCOVERY_FRAME_LENGTH bytes of buffer and returns 1; returns 0
 * and writes nothing when buffer is NULL or length is smaller. */
PLCMGMT_EXPORT int plcmgmt_init_discoverytxbuffer(unsigned char* buffer, uint16_t length);

/* A new node decoded from a discovery reply of captured_length bytes
 * (Ethernet header included), or NULL when the frame is not a discovery
 * reply or its text reaches past the captured bytes. Reads nothing beyond
 * captured_length. Free it with plcmgmt_freediscoveryinfo. */
PLCMGMT_EXPORT ts_corvo_node* plcmgmt_extractdiscoveredinfo(const unsigned char* frame, uint32_t captured_length);

#ifdef __cplusplus
}
#endif

#endif
