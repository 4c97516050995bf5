/* Firmware upgrade: firmware and configuration images loaded into the
 * adapter chosen by the last open call. An image is one file of a known
 * kind; a package is a tar archive of several. Each file travels as a start
 * request naming its kind, then numbered blocks of up to 512 bytes, each one
 * transaction (300 ms, 100 attempts at most per block).
 *
 * Failures come back as false and a code with its text in the caller's
 * tS_UpgradeErrorInfo:
 *   -1 "Link is down"              no answer to an upgrade request
 *   -2 "APL2C_ERROR.CNF arrived"   the adapter's error confirmation
 *   -3 "UNDEF ERROR arrived"       any other failure of the transaction
 *   -4 "Cannot open crv file" / "Cannot read crv file"
 *                                  the package cannot be opened, holds no
 *                                  file, or is refused (a member with an
 *                                  absolute name, a ".." component or a
 *                                  link, more than 10 members, a bad or
 *                                  unknown header); "Cannot read crv file:
 *                                  no member is a known image" when no
 *                                  member's name gives its kind
 *    1 "File not found"            the image cannot be found, opened or read
 *                                  whole, its kind is above 13, or it needs
 *                                  more blocks than a 16-bit number counts
 *                                  ("File too large")
 *   other                          the adapter refused: its code, or 5 with
 *                                  its message whenever it sent one
 * Partial uploads are not rolled back. Null path or error info pointers end
 * the process (assertion log). */
#ifndef PLCMGMT_UPGRADE_H
#define PLCMGMT_UPGRADE_H

#include <stdint.h>

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The kind of an image; the start request names it (in brackets). */
typedef enum tE_UpgradeType {
    PLCMGMT_UPGRADE_BINIMAGE = 0,          /* "binimage" */
    PLCMGMT_UPGRADE_PARAMCONFIG = 1,       /* "paramconfig00" */
    PLCMGMT_UPGRADE_HEADERINFO = 2,        /* "headerinfo00" */
    PLCMGMT_UPGRADE_MICROCODE = 3,         /* "microcode" */
    PLCMGMT_UPGRADE_RALINKCFG = 4,         /* "ralinkcfg" */
    PLCMGMT_UPGRADE_RALINKBIN = 5,         /* "ralinkbin" */
    PLCMGMT_UPGRADE_SMALLBINIMAGE = 6,     /* "smallbinimage" */
    PLCMGMT_UPGRADE_TR069_BINIMAGE = 7,    /* "tr069_binimage" */
    PLCMGMT_UPGRADE_TR069_CFGIMAGE = 8,    /* "tr069_cfgimage" */
    PLCMGMT_UPGRADE_TR069_SSLCFG = 9,      /* "tr069_sslcfg" */
    PLCMGMT_UPGRADE_TR069B_CFGIMAGE = 10,  /* "tr069b_cfgimage" */
    PLCMGMT_UPGRADE_TR069_SSLCPECERT = 11, /* "tr069_sslcpecert" */
    PLCMGMT_UPGRADE_RAW = 12,              /* "raw" */
    PLCMGMT_UPGRADE_NULLBINIMAGE = 13      /* "nullbinimage" */
} tE_UpgradeType;

/* Caller-owned. */
typedef struct tS_UpgradeErrorInfo {
    int32_t code;
    char text[80]; /* NUL-terminated */
} tS_UpgradeErrorInfo;

#define PLCMGMT_UPGRADE_BLOCK_OCTETS 512

/* Upgrade commands. */
#define PLCMGMT_UPGRADE_COMMAND_START 2
#define PLCMGMT_UPGRADE_COMMAND_BLOCK 4

/* One upgrade request. length is at most 514 (the size of data; anything
 * larger ends the process, assertion log); adapters take at most 512. The
 * block number travels only with command 4. */
typedef struct tS_APFW_UPGRADE_REQ {
    uint8_t first_byte; /* 0 */
    uint16_t length;
    uint32_t command; /* only the low 16 bits are sent */
    uint16_t block_number;
    uint8_t data[514];
} tS_APFW_UPGRADE_REQ;

/* The adapter's answer. code 3 means accepted. message, when not null, is
 * the adapter's text, allocated by the library and returned with
 * Free_APFW_UPGRADE_CNF; an adapter that sends a message makes code 5, and
 * an answer too short (or whose message runs past its end) gives code 5 with
 * "wrong format packet received from PLC device". */
typedef struct tS_APFW_UPGRADE_CNF {
    uint8_t upgrade_status;
    uint32_t code;
    uint16_t block_number;
    char* message;
} tS_APFW_UPGRADE_CNF;

typedef struct tS_APFW_UPGRADE_Result {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    tS_APFW_UPGRADE_CNF cnf;
} tS_APFW_UPGRADE_Result;

/* One upgrade transaction. */
PLCMGMT_EXPORT void Exec_APFW_UPGRADE(tS_APFW_UPGRADE_REQ req, tS_APFW_UPGRADE_Result* result);
/* Frees message and sets it to null; null does nothing. */
PLCMGMT_EXPORT void Free_APFW_UPGRADE_CNF(tS_APFW_UPGRADE_CNF* cnf);

/* Loads one image file of the given kind: the start request, blocks 1 to N
 * of 512 bytes, then block N + 1 with the rest (empty when the size is a
 * multiple of 512). Returns 1 on success, 0 on failure. */
PLCMGMT_EXPORT unsigned char plcmgmt_upgrade(const char* path, tE_UpgradeType kind, tS_UpgradeErrorInfo* error);

/* A parameter-configuration image ("paramconfig00") the way older firmware
 * takes it: as plcmgmt_upgrade, but no empty last block when the size is a
 * multiple of 512. */
PLCMGMT_EXPORT unsigned char plcmgmt_upgrade_paramconfig_oldFWversions(const char* path, tS_UpgradeErrorInfo* error);

/* Loads every image of a tar package. The package is extracted into a fresh
 * private directory, removed afterwards whatever the outcome. Members are
 * recognised by name; every member of a kind other than binimage is loaded
 * first, in archive order ("Downloading file '<name>'" on standard output),
 * and a failure ends the upgrade; then the first binimage member, whose
 * result is the result (1 when there is none). A package without any
 * member of a known kind sends nothing and fails with -4. */
PLCMGMT_EXPORT unsigned char plcmgmt_upgrade_crv(const char* path, tS_UpgradeErrorInfo* error);

/* Test entries that send malformed upgrade sequences: a start for
 * "binimage", block 1 with 512 bytes beginning with a fixed pattern (16 bytes,
 * or 32 in the _tisa form), then block 1 again with 100 bytes. The result is
 * 1 when the last error code is not negative; the _tisa form stops after a
 * failed start or first block. */
PLCMGMT_EXPORT unsigned char plcmgmt_upgrade_send_bad_pkt(tS_UpgradeErrorInfo* error);
PLCMGMT_EXPORT unsigned char plcmgmt_upgrade_send_bad_pkt_tisa(tS_UpgradeErrorInfo* error);

/* The matching faulty sequence, then the package upgrade, in which members
 * of the given kind carry only percentage (0 to 100; values outside are
 * taken as the nearer bound) of their full blocks, followed by the rest of
 * the file's last partial block. With 0 every full block is sent, no last
 * block, and the member fails. */
PLCMGMT_EXPORT unsigned char plcmgmt_upgrade_test_crv(const char* path, tE_UpgradeType kind, int percentage,
                                                      tS_UpgradeErrorInfo* error);
PLCMGMT_EXPORT unsigned char plcmgmt_upgrade_test_crv_tisa(const char* path, tE_UpgradeType kind, int percentage,
                                                           tS_UpgradeErrorInfo* error);

/* Progress of every upgrade in this process, for front ends: called on the
 * caller's thread after the start request (blocks_sent 0) and after each
 * accepted block, with the image's path (a package member's name inside
 * the package) and the blocks of the whole file. Null unregisters. */
typedef void (*plcmgmt_upgrade_progress_fn)(const char* file_name, uint32_t blocks_sent, uint32_t blocks_total);
PLCMGMT_EXPORT void plcmgmt_set_upgrade_progress_callback(plcmgmt_upgrade_progress_fn callback);

#ifdef __cplusplus
}
#endif

#endif
