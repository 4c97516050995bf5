/* Types shared by every part of the libplcmgmt C interface. */
#ifndef PLCMGMT_TYPES_H
#define PLCMGMT_TYPES_H

#include <stdint.h>

#if defined(__GNUC__)
#define PLCMGMT_EXPORT __attribute__((visibility("default")))
#else
#define PLCMGMT_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The status at the head of every command's result record. */
#define PLCMGMT_STATUS_NO_CONFIRMATION 0 /* nothing arrived within all attempts */
#define PLCMGMT_STATUS_DECODED 1         /* the confirmation arrived and was decoded */
#define PLCMGMT_STATUS_ERROR_CNF 2       /* the adapter answered with its error confirmation */
#define PLCMGMT_STATUS_UNEXPECTED 3      /* another message type, or too short or inconsistent */
#define PLCMGMT_STATUS_REQUEST_TOO_LONG 4  /* the request needs more than 16 fragments; nothing was sent */

/* The adapter's error confirmation (message type 0xA069), as received. */
typedef struct tS_APL2C_ERROR_CNF {
    uint8_t error_code;      /* byte 0 */
    uint8_t error_subcode;   /* byte 1 */
    uint16_t error_argument; /* bytes 2 and 3, little-endian */
} tS_APL2C_ERROR_CNF;

/* Management message version written into every request; 1 selects the
 * CRC-protected, encrypted body. Initially 2; set with plcmgmt_set_mmv. */
extern PLCMGMT_EXPORT unsigned char MMV_used;

#ifdef __cplusplus
}
#endif

#endif
