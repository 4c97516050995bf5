/* Device parameters and control: the numbered configuration parameters of an
 * adapter (each an array of 1-, 2-, 3- or 4-byte values), restart, factory
 * reset, power saving and a small status table.
 *
 * Every Exec_ function runs one transaction with the adapter chosen by the
 * last open call and fills the caller's result record: status (see types.h),
 * the error record when status is 2, and the decoded answer, valid only when
 * status is 1. The values of a parameter read are allocated by the library
 * and belong to the caller until Free_APFW_GET_PARAM_CNF returns them; it
 * leaves the record so that a second call does nothing, and does nothing for
 * a null pointer. A null result pointer ends the process (assertion log). */
#ifndef PLCMGMT_PARAM_COMMANDS_H
#define PLCMGMT_PARAM_COMMANDS_H

#include <stdint.h>

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Reading a parameter. ---- */

typedef struct tS_APFW_GET_PARAM_CNF {
    uint32_t width;   /* bytes of each value on the wire, 1 to 4; 0 for an unknown parameter */
    uint16_t count;   /* number of values */
    uint32_t* values; /* count values, zero-extended; null when count is 0 */
} tS_APFW_GET_PARAM_CNF;

typedef struct tS_APFW_GET_PARAM_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_APFW_GET_PARAM_CNF cnf;
} tS_APFW_GET_PARAM_Result;

PLCMGMT_EXPORT void Exec_APFW_GET_PARAM(uint16_t param_id, tS_APFW_GET_PARAM_Result* result);
PLCMGMT_EXPORT void Free_APFW_GET_PARAM_CNF(tS_APFW_GET_PARAM_CNF* cnf);

/* ---- Writing one parameter. ---- */

/* width is the width code the adapter is to store (only its low byte is
 * sent); it is independent of the C type of the values. count is at least 1:
 * 0, or a null values pointer, ends the process (assertion log). */
typedef struct tS_APFW_SET_COMMON_PARAM_REQ {
    uint16_t param_id;
    uint32_t width;
    uint16_t count;
} tS_APFW_SET_COMMON_PARAM_REQ;

/* The fields of tS_APFW_SET_COMMON_PARAM_REQ, then the caller's values. */
typedef struct tS_APFW_SET_U8_PARAM_REQ {
    uint16_t param_id;
    uint32_t width;
    uint16_t count;
    const uint8_t* values; /* each sent as 1 byte */
} tS_APFW_SET_U8_PARAM_REQ;

typedef struct tS_APFW_SET_U16_PARAM_REQ {
    uint16_t param_id;
    uint32_t width;
    uint16_t count;
    const uint16_t* values; /* each sent as 2 bytes */
} tS_APFW_SET_U16_PARAM_REQ;

typedef struct tS_APFW_SET_U24_PARAM_REQ {
    uint16_t param_id;
    uint32_t width;
    uint16_t count;
    const uint32_t* values; /* each sent as 4 bytes, like the 32-bit form */
} tS_APFW_SET_U24_PARAM_REQ;

typedef struct tS_APFW_SET_U32_PARAM_REQ {
    uint16_t param_id;
    uint32_t width;
    uint16_t count;
    const uint32_t* values; /* each sent as 4 bytes */
} tS_APFW_SET_U32_PARAM_REQ;

typedef struct tS_APFW_SET_PARAM_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint32_t result_code; /* 0 stored, 1 refused */
} tS_APFW_SET_PARAM_Result;

/* A request too long for one message (more than 16 fragments, about 23,900
 * bytes on the wire) is not sent: status PLCMGMT_STATUS_REQUEST_TOO_LONG. */
PLCMGMT_EXPORT void Exec_APFW_SET_U8_PARAM(tS_APFW_SET_U8_PARAM_REQ req, tS_APFW_SET_PARAM_Result* result);
PLCMGMT_EXPORT void Exec_APFW_SET_U16_PARAM(tS_APFW_SET_U16_PARAM_REQ req, tS_APFW_SET_PARAM_Result* result);
PLCMGMT_EXPORT void Exec_APFW_SET_U24_PARAM(tS_APFW_SET_U24_PARAM_REQ req, tS_APFW_SET_PARAM_Result* result);
PLCMGMT_EXPORT void Exec_APFW_SET_U32_PARAM(tS_APFW_SET_U32_PARAM_REQ req, tS_APFW_SET_PARAM_Result* result);

/* ---- Writing several parameters in one message. ---- */

/* One parameter of a multiple write. values points to count values of the C
 * type of the width: uint8_t for 1, uint16_t for 2, uint32_t for 3 and 4
 * (24-bit values travel as 4 bytes, as in Exec_APFW_SET_U24_PARAM). A node
 * of another width is sent with its header only. */
typedef struct tS_APFW_PARAM_NODE {
    struct tS_APFW_PARAM_NODE* next;
    uint16_t param_id;
    uint32_t width;
    uint16_t count;
    const void* values;
} tS_APFW_PARAM_NODE;

/* Caller-owned list of num_params nodes linked through next. */
typedef struct tS_APFW_SET_MULTIPLE_PARAM_REQ {
    uint16_t num_params;
    tS_APFW_PARAM_NODE* first_param;
} tS_APFW_SET_MULTIPLE_PARAM_REQ;

/* The adapter stores all parameters or none. A null request, or a node with
 * values but a null values pointer, ends the process (assertion log). */
PLCMGMT_EXPORT void Exec_APFW_SET_MULTIPLE_PARAM(const tS_APFW_SET_MULTIPLE_PARAM_REQ* req,
                                                 tS_APFW_SET_PARAM_Result* result);

/* ---- Control. ---- */

typedef struct tS_APCM_STA_RESTART_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint32_t result_code; /* 0 or 1 */
} tS_APCM_STA_RESTART_Result;

/* The adapter leaves the network while it restarts; close and open again
 * before the next command to it. */
PLCMGMT_EXPORT void Exec_APCM_STA_RESTART(tS_APCM_STA_RESTART_Result* result);

typedef struct tS_APFW_FACTORY_RESET_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
} tS_APFW_FACTORY_RESET_Result;

/* argument is sent as given. The adapter restarts as for Exec_APCM_STA_RESTART. */
PLCMGMT_EXPORT void Exec_APFW_FACTORY_RESET(uint8_t argument, tS_APFW_FACTORY_RESET_Result* result);

typedef struct tS_APFW_SET_PSS_CMD_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint8_t result_code; /* the first byte of the answer, as received */
} tS_APFW_SET_PSS_CMD_Result;

/* Power saving; command is sent as given. */
PLCMGMT_EXPORT void Exec_APFW_SET_PSS_CMD(uint8_t command, tS_APFW_SET_PSS_CMD_Result* result);

typedef struct tS_APFW_STA_GET_STATUS_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint8_t num_entries; /* at most 2 */
    uint32_t entry_ids[2];
    uint8_t flag_a[2]; /* 1 when the adapter sent 0 for it */
    uint8_t flag_b[2]; /* 1 when the adapter sent 0 for it */
} tS_APFW_STA_GET_STATUS_Result;

PLCMGMT_EXPORT void Exec_APFW_STA_GET_STATUS(tS_APFW_STA_GET_STATUS_Result* result);

#ifdef __cplusplus
}
#endif

#endif
