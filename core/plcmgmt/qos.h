/* QoS classifier rules: an adapter sorts outgoing traffic into channel access
 * priorities with a table of rules kept in one byte-array parameter of its
 * non-volatile configuration (the NVRAM data). These functions convert
 * between rule records and that table and read, write or clear it with the
 * parameter commands. */
#ifndef PLCMGMT_QOS_H
#define PLCMGMT_QOS_H

#include <stdint.h>

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Which table a chip family keeps, and in which parameter. format 0: 1300
 * bytes (52 rules); any other format: 1000 bytes (40 rules). */
typedef struct tS_plcmgmt_QoS_ParameterSel {
    uint32_t format;
    uint16_t param_id;
} tS_plcmgmt_QoS_ParameterSel;

/* Channel access priority. */
typedef enum tE_CAP {
    PLCMGMT_CAP_0 = 0,
    PLCMGMT_CAP_1 = 1,
    PLCMGMT_CAP_2 = 2,
    PLCMGMT_CAP_3 = 3,
    PLCMGMT_CAP_4 = 4,
    PLCMGMT_CAP_5 = 5,
    PLCMGMT_CAP_6 = 6,
    PLCMGMT_CAP_7 = 7
} tE_CAP;

/* Classifier types, with the value each matches and its size in bytes:
 *  0 Ethernet destination address (6)   13 TCP destination port (2)
 *  1 Ethernet source address (6)        14 UDP source port (2)
 *  2 VLAN user priority (1)             15 UDP destination port (2)
 *  3 VLAN identifier (2)                16 vendor (3)
 *  4 IPv4 type of service (1)           17 vendor (2)
 *  5 IPv4 protocol (1)                  18 vendor (1)
 *  6 IPv4 source address (4)            19 IPv4 multicast address (3)
 *  7 IPv4 destination address (4)       20 vendor (2)
 *  8 IPv6 traffic class (1)             21 unicast address (1)
 *  9 IPv6 flow label (3)                22 vendor (3)
 * 10 IPv6 source address (16)           23 vendor (2)
 * 11 IPv6 destination address (16)      24 IGMP (5)
 * 12 TCP source port (2)
 * 255 marks an unused classifier slot. */
#define PLCMGMT_CLASSIFIER_NONE 255

/* One rule: traffic that matches every classifier gets priority cap. */
typedef struct st_QoSRuleNoDiag {
    uint32_t cap;                /* tE_CAP */
    uint8_t num_classifiers;     /* 0 to 4 */
    uint32_t classifier_types[4]; /* PLCMGMT_CLASSIFIER_NONE beyond num_classifiers */
    uint8_t values_length;       /* meaningful bytes in values, at most 16 */
    uint8_t values[16];          /* the classifiers' values in order, each as long as its type's size */
} st_QoSRuleNoDiag;

/* The classifier part of a rule. */
typedef struct st_ClassifRule {
    uint8_t num_classifiers;
    uint32_t classifier_types[4];
    uint8_t values_length;
    uint8_t values[16];
} st_ClassifRule;

/* One classifier taken out of a rule. */
typedef struct st_ClassifEntry {
    uint32_t type;
    uint8_t size;      /* bytes of the value */
    uint8_t value[16]; /* the value, the rest zero */
} st_ClassifEntry;

/* Results of plcmgmt_SetQoSRules and plcmgmt_WriteDataNVRAM. */
typedef enum tE_SetQoSRulesResult {
    PLCMGMT_QOS_NO_RULES = 0,        /* the rule count was 0; nothing sent */
    PLCMGMT_QOS_NO_RULE_ARRAY = 1,   /* the rule array was null; nothing sent */
    /* more rules than the table has slots, or a rule with more than four
     * classifiers; nothing sent */
    PLCMGMT_QOS_RULES_DO_NOT_FIT = 2,
    PLCMGMT_QOS_RULES_STORED = 13,   /* table built (and accepted by the adapter) */
    PLCMGMT_QOS_RULES_REFUSED = 14   /* the adapter refused the table or did not answer */
} tE_SetQoSRulesResult;

/* Size in bytes of a classifier type's value. A type above 24 is a caller
 * error: the error log gets the type and the process ends. */
PLCMGMT_EXPORT uint8_t plcmgmt_classifier_size(uint32_t type);
/* Category of a classifier type: 0 small number, 1 Ethernet address, 2 IPv4
 * address, 3 IPv6 address, 4 and 5 vendor groups. A type above 24 ends the
 * process as for plcmgmt_classifier_size. */
PLCMGMT_EXPORT uint8_t plcmgmt_classifier_type(uint32_t type);

/* Builds the stored table for count rules into table, which holds the
 * table's size (1300 or 1000 bytes); slots without a rule are 0xFF. Returns
 * PLCMGMT_QOS_NO_RULES, PLCMGMT_QOS_NO_RULE_ARRAY, PLCMGMT_QOS_RULES_DO_NOT_FIT
 * (table untouched) or PLCMGMT_QOS_RULES_STORED. values_length above 16
 * stores the 16 bytes there are. */
PLCMGMT_EXPORT tE_SetQoSRulesResult plcmgmt_WriteDataNVRAM(tS_plcmgmt_QoS_ParameterSel sel, uint8_t count,
                                                           const st_QoSRuleNoDiag* rules, uint8_t* table);
/* Decodes a stored table (the table's size in bytes) into rules, which holds
 * 52 (format 0) or 40 rules, and the number of rules into *count. Returns 1,
 * or 0 (with *count 0) for a malformed table: a slot marked 1, priority
 * bits that are not a rule's, more than four classifiers, or a classifier
 * type that is neither 0 to 24 nor 255. */
PLCMGMT_EXPORT int plcmgmt_ReadDataNVRAM(tS_plcmgmt_QoS_ParameterSel sel, const uint8_t* table, uint8_t* count,
                                         st_QoSRuleNoDiag* rules);

/* Writes count rules to the adapter. PLCMGMT_QOS_RULES_STORED when the
 * adapter took them, PLCMGMT_QOS_RULES_REFUSED when it refused them or did
 * not answer; the other results send nothing. */
PLCMGMT_EXPORT tE_SetQoSRulesResult plcmgmt_SetQoSRules(tS_plcmgmt_QoS_ParameterSel sel, uint8_t count,
                                                        const st_QoSRuleNoDiag* rules);
/* Reads the adapter's rules into rules (room for 52 or 40, as for
 * plcmgmt_ReadDataNVRAM) and their number into *count. 1 on success; 0 when
 * a pointer is null, the read fails, or the adapter's table is not one. */
PLCMGMT_EXPORT int plcmgmt_GetQoSRules(tS_plcmgmt_QoS_ParameterSel sel, uint8_t* count, st_QoSRuleNoDiag* rules);
/* Removes every rule. 1 when the adapter took the empty table, else 0. */
PLCMGMT_EXPORT int plcmgmt_ClearQoSRules(tS_plcmgmt_QoS_ParameterSel sel);

/* Splits the value bytes of a rule into one entry per classifier; entries
 * whose type is PLCMGMT_CLASSIFIER_NONE are left untouched. Returns 1, or 0
 * when the rule has more than four classifiers or their values do not fit
 * in the 16 bytes (the entries before that one are filled). A type above 24
 * ends the process as for plcmgmt_classifier_size. */
PLCMGMT_EXPORT int plcmgmt_ExtractClassifRule(st_ClassifRule rule, st_ClassifEntry* entries);

#ifdef __cplusplus
}
#endif

#endif
