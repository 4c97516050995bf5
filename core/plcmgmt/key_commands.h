/* Key and authorization commands: the network membership key (NMK) and
 * network identifier (NID) an adapter uses, and the admission of another
 * station into a network.
 *
 * Every Exec_ function runs one transaction with the adapter chosen by the
 * last open call and fills the caller's result record: status (see types.h),
 * the error record when status is 2, and result_code, valid only when status
 * is 1. A result_code outside the range the adapter may answer gives status
 * 3. A null result pointer ends the process (assertion log). */
#ifndef PLCMGMT_KEY_COMMANDS_H
#define PLCMGMT_KEY_COMMANDS_H

#include <stdbool.h>
#include <stdint.h>

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Network membership key. ---- */

/* The adapter derives the NID from the NMK and the security level itself. */
typedef struct tS_APCM_SET_KEY_USE_DEFAULT_NID_REQ {
    uint8_t nmk[16]; /* e.g. from plcmgmt_GenerateNMK */
    uint8_t security_level;
} tS_APCM_SET_KEY_USE_DEFAULT_NID_REQ;

typedef struct tS_APCM_SET_KEY_USE_NID_ASSOC_REQ {
    uint8_t nmk[16];
    uint8_t nid[7];
} tS_APCM_SET_KEY_USE_NID_ASSOC_REQ;

typedef struct tS_APCM_SET_KEY_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint32_t result_code; /* the adapter's answer, 0 to 2; 0 means the key was taken */
} tS_APCM_SET_KEY_Result;

PLCMGMT_EXPORT void Exec_APCM_SET_KEY_USE_DEFAULT_NID(tS_APCM_SET_KEY_USE_DEFAULT_NID_REQ req,
                                                      tS_APCM_SET_KEY_Result* result);
PLCMGMT_EXPORT void Exec_APCM_SET_KEY_USE_NID_ASSOC(tS_APCM_SET_KEY_USE_NID_ASSOC_REQ req,
                                                    tS_APCM_SET_KEY_Result* result);

/* ---- Admission of another station. ---- */

/* The station to admit: its device access key (DAK) and its address. */
typedef struct tS_APCM_AUTHORIZE_BASE_REQ {
    uint8_t dak[16];
    uint8_t mac[6];
} tS_APCM_AUTHORIZE_BASE_REQ;

/* The fields of tS_APCM_AUTHORIZE_BASE_REQ, then the network to admit the
 * station into (45 bytes, no padding). */
typedef struct tS_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO_REQ {
    uint8_t dak[16];
    uint8_t mac[6];
    uint8_t nmk[16];
    uint8_t nid[7];
} tS_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO_REQ;

/* The fields of tS_APCM_AUTHORIZE_BASE_REQ, then the network's NMK (38
 * bytes); the adapter derives the NID. */
typedef struct tS_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ_REQ {
    uint8_t dak[16];
    uint8_t mac[6];
    uint8_t nmk[16];
} tS_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ_REQ;

typedef struct tS_APCM_AUTHORIZE_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint32_t result_code; /* the adapter's answer, 0 to 5 */
} tS_APCM_AUTHORIZE_Result;

/* Admits the station into the adapter's own network. option is sent as given. */
PLCMGMT_EXPORT void Exec_APCM_AUTHORIZE_USING_CURRENT_AUTH_INFO(tS_APCM_AUTHORIZE_BASE_REQ req, uint8_t option,
                                                                tS_APCM_AUTHORIZE_Result* result);
PLCMGMT_EXPORT void Exec_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO(tS_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO_REQ req,
                                                                tS_APCM_AUTHORIZE_Result* result);
PLCMGMT_EXPORT void Exec_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ(tS_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ_REQ req,
                                                              uint8_t option, tS_APCM_AUTHORIZE_Result* result);

/* Registers callback for the adapters' authorization indications. It runs on
 * the library's receive thread with the indication's payload, which is valid
 * only during the call, and must not start a command. */
PLCMGMT_EXPORT void Suscribe_APCM_AUTHORIZE_IND(void (*callback)(unsigned char* data, unsigned short len));
/* Removes every registration of callback; afterwards it is not running and
 * will not be called again. Returns true. */
PLCMGMT_EXPORT bool Unsubscribe_APCM_AUTHORIZE_IND(void (*callback)(unsigned char* data, unsigned short len));

/* ---- Single-request commands. ---- */

typedef struct tS_APCM_UKE_CMD_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    uint8_t result_code; /* the first byte of the answer, as received */
} tS_APCM_UKE_CMD_Result;

/* command is sent as given. */
PLCMGMT_EXPORT void Exec_APCM_UKE_CMD(uint8_t command, tS_APCM_UKE_CMD_Result* result);

typedef struct tS_APL2C_AUTH_REQ {
    uint8_t first_mac[6];
    uint8_t second_mac[6];
} tS_APL2C_AUTH_REQ;

/* True when the adapter answered at all (its answer is not examined). */
PLCMGMT_EXPORT bool Exec_APL2C_AUTH(tS_APL2C_AUTH_REQ req);

#ifdef __cplusplus
}
#endif

#endif
