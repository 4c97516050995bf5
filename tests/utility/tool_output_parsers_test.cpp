/*
 * Feeds captured text of the adapter tools to the parsers that read it and checks what they fill
 * in. Those results are NIC profiles, chip names, linked device and rate records, password fields
 * and decimal values. Each test runs a table of rows under SCOPED_TRACE. Lists built by the
 * parsers are walked through pNext and freed with DeleteList. Many rows pin the fixed lengths that
 * fields are cut to and check which outputs stay untouched on failure.
 */
#include "tool_output_parsers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "device_list.h"

namespace {

using namespace tesso;

// Follows pNext from the head until null, so a test can count and index the nodes in link order.
// The list keeps ownership of the nodes.
std::vector<TESSO_DEVICE*> Records(TESSO_DEVICE* list) {
    std::vector<TESSO_DEVICE*> records;
    for (; list != nullptr; list = list->pNext)
        records.push_back(list);
    return records;
}

// ---- pcapdevs ------------------------------------------------------------

// Two adapters: number, MAC text, device name, description in apostrophes.
constexpr const char* kTwoAdapters =
    "1 02:00:5E:10:00:01 eth0 'Intel Ethernet'\n"
    "2 02:00:5E:10:00:02 veth-host 'No description available'\n";

// GetNIC picks the adapter whose leading number equals nicNumber. For example, with kTwoAdapters
// and number 2 it fills index 2, the second MAC and the text between apostrophes. The count of
// adapter lines is written even when the number matches none: the third row returns 0, count 2,
// and leaves the profile as it was.
TEST(ToolOutputNicTest, AdapterLinesOfPcapdevs) {
    struct Row {
        const char* name;
        std::string text;
        int nicNumber;
        int result;
        int count;  // -1: left as it was
        int index;  // -1: profile left as it was
        const char* mac;
        std::string description;
    };
    // One hundred characters, longer than the 65 the description is cut to.
    const std::string longDescription(100, 'D');
    const Row rows[] = {
        {"first adapter", kTwoAdapters, 1, 1, 2, 1, "02:00:5E:10:00:01", "Intel Ethernet"},
        {"second adapter", kTwoAdapters, 2, 1, 2, 2, "02:00:5E:10:00:02", "No description available"},
        {"number past the count keeps the profile", kTwoAdapters, 3, 0, 2, -1, nullptr, ""},
        {"number zero keeps the profile", kTwoAdapters, 0, 0, 2, -1, nullptr, ""},
        {"nothing printed keeps everything", "", 1, 0, -1, -1, nullptr, ""},
        {"only line ends keep everything", "\n\n \n", 1, 0, -1, -1, nullptr, ""},
        {"no line end after the last line", "7 02:00:5E:10:00:07 eth7 'Card'", 1, 1, 1, 7, "02:00:5E:10:00:07",
         "Card"},
        {"description without apostrophes runs to the line end", "1 AA:BB:CC:DD:EE:FF eth0 Plain card\r\n", 1, 1, 1,
         1, "AA:BB:CC:DD:EE:FF", "Plain card"},
        {"several leading apostrophes, cut at the next", "1 AA:BB:CC:DD:EE:FF eth0 '''Card' rest'\n", 1, 1, 1, 1,
         "AA:BB:CC:DD:EE:FF", "Card"},
        {"description cut to 65 characters", "1 AA:BB:CC:DD:EE:FF eth0 '" + longDescription + "'\n", 1, 1, 1, 1,
         "AA:BB:CC:DD:EE:FF", std::string(65, 'D')},
        {"MAC text cut to 17 characters", "1 AA:BB:CC:DD:EE:FF:00:11 eth0 'x'\n", 1, 1, 1, 1, "AA:BB:CC:DD:EE:FF",
         "x"},
        {"line of one word", "3\n", 1, 1, 1, 3, "", ""},
        {"tabs separate words", "4\tAA:BB:CC:DD:EE:FF\teth0\t'Tabbed'\n", 1, 1, 1, 4, "AA:BB:CC:DD:EE:FF",
         "Tabbed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Sentinel values that show whether GetNIC wrote the profile or the count at all.
        TESSO_NICPROFILE profile{-5, "old description", "old mac"};
        int count = -1;
        EXPECT_EQ(GetNIC(row.text, row.nicNumber, &profile, &count), row.result);
        EXPECT_EQ(count, row.count);
        if (row.index < 0) {
            EXPECT_EQ(profile.nIndex, -5);
            EXPECT_STREQ(profile.szMAC, "old mac");
            EXPECT_STREQ(profile.szDescription, "old description");
        } else {
            EXPECT_EQ(profile.nIndex, row.index);
            EXPECT_STREQ(profile.szMAC, row.mac);
            EXPECT_EQ(profile.szDescription, row.description);
        }
    }
}

// ---- int6k -ri -----------------------------------------------------------

TEST(ToolOutputLocalChipTest, ThirdWordIsTheChip) {
    // GetLocalChipset takes the third blank-separated word as the chip. It returns 1 for any
    // printed text, even when there is no third word and the chip keeps its old value, and 0 for
    // empty text.
    struct Row {
        const char* name;
        const char* text;
        int result;
        const char* chipset;
    };
    const Row rows[] = {
        {"nothing printed", "", 0, "old"},
        {"identity line", "eth1 00:B0:52:00:00:01 QCA7420 MAC-QCA7420-1.1.0\n", 1, "QCA7420"},
        {"tabs and line ends separate", "eth1\n00:B0:52:00:00:01\tAR7400\n", 1, "AR7400"},
        {"two words leave the chip", "eth1 00:B0:52:00:00:01\n", 1, "old"},
        {"cut to 9 characters", "a b ABCDEFGHIJKLMNOP", 1, "ABCDEFGHI"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Ten bytes: room for the 9-character cut plus its terminator.
        char chipset[10] = "old";
        EXPECT_EQ(GetLocalChipset(row.text, chipset), row.result);
        EXPECT_STREQ(chipset, row.chipset);
    }
}

// ---- plctool -ri all -----------------------------------------------------

TEST(ToolOutputDeviceInfoTest, WordsOfOneLine) {
    // Every line gives one record of type "REM" with name "null", priority 1 and no next record.
    // Words two to four are the MAC, the chip and the firmware, cut to 19, 7 and 79 characters. A
    // missing firmware word leaves "null".
    struct Row {
        const char* name;
        std::string line;
        const char* mac;
        const char* chip;
        std::string firmware;
    };
    const Row rows[] = {
        {"five words: the fifth ignored", "eth1 00:B0:52:00:00:02 QCA7420 MAC-7420-1.1.0 extra", "00:B0:52:00:00:02",
         "QCA7420", "MAC-7420-1.1.0"},
        {"four words", "eth1 00:B0:52:00:00:02 AR7400 v3", "00:B0:52:00:00:02", "AR7400", "v3"},
        {"three words leave the firmware unset", "eth1 00:B0:52:00:00:02 KRLN", "00:B0:52:00:00:02", "KRLN", "null"},
        {"runs of blanks count once", "  eth1    00:B0:52:00:00:02   INT6400   fw ", "00:B0:52:00:00:02", "INT6400",
         "fw"},
        {"chip cut to 7 characters", "e 00:B0:52:00:00:02 QCA7420EXTRA f", "00:B0:52:00:00:02", "QCA7420", "f"},
        {"firmware cut to 79 characters", "e 00:B0:52:00:00:02 c " + std::string(200, 'F'), "00:B0:52:00:00:02", "c",
         std::string(79, 'F')},
        {"MAC cut to 19 characters", "e 00:B0:52:00:00:02:03:04 c f", "00:B0:52:00:00:02:0", "c", "f"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each call allocates a fresh record, which DeleteList frees after the checks.
        TESSO_DEVICE* record = GetDeviceInfoA(row.line);
        EXPECT_STREQ(record->szType, "REM");
        EXPECT_STREQ(record->szMAC, row.mac);
        EXPECT_STREQ(record->szChip, row.chip);
        EXPECT_EQ(FieldText(record->szFirmware), row.firmware);
        EXPECT_STREQ(record->szName, "null");
        EXPECT_EQ(record->nPriority, 1);
        EXPECT_EQ(record->pNext, nullptr);
        DeleteList(record);
    }
}

// GetDeviceInfoAllA puts each new record at the head of the list it is given. Only the first
// non-blank line is typed "LOC". The three lines here therefore come out as 03, 02, 01 (LOC),
// followed by the earlier record, four records in all.
TEST(ToolOutputDeviceInfoTest, LinesInReverseOrderTheFirstLocal) {
    const std::string text =
        "eth1 00:B0:52:00:00:01 QCA7420 fw-local\n"  // the local adapter
        "\n"                                         // blank lines make no record
        "eth1 00:B0:52:00:00:02 QCA7420 fw-two\n"
        "eth1 00:B0:52:00:00:03 KRLN\n";             // version left to the library
    TESSO_DEVICE* earlier = NewDeviceRecord();
    TESSO_DEVICE* list = GetDeviceInfoAllA(text, earlier);
    const std::vector<TESSO_DEVICE*> records = Records(list);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_STREQ(records[0]->szMAC, "00:B0:52:00:00:03");
    EXPECT_STREQ(records[0]->szType, "REM");
    EXPECT_STREQ(records[0]->szFirmware, "null");
    EXPECT_STREQ(records[1]->szMAC, "00:B0:52:00:00:02");
    EXPECT_STREQ(records[1]->szType, "REM");
    EXPECT_STREQ(records[2]->szMAC, "00:B0:52:00:00:01");
    EXPECT_STREQ(records[2]->szType, "LOC");
    EXPECT_STREQ(records[2]->szFirmware, "fw-local");
    EXPECT_EQ(records[3], earlier);
    DeleteList(list);

    // With no earlier list, empty or blank-only text yields a null list.
    EXPECT_EQ(GetDeviceInfoAllA("", nullptr), nullptr);
    EXPECT_EQ(GetDeviceInfoAllA(" \n\n", nullptr), nullptr);
}

// ---- Rate tables ---------------------------------------------------------

struct RateRow {
    const char* mac;
    int txRate;
    int rxRate;
};

// One adapter of a rate table: twelve words, the MAC third, the transmit
// rate fifth and the receive rate eleventh.
std::string RateLine(const char* mac, const char* tx, const char* rx) {
    // The trailing line end lets several lines be joined into one table.
    return std::string("1 to ") + mac + " TX " + tx + " Mbps tone map 0 RX " + rx + " Mbps\n";
}

// GetDeviceToAllAvgRate drops the words Primary and Pri anywhere before counting twelve words per
// adapter. It pushes one record per adapter onto the head of *list. A cut row still makes a
// record, with its missing rates 0. Rates that are not numbers read as 0, and oversized ones are
// clamped to INT_MAX. It returns 0 only when no words remain.
TEST(ToolOutputRateTest, TwelveWordsPerAdapter) {
    struct Row {
        const char* name;
        std::string text;
        int result;
        std::vector<RateRow> expected;  // in list order
    };
    const std::string two = RateLine("00:B0:52:00:00:02", "612", "587") + RateLine("00:B0:52:00:00:03", "96", "81");
    const Row rows[] = {
        {"two adapters, in reverse order", two, 1, {{"00:B0:52:00:00:03", 96, 81}, {"00:B0:52:00:00:02", 612, 587}}},
        {"Primary words are not counted",
         "Primary\n" + RateLine("00:B0:52:00:00:02", "612", "587") + "Primary " +
             RateLine("00:B0:52:00:00:03", "96", "81"),
         1,
         {{"00:B0:52:00:00:03", 96, 81}, {"00:B0:52:00:00:02", 612, 587}}},
        {"Pri in the middle of a row is skipped too",
         "1 to 00:B0:52:00:00:02 TX Pri 612 Mbps tone map 0 RX 587 Mbps\n",
         1,
         {{"00:B0:52:00:00:02", 612, 587}}},
        {"a cut row keeps what it has", "1 to 00:B0:52:00:00:02 TX 612", 1, {{"00:B0:52:00:00:02", 612, 0}}},
        {"one word makes an empty record", "1", 1, {{"", 0, 0}}},
        {"nothing printed", "", 0, {}},
        {"only Primary", "Primary Primary", 0, {}},
        {"rates not numbers read as 0", "1 to 00:B0:52:00:00:02 TX n/a Mbps tone map 0 RX 99999999999 Mbps", 1,
         {{"00:B0:52:00:00:02", 0, INT_MAX}}},
        {"MAC cut to 19 characters", "1 to 00:B0:52:00:00:02:03:04:05 TX 5 Mbps tone map 0 RX 6 Mbps", 1,
         {{"00:B0:52:00:00:02:0", 5, 6}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The sentinel record must still end the list after the parse, and it is freed with the
        // rest.
        TESSO_DEVICE_AVGRATE* before = NewRateRecord();
        TESSO_DEVICE_AVGRATE* list = before;
        EXPECT_EQ(GetDeviceToAllAvgRate(row.text, &list), row.result);
        TESSO_DEVICE_AVGRATE* record = list;
        for (const RateRow& expected : row.expected) {
            ASSERT_NE(record, nullptr);
            EXPECT_STREQ(record->szMAC, expected.mac);
            EXPECT_EQ(record->nTxRate, expected.txRate);
            EXPECT_EQ(record->nRxRate, expected.rxRate);
            record = record->pNext;
        }
        // Landing on the sentinel proves no record came between the expected ones and the original
        // list.
        EXPECT_EQ(record, before);
        DeleteList(list);
    }
}

// The TX rate is read after the first occurrence of the MAC. A second search, starting after that
// rate, finds the RX rate. At most three characters of each rate are read: 1234 becomes 123 and
// 98765 becomes 987. Both outputs are written only when both occurrences are found. In the last
// row the rate position swallows the start of the joined second MAC, so no second match exists.
TEST(ToolOutputRateTest, DeviceToDeviceFindsTheMacTwice) {
    constexpr const char* kTo = "00:B0:52:00:00:02";
    struct Row {
        const char* name;
        std::string text;
        int result;
        int txRate;
        int rxRate;
    };
    const Row rows[] = {
        {"two occurrences", "00:B0:52:00:00:02 TX 612 Mbps\n00:B0:52:00:00:02 RX 587 Mbps\n", 1, 612, 587},
        {"at most three characters", "00:B0:52:00:00:02 TX 1234\n00:B0:52:00:00:02 RX 98765\n", 1, 123, 987},
        {"other adapters before it",
         "00:B0:52:00:00:03 TX 11 Mbps\n00:B0:52:00:00:02 TX 42 Mbps\n00:B0:52:00:00:02 RX 7 Mbps\n", 1, 42, 7},
        {"only one occurrence leaves both", "00:B0:52:00:00:02 TX 612 Mbps\n", 0, -1, -1},
        {"absent leaves both", "00:B0:52:00:00:03 TX 612 Mbps\n", 0, -1, -1},
        {"nothing printed", "", 0, -1, -1},
        {"the MAC at the very end", "00:B0:52:00:00:02 TX 612 00:B0:52:00:00:02", 1, 612, 0},
        {"the second occurrence is searched after the first rate", "00:B0:52:00:00:0200:B0:52:00:00:02", 0, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int txRate = -1;
        int rxRate = -1;
        EXPECT_EQ(GetDeviceToDeviceAvgRate(row.text, kTo, &txRate, &rxRate), row.result);
        EXPECT_EQ(txRate, row.txRate);
        EXPECT_EQ(rxRate, row.rxRate);
    }
    int txRate = -1;
    // With an empty or null MAC it returns 0 and leaves txRate as it was.
    EXPECT_EQ(GetDeviceToDeviceAvgRate("anything", "", &txRate, nullptr), 0);
    EXPECT_EQ(GetDeviceToDeviceAvgRate("anything", nullptr, &txRate, nullptr), 0);
    EXPECT_EQ(txRate, -1);
}

// ---- Key writes ----------------------------------------------------------

// Standard error of a key tool: word 9 "Setting", word 13 "error" on failure.
constexpr const char* kKeySet = "eth1 00:B0:52:00:00:02 Write Key 0 1 2 3 4 Setting key\nwith status ok done\n";
// Counting from zero, word 9 is "Setting" and word 13 is "error", so this write was refused.
constexpr const char* kKeyRefused = "eth1 00:B0:52:00:00:02 Write Key 0 1 2 3 4 Setting key with status error\n";

// Success, and 1, needs a word 9 that starts with Setting and a word 13 that does not start with
// error. "Settings" counts as Setting and "errors" counts as error. Fewer than ten words, or
// Setting elsewhere, gives 0. Only on success are the passwords stored; otherwise the fields keep
// "null".
TEST(ToolOutputKeyTest, SettingAndErrorWords) {
    struct Row {
        const char* name;
        const char* text;
        int result;
    };
    const Row rows[] = {
        {"Setting at word 9", kKeySet, 1},
        {"Setting with error at word 13", kKeyRefused, 0},
        {"Setting, fewer than 14 words", "a b c d e f g h i Settings", 1},
        {"Setting elsewhere", "Setting a b c d e f g h i j", 0},
        {"error without Setting", "a b c d e f g h i j k l m error", 0},
        {"tabs and line ends separate", "a\tb\nc d e f g h i\r\nSetting k l m errors", 0},
        {"fewer than 10 words", "a b c", 0},
        {"nothing printed", "", 0},
    };
    const char* device = "00:B0:52:00:00:02";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rebuilt for each row so every row starts from "null" passwords. The 01 line is first and
        // so becomes the LOC record that SetLocalDeviceNMK writes to.
        TESSO_DEVICE* list = GetDeviceInfoAllA("e 00:B0:52:00:00:01 c f\ne 00:B0:52:00:00:02 c f\n", nullptr);
        EXPECT_EQ(SetRemoteDeviceNMK(row.text, device, "DEVICE-PW", "NetworkPw1", list), row.result);
        // The remote call writes only the record whose MAC matches, and never the local 01 record.
        const char* expectedNetwork = row.result == 1 ? "NetworkPw1" : "null";
        EXPECT_STREQ(FindDevice(list, device)->szDevicePassword, row.result == 1 ? "DEVICE-PW" : "null");
        EXPECT_STREQ(FindDevice(list, device)->szNetworkPassword, expectedNetwork);
        EXPECT_STREQ(FindDevice(list, "00:B0:52:00:00:01")->szNetworkPassword, "null");

        EXPECT_EQ(SetLocalDeviceNMK(row.text, "LocalPw123", list), row.result);
        EXPECT_STREQ(FindDevice(list, "00:B0:52:00:00:01")->szNetworkPassword,
                     row.result == 1 ? "LocalPw123" : "null");
        EXPECT_STREQ(FindDevice(list, device)->szNetworkPassword, expectedNetwork);
        DeleteList(list);
    }
}

// A 100-character device password is cut to 19 characters and a network password to 49. An
// unchanged priority shows neither copy ran past its field.
TEST(ToolOutputKeyTest, PasswordsAreCutToTheirFields) {
    TESSO_DEVICE* list = GetDeviceInfoAllA("e 00:B0:52:00:00:02 c f\n", nullptr);
    const std::string devicePassword(100, 'd');
    const std::string networkPassword(100, 'n');
    EXPECT_EQ(SetRemoteDeviceNMK(kKeySet, "00:B0:52:00:00:02", devicePassword.c_str(), networkPassword.c_str(), list),
              1);
    EXPECT_EQ(FieldText(list->szDevicePassword), std::string(19, 'd'));
    EXPECT_EQ(FieldText(list->szNetworkPassword), std::string(49, 'n'));
    EXPECT_EQ(list->nPriority, 1);  // the field after the passwords is untouched
    DeleteList(list);
}

// DecimalValue skips leading blanks, accepts a sign and stops at the first non-digit, so "+7x"
// gives 7 and "0x20" gives 0. Values out of range are clamped to INT_MAX or INT_MIN.
TEST(ToolOutputDecimalTest, AsAtoiReadsIt) {
    struct Row {
        const char* text;
        int value;
    };
    const Row rows[] = {{"8", 8},     {" 12\n", 12},      {"-3", -3},         {"+7x", 7},  {"", 0},
                        {"abc", 0},   {"2147483647", INT_MAX}, {"99999999999999999999", INT_MAX},
                        {"-99999999999", INT_MIN}, {"0x20", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(DecimalValue(row.text), row.value);
    }
}

}  // namespace
