/* The session: the one driver object, the choice of host adapter and target
 * adapter, the host adapter list, and the helpers for MAC address texts,
 * CRC-32 and key derivation.
 *
 * MAC address texts at this interface are six upper-case two-digit
 * hexadecimal groups joined by ':' ("00:1F:84:10:00:01", 17 characters).
 *
 * Threads. One application thread drives the library: it opens, selects the
 * target and runs the commands, one at a time. Two calls may come from any
 * other thread at any time: plcmgmt_close (to end a session that a command
 * is still waiting in) and the Unsubscribe functions of the indications.
 * Indication callbacks run on a thread of the library; from inside one the
 * Suscribe and Unsubscribe functions may be called, but no command and not
 * plcmgmt_close (it is ignored there). The adapter list functions and the
 * text, CRC and key helpers touch no shared state but the adapter table,
 * which plcmgmt_findalldevs and the building of the driver object rescan:
 * call those from the driving thread. */
#ifndef PLCMGMT_SESSION_H
#define PLCMGMT_SESSION_H

#include "plcmgmt/types.h"

#ifdef __cplusplus
class PlcmgmtObject;
#else
/* The driver object; C callers only compare the pointer with NULL. */
typedef struct PlcmgmtObject PlcmgmtObject;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Driver object ---------------------------------------------------- */

/* The driver object, built on first call for every usable host adapter (the
 * stack is built, its captures started and the adapter table scanned).
 * Later calls return the same object. NULL if it cannot be built. */
PLCMGMT_EXPORT PlcmgmtObject* plcmgmt_ini(void);

/* As plcmgmt_ini, but a first call binds the object to the named capture
 * interface alone (the adapter table is not scanned). A NULL or empty name
 * behaves as plcmgmt_ini; an existing object is returned unchanged. */
PLCMGMT_EXPORT PlcmgmtObject* plcmgmt_ini_iface(const char* iface);

/* Destroys the driver object and every layer, joining the library's threads.
 * Safe when nothing exists; the next plcmgmt_ini starts afresh. May be called
 * from any thread (not from an indication callback): a command waiting for
 * its confirmation on another thread ends at once with status 0, and calls in
 * progress are waited for before anything is freed; calls that start
 * meanwhile wait and then build a new driver object. An indication callback
 * that is running is waited for: it must return. */
PLCMGMT_EXPORT void plcmgmt_close(void);

/* ---- Choosing the target adapter -------------------------------------- */

/* Each open function selects a host adapter, derives the keys of the device
 * password dpw and addresses every later command to the adapter device_mac.
 * They build the driver object first if there is none. 1 on success; 0, with
 * the previous selection and keys left in place, when an argument is NULL,
 * device_mac is not the full form "00:1F:84:10:00:01" (six pairs of
 * hexadecimal digits, either case; "0:1F:84:10:0:1" is refused), dpw has
 * more than 64 characters or no host adapter matches. The _Legacy variants
 * derive the device access key the way older adapters do. */

/* host_mac selects the host adapter by address; its letters a to f count as
 * upper case. */
PLCMGMT_EXPORT unsigned char plcmgmt_open_by_MAC(const char* host_mac, const char* device_mac, const char* dpw);
PLCMGMT_EXPORT unsigned char plcmgmt_open_by_MAC_Legacy(const char* host_mac, const char* device_mac,
                                                        const char* dpw);
/* device_name selects the host adapter by its exact capture device name. */
PLCMGMT_EXPORT unsigned char plcmgmt_open_by_devicename(const char* device_name, const char* device_mac,
                                                        const char* dpw);
PLCMGMT_EXPORT unsigned char plcmgmt_open_by_devicename_Legacy(const char* device_name, const char* device_mac,
                                                               const char* dpw);
/* Uses the interface given to plcmgmt_ini_iface; 0 when the object was built
 * for every adapter. */
PLCMGMT_EXPORT unsigned char plcmgmt_open(const char* device_mac, const char* dpw);

/* Sets MMV_used, the message version of every later request. Callers pass
 * the version the local adapter answered discovery with. */
PLCMGMT_EXPORT void plcmgmt_set_mmv(uint8_t mmv);

/* ---- Host adapters ---------------------------------------------------- */

typedef struct net_dev_address {
    struct net_dev_address* next;
    char* address; /* dotted IPv4 text */
} net_dev_address;

/* One usable host Ethernet adapter (loopback adapters and adapters without a
 * readable Ethernet address are left out). */
typedef struct net_dev {
    struct net_dev* next;
    uint8_t index;             /* 1-based position in the capture library's device list; may have gaps */
    char* name;                /* capture device name */
    char* description;         /* "No description available" when there is none */
    char* mac;                 /* upper-case MAC address text */
    net_dev_address* addresses; /* IPv4 addresses; NULL when there are none */
} net_dev;

/* A new copy of the adapter table, in table order; NULL when it is empty.
 * The table is scanned first when it is empty or refresh is 1; otherwise the
 * table of the last scan is copied. Release with plcmgmt_freealldevs. */
PLCMGMT_EXPORT net_dev* plcmgmt_findalldevs(int32_t refresh);
/* Frees every record and text of a list from plcmgmt_findalldevs; NULL is
 * allowed. */
PLCMGMT_EXPORT void plcmgmt_freealldevs(net_dev* devs);

/* Writes the 6-byte Ethernet address of the named adapter to out. 0 when len
 * is not 6, a pointer is NULL, no adapter has that name or its address is
 * unknown (out is then left as it was). On an object bound to one interface
 * (plcmgmt_ini_iface) that interface's address is written whatever the
 * name. Builds the driver object first if there is none. */
PLCMGMT_EXPORT unsigned char plcmgmt_getMAC_by_devicename(const char* device_name, uint8_t len, uint8_t* out);

/* Writes the current Ethernet address of the named interface to out as
 * upper-case MAC address text (out holds at least 18 bytes). 1 on success;
 * 0, with out untouched, when the name is NULL or names no Ethernet
 * interface. */
PLCMGMT_EXPORT int plcmgmt_GetMacAddress(const char* name, char* out);

/* ---- MAC address texts ------------------------------------------------- */

/* 1 for six groups of one or two hexadecimal digits (either case) joined by
 * single ':' characters and nothing else (11 to 17 characters); else 0. */
PLCMGMT_EXPORT unsigned char plcmgmt_checkMacAddrFormat(const char* text);
/* Fills 6 bytes from the full 17-character form: byte i from the characters
 * at 3i and 3i + 1; the separators are not looked at. Pass the full form:
 * "0:1:2:3:4:5" does not convert to 00:01:02:03:04:05. */
PLCMGMT_EXPORT void plcmgmt_ConvertMACAddress(const char* text, unsigned char* mac);

/* ---- Checksums and keys ------------------------------------------------ */

/* CRC-32 of IEEE 802.3 over length bytes (reflected, initial value all ones,
 * final inversion); a negative length counts as 0. */
PLCMGMT_EXPORT uint32_t plcmgmt_CRC32(const unsigned char* data, int32_t length);

/* 1 and the 16-byte network membership key in nmk for a network password of
 * 8 to 64 characters; 0 and nothing written otherwise. */
PLCMGMT_EXPORT int plcmgmt_GenerateNMK(const char* npw, unsigned char* nmk);
/* 1 and the 16-byte device access key in dak for a device password of 16 to
 * 64 characters; 0 and nothing written otherwise. */
PLCMGMT_EXPORT int plcmgmt_GenerateDAK(const char* dpw, unsigned char* dak);
/* Writes the 7-byte network identifier of a 16-byte NMK; bits 4 and 5 of the
 * last byte carry the security level. NULL pointers write nothing. */
PLCMGMT_EXPORT void plcmgmt_GenerateNID(const unsigned char* nmk, uint8_t level, unsigned char* nid);
/* Drops every ':' from text, upper-cases the rest and writes the device
 * password made from it ("XXXX-XXXX-XXXX-XXXX") as a record of at least 65
 * bytes: the length (19), then a 64-byte text area, cleared, holding the
 * NUL-terminated password. 1 on success; 0 with nothing written for NULL
 * pointers or a text longer than 64 characters without its colons. */
PLCMGMT_EXPORT int plcmgmt_GenerateDPW(const char* text, unsigned char* record);

/* ---- Versions ---------------------------------------------------------- */

typedef struct plcmgmt_version_info {
    uint8_t major;
    uint8_t minor;
    uint32_t build;
    uint8_t extra;
} plcmgmt_version_info;

/* Fills info with the library's version (nothing when NULL); returns info. */
PLCMGMT_EXPORT plcmgmt_version_info* plcmgmt_version(plcmgmt_version_info* info);
/* The capture library's own version text; owned by the capture library. */
PLCMGMT_EXPORT const char* plcmgmt_pcap_version(void);

#ifdef __cplusplus
}
#endif

#endif
