/*
 * Tests two record helpers. A new record from NewDeviceRecord starts with all eight text fields
 * reading "null", priority 1, standby and transmit rate 0, and no next link. CopyToField copies
 * text into a fixed buffer, cutting it to fit and always ending it with a terminator.
 */
#include "device_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(DeviceRecords, FreshRecordHasEveryTextUnsetAndTheDefaultValues) {
    std::unique_ptr<TESSO_DEVICE> record(NewDeviceRecord());
    for (const char* field : {record->szType, record->szName, record->szMAC, record->szHostMAC, record->szChip,
                              record->szFirmware, record->szDevicePassword, record->szNetworkPassword})
        EXPECT_STREQ(field, "null");
    EXPECT_EQ(record->nPriority, 1);
    EXPECT_EQ(record->nStandby, 0);
    EXPECT_EQ(record->nTxRate, 0);
    EXPECT_EQ(record->pNext, nullptr);
}

TEST(DeviceRecords, CopyToFieldTruncatesAndTerminates) {
    struct Row {
        const char* name;
        std::string_view text;
        const char* expected;
    };
    const Row rows[] = {
        {"fits", "KRLN", "KRLN"},
        {"exactly the room", "KRLN321", "KRLN321"},
        {"one too many", "QCA74200", "QCA7420"},
        {"empty", "", ""},
        {"a view with no address", std::string_view(), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char field[8];
        // Filling the buffer with 'x' first means a missing terminator shows up as stray x's
        // instead of passing by chance.
        std::memset(field, 'x', sizeof field);
        CopyToField(field, row.text);
        EXPECT_STREQ(field, row.expected);
    }
}
