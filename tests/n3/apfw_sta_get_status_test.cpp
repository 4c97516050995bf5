/*
 * Checks how a status table of at most two entries is decoded. Each entry is an id byte and two
 * flag bytes sent inverted, so 0 on the wire becomes 1 in the record and 1 becomes 0. The decoder
 * needs the entry-count byte plus at least three more bytes. It takes exact length under MMV 1 and
 * allows trailing padding under MMV 2. It refuses flag bytes other than 0 or 1, answers shorter
 * than the count announces, and more entries than the record holds. A scenario adapter then shows
 * the table read end to end.
 */
#include "n3/apfw_sta_get_status.h"

#include <gtest/gtest.h>

#include <cstring>

#include "n3/key_param_testing.h"

namespace {

using keyparamtest::Bytes;

// Expected contents of one decoded entry, with the flags as the record stores them, not as sent.
struct TEntry {
    uint32_t id;
    uint8_t flagA;
    uint8_t flagB;
};

struct TStatusRow {
    const char* name;
    unsigned char mmv;
    Bytes payload;
    int status;
    std::vector<TEntry> entries;  // checked when status is 1
};

// A count of 0 with three zero bytes is the shortest answer. Two entries need seven bytes, so an
// eighth byte is refused under MMV 1 and allowed under MMV 2.
const TStatusRow kStatusRows[] = {
    {"one entry",
     1,
     {
         0x01,  // entries
         0x05,  // id
         0x00,  // flag a: 0 means set
         0x01,  // flag b: clear
     },
     PLCMGMT_STATUS_DECODED,
     {{5, 1, 0}}},
    {"two entries",
     1,
     {
         0x02,              // entries
         0x05, 0x00, 0x01,  // entry 0
         0x09, 0x01, 0x00,  // entry 1
     },
     PLCMGMT_STATUS_DECODED,
     {{5, 1, 0}, {9, 0, 1}}},
    {"no entries in the shortest answer", 1, {0x00, 0x00, 0x00, 0x00}, PLCMGMT_STATUS_DECODED, {}},
    {"three bytes", 1, {0x01, 0x05, 0x00}, PLCMGMT_STATUS_UNEXPECTED, {}},
    {"MMV 1: eight bytes", 1, {0x02, 0x05, 0x00, 0x01, 0x09, 0x01, 0x00, 0x00}, PLCMGMT_STATUS_UNEXPECTED, {}},
    {"MMV 2: padded to eight bytes",
     2,
     {0x02, 0x05, 0x00, 0x01, 0x09, 0x01, 0x00, 0x00},
     PLCMGMT_STATUS_DECODED,
     {{5, 1, 0}, {9, 0, 1}}},
    {"flag a not 0 or 1", 1, {0x01, 0x05, 0x02, 0x00}, PLCMGMT_STATUS_UNEXPECTED, {}},
    {"flag b not 0 or 1", 1, {0x01, 0x05, 0x00, 0x02}, PLCMGMT_STATUS_UNEXPECTED, {}},
    {"two entries announced, one sent", 1, {0x02, 0x05, 0x00, 0x01}, PLCMGMT_STATUS_UNEXPECTED, {}},
    {"more entries than the record holds",
     2,
     {0x03, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03, 0x00, 0x00},
     PLCMGMT_STATUS_UNEXPECTED,
     {}},
};

TEST(ApfwStaGetStatusDecode, EntriesOfIdAndTwoInvertedFlags) {
    for (const TStatusRow& row : kStatusRows) {
        SCOPED_TRACE(row.name);
        keyparamtest::ScopedMmv mmv(row.mmv);
        tS_APFW_STA_GET_STATUS_Result result;
        // Fills the record with 0xA5 so any field the decoder does not write shows up.
        std::memset(&result, 0xA5, sizeof result);
        ASSERT_EQ(keyparamtest::DecodePayload(row.payload, result, DecodeStaGetStatusConfirmation), row.status);
        if (row.status != PLCMGMT_STATUS_DECODED)
            continue;
        ASSERT_EQ(result.num_entries, row.entries.size());
        // Both slots are checked, and slots past num_entries must read zero. The decoder therefore
        // clears them rather than leaving the 0xA5 fill.
        for (size_t i = 0; i < 2; ++i) {
            const TEntry expected = i < row.entries.size() ? row.entries[i] : TEntry{0, 0, 0};
            EXPECT_EQ(result.entry_ids[i], expected.id) << "entry " << i;
            EXPECT_EQ(result.flag_a[i], expected.flagA) << "entry " << i;
            EXPECT_EQ(result.flag_b[i], expected.flagB) << "entry " << i;
        }
    }
}

// A bad flag a byte ends the decoding; a bad flag b byte only spoils its own
// entry, and the entries after it are still read. Either refuses the answer.
TEST(ApfwStaGetStatusDecode, BadFlagAEndsTheEntriesBadFlagBSkipsOne) {
    struct TRow {
        const char* name;
        Bytes payload;
        TEntry entries[2];
    };
    // First row: flag a byte 2 leaves entry 0 with its id and both flags 0, and entry 1 at zero.
    // Second row: flag b 7 zeroes only flag b of entry 0, its flag a byte 0 still becomes 1, and
    // entry 1 decodes in full. Third row: flag b 0xFF leaves that flag 0, and flag a byte 1
    // becomes 0.
    const TRow rows[] = {
        {"flag a of the first entry",
         {
             0x02,              // entries
             0x05, 0x02, 0x00,  // entry 0: flag a 2
             0x09, 0x01, 0x00,  // entry 1: not read
         },
         {{5, 0, 0}, {0, 0, 0}}},
        {"flag b of the first entry",
         {
             0x02,              // entries
             0x05, 0x00, 0x07,  // entry 0: flag b 7
             0x09, 0x01, 0x00,  // entry 1
         },
         {{5, 1, 0}, {9, 0, 1}}},
        {"flag b of the last entry",
         {
             0x02,              // entries
             0x05, 0x00, 0x01,  // entry 0
             0x09, 0x01, 0xFF,  // entry 1: flag b 0xFF
         },
         {{5, 1, 0}, {9, 0, 0}}},
    };
    keyparamtest::ScopedMmv mmv(1);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        tS_APFW_STA_GET_STATUS_Result result;
        std::memset(&result, 0xA5, sizeof result);
        ASSERT_EQ(keyparamtest::DecodePayload(row.payload, result, DecodeStaGetStatusConfirmation),
                  PLCMGMT_STATUS_UNEXPECTED);
        // num_entries keeps the announced 2 even when decoding stops at the first entry.
        EXPECT_EQ(result.num_entries, 2);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(result.entry_ids[i], row.entries[i].id) << "entry " << i;
            EXPECT_EQ(result.flag_a[i], row.entries[i].flagA) << "entry " << i;
            EXPECT_EQ(result.flag_b[i], row.entries[i].flagB) << "entry " << i;
        }
    }
}

TEST(ApfwStaGetStatusEndToEnd, ReadsTheAdaptersTable) {
    keyparamtest::ScenarioSession session(
        R"({"description": "One adapter with two status entries.",
            "adapters": [{"name": "status", "mac": "02:00:00:00:00:06", "local": true, "mmv": 2,
                          "device_password": "STATUS-DEVICE-PASSWORD",
                          "status_entries": [{"id": 5, "flag_a": 0, "flag_b": 1},
                                             {"id": 9, "flag_a": 1, "flag_b": 0}]}]})",
        "02:00:00:00:00:06", "STATUS-DEVICE-PASSWORD");
    ASSERT_TRUE(session.Opened());
    tS_APFW_STA_GET_STATUS_Result result;
    Exec_APFW_STA_GET_STATUS(&result);
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    // The scenario lists flags as they are sent on the wire, so entry 5 with flag_a 0 and flag_b 1
    // decodes to 1 and 0.
    ASSERT_EQ(result.num_entries, 2);
    EXPECT_EQ(result.entry_ids[0], 5u);
    EXPECT_EQ(result.flag_a[0], 1);
    EXPECT_EQ(result.flag_b[0], 0);
    EXPECT_EQ(result.entry_ids[1], 9u);
    EXPECT_EQ(result.flag_a[1], 0);
    EXPECT_EQ(result.flag_b[1], 1);
}

}  // namespace
